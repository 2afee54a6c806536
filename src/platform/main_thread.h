#pragma once
// Handing work from any thread to the GTK main thread and waiting for it, without ever waiting
// on a main loop that has stopped.
#include <functional>

namespace zelk::platform {

// Runs `task` on the main thread and returns once it ran: at once when called there, else
// through the main loop. Returns false, without running it, while no main loop runs or once
// the loop stopped before the task's turn came.
bool run_on_main_thread(const std::function<void()>& task);

// The shell opens these calls while its main loop runs and closes them when it ends; closing
// releases every caller still waiting.
void open_main_thread_calls();
void close_main_thread_calls();

}  // namespace zelk::platform

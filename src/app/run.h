#pragma once

namespace zelk::app {

// The desktop program's entry; returns the process exit code.
int run(int argc, char** argv);

}  // namespace zelk::app

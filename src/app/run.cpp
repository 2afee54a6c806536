#include "app/run.h"

#include "app/identity.h"
#include "app/logging.h"
#include "app/panic.h"
#include "platform/paths.h"

namespace zelk::app {

int run(int, char**) {
    install_panic_hook();
    init_logging({.log_dir = platform::log_dir()});
    log_info(kAppTarget, "{} {} starting", kProductName, kVersion);
    return 0;
}

}  // namespace zelk::app

#include "commands/marketplace/install_types.h"

namespace zelk::commands::marketplace {

Json to_json(const BatchInstallResult& r) {
    return Json{{"family", r.family}, {"source", r.source}, {"ok", r.ok}, {"count", r.count}, {"error", r.error}};
}

}  // namespace zelk::commands::marketplace

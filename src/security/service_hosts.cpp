#include "security/service_hosts.h"

#include <cstdlib>

namespace zelk::security {

std::string_view host_of(Service service) {
    for (const auto& row : kServiceHosts) {
        if (row.service == service) return row.host;
    }
    std::abort();  // every enumerator has a row
}

std::string https_origin(Service service) { return "https://" + std::string(host_of(service)); }

}  // namespace zelk::security

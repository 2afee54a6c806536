#pragma once
// Events the native side pushes to the front end. Safe to call from any thread.
#include <string_view>

#include "base/json.h"

namespace zelk::platform {

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(std::string_view name, const Json& payload) = 0;
};

}  // namespace zelk::platform

#pragma once
// What is wrong with a font file, as a list of fixed issue codes with their severity and message.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json.h"

namespace zelk::commands::fonts {

enum class Severity { Error = 0, Warning = 1, Info = 2 };

struct HealthIssue {
    std::string code;
    Severity severity = Severity::Error;
    std::string message;
};

struct HealthReport {
    std::vector<HealthIssue> issues;
    bool healthy = true;
    std::optional<Severity> highest_severity;
};

// Checks the first face of a font file or collection; a file that is no font gives a report
// with one error issue.
HealthReport run_health_checks(std::span<const std::uint8_t> bytes);

Json health_report_json(const HealthReport& report);

}  // namespace zelk::commands::fonts

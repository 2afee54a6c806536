/*
 * Turns clock readings into UTC text by splitting them into a calendar day and a time of day. One
 * pair of functions writes a fixed microsecond fraction, the other a fraction of varying length.
 */
#include "db/timestamp.h"

#include <fmt/format.h>

namespace zelk::db {

std::string format_rfc3339(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor rounds towards the past, also before 1970, so the time of day is never negative: one
    // microsecond before the epoch gives 1969-12-31T23:59:59.999999Z.
    auto micros = floor<microseconds>(when);
    auto day = floor<days>(micros);
    year_month_day ymd{day};
    hh_mm_ss time{micros - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

std::string now_rfc3339() { return format_rfc3339(std::chrono::system_clock::now()); }

std::string format_rfc3339_offset(std::chrono::sys_time<std::chrono::nanoseconds> when) {
    using namespace std::chrono;
    auto day = floor<days>(when);
    year_month_day ymd{day};
    hh_mm_ss time{when - day};
    auto text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                            static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                            time.hours().count(), time.minutes().count(), time.seconds().count());
    auto nanos = time.subseconds().count();
    // Zero passes this test too and gets no fraction. Otherwise 500000000 gives ".500", 123456000
    // gives ".123456" and 123456700 gives ".123456700".
    if (nanos % 1'000'000 == 0) {
        if (nanos != 0) text += fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
        text += fmt::format(".{:06}", nanos / 1'000);
    } else {
        text += fmt::format(".{:09}", nanos);
    }
    return text + "+00:00";
}

std::string now_rfc3339_offset() {
    // The system clock's tick differs between platforms, so the reading is cast to the nanoseconds
    // the formatter takes.
    return format_rfc3339_offset(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

}  // namespace zelk::db

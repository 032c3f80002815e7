// Local date and time as the text "yyyy/MM/dd HH:mm:ss", read back and compared as points in time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace torva {

using TimePoint = std::chrono::system_clock::time_point;

namespace datetime {

// The moment in local time, to the second.
std::string Format(TimePoint moment);
// The text read back as a moment; none when it is not a valid "yyyy/MM/dd HH:mm:ss".
std::optional<TimePoint> Parse(std::string_view text);
// The present moment as text.
std::string NowText();
// Orders two texts as moments: negative when a is earlier, 0 when equal, positive when later.
// A text that does not read as a moment counts as the earliest possible one.
int Compare(std::string_view a, std::string_view b);

}  // namespace datetime

// The clock of one world; tests set a fixed moment.
class Clock {
public:
    TimePoint Now() const { return fixed_ ? *fixed_ : std::chrono::system_clock::now(); }
    std::string NowText() const { return datetime::Format(Now()); }
    void SetFixed(std::optional<TimePoint> moment) { fixed_ = moment; }

private:
    std::optional<TimePoint> fixed_;
};

}  // namespace torva

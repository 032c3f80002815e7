// Local date and time text.
#include "engine/DateTime.h"

#include <cstdio>
#include <ctime>

namespace torva::datetime {

std::string Format(TimePoint moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

namespace {

// Reads `count` digits at `pos`; -1 when any is not a digit.
int Digits(std::string_view text, size_t pos, size_t count) {
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool SeparatorsMatch(std::string_view text) {
    return text[4] == '/' && text[7] == '/' && text[10] == ' ' && text[13] == ':' &&
           text[16] == ':';
}

}  // namespace

std::optional<TimePoint> Parse(std::string_view text) {
    if (text.size() != 19 || !SeparatorsMatch(text)) return std::nullopt;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
              second = Digits(text, 17, 2);
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60) {
        return std::nullopt;
    }
    // mktime would roll "02/30" over into March; such a day does not exist.
    if (day > DaysInMonth(year, month)) return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // let the zone decide whether summer time applies
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    // The clock counts in nanoseconds and ends in the year 2262; a later year would overflow it.
    const auto latest =
        std::chrono::duration_cast<std::chrono::seconds>(TimePoint::max().time_since_epoch());
    if (seconds > latest.count()) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

std::string NowText() {
    return Format(std::chrono::system_clock::now());
}

int Compare(std::string_view a, std::string_view b) {
    const auto first = Parse(a).value_or(TimePoint::min());
    const auto second = Parse(b).value_or(TimePoint::min());
    return first < second ? -1 : (second < first ? 1 : 0);
}

}  // namespace torva::datetime

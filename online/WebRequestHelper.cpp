// Time-stamped request addresses.
#include "online/WebRequestHelper.h"

#include <ctime>

namespace torva {

namespace {

// 100-nanosecond intervals from 0001-01-01 00:00:00 to 1970-01-01 00:00:00.
constexpr std::int64_t kTicksTo1970 = 621355968000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;

std::string Stamped(const std::string& url, std::int64_t stamp) {
    // url must not hold a query already, since the stamp starts one with '?'.
    return url + "?timestamp=" + std::to_string(stamp);
}

}  // namespace

std::int64_t WebRequestHelper::Timestamp(TimePoint moment) {
    const auto sinceEpoch = moment.time_since_epoch();
    // floor rounds toward the past, so the remainder is never negative: 0.25 seconds before 1970
    // becomes second -1 plus 7500000 ticks.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            sinceEpoch - seconds);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&whole, &local);
    // tm_gmtoff is the zone's offset from UTC in seconds at that moment, summer time included:
    // 7200 at UTC+2. Because the stamp is local time, it repeats an hour when the clocks go back.
    const std::int64_t localSeconds = static_cast<std::int64_t>(whole) + local.tm_gmtoff;
    return kTicksTo1970 + localSeconds * kTicksPerSecond + ticks.count();
}

HttpRequest WebRequestHelper::PostWithTimestamp(const std::string& url, const FormFields& form,
                                                std::int64_t stamp) {
    return HttpRequest{true, Stamped(url, stamp), EncodeForm(form)};
}

HttpRequest WebRequestHelper::TextureWithTimestamp(const std::string& url, std::int64_t stamp) {
    return HttpRequest{false, Stamped(url, stamp), {}};
}

}  // namespace torva

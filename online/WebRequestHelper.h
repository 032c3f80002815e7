// The request builder: every request address carries a time stamp, so that no cache between the
// game and its server answers in the server's place.
#pragma once

#include <cstdint>
#include <string>

#include "engine/DateTime.h"
#include "engine/HttpClient.h"

namespace torva {

class WebRequestHelper {
public:
    // The local date and time of `moment` as 100-nanosecond intervals since 0001-01-01 00:00:00.
    static std::int64_t Timestamp(TimePoint moment);
    // A POST of `form` to url + "?timestamp=" + stamp.
    static HttpRequest PostWithTimestamp(const std::string& url, const FormFields& form,
                                         std::int64_t stamp);
    // A GET of a picture at url + "?timestamp=" + stamp.
    static HttpRequest TextureWithTimestamp(const std::string& url, std::int64_t stamp);
};

}  // namespace torva

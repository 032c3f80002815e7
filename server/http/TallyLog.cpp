// Counting a frequent event into one log line a second.
#include "server/http/TallyLog.h"

#include "server/services/ServerLog.h"

namespace torva::server {

TallyLog::TallyLog(ServerLog& log, std::function<std::string(long long)> text,
                   Clock::duration interval)
    : log_(log), text_(std::move(text)), interval_(interval) {}

void TallyLog::Note(Clock::time_point now) {
    ++pending_;
    ++total_;
    if (wroteOnce_ && now - lastLine_ < interval_) return;
    log_.Write(text_(pending_));
    pending_ = 0;
    lastLine_ = now;
    wroteOnce_ = true;
}

}  // namespace torva::server

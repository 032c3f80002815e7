// Counting storage failures and keeping the last one's text.
#include "server/storage/StorageHealth.h"

namespace torva::server {

namespace {

// A log line's worth: the first line of the text, without trailing spaces, cut to a length.
constexpr std::size_t kKeptLength = 300;

std::string OneLine(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    std::string line(text.substr(0, kKeptLength));
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return line.empty() ? "no reason given" : line;
}

}  // namespace

void StorageHealth::Failed(std::string_view error) {
    {
        std::lock_guard lock(mutex_);
        lastError_ = OneLine(error);
    }
    down_.store(true);
    failures_.fetch_add(1);
}

std::string StorageHealth::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

}  // namespace torva::server

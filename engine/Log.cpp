// The debug log.
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/LogFile.h"

namespace torva {

// Sends each line to stderr if echoing, to the file if one is set, and to a bounded in-memory
// queue that Contains searches.
Log::Log(bool echo) : echo_(echo) {}

Log::~Log() = default;

bool Log::WriteToFile(const std::filesystem::path& path) {
    std::unique_ptr<LogFile> file = LogFile::Open(path);
    if (!file) return false;
    // Replaced only after a successful open, so a failure keeps the earlier file.
    file_ = std::move(file);
    return true;
}

void Log::Write(std::string_view line) {
    if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    if (file_) file_->Write(line);
    lines_.emplace_back(line);
    if (lines_.size() > kKeep) lines_.pop_front();
}

bool Log::Contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace torva

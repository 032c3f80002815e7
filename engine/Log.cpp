// The debug log.
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace torva {

void Log::Write(std::string_view line) {
    if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    lines_.emplace_back(line);
    if (lines_.size() > kKeep) lines_.pop_front();
}

bool Log::Contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace torva

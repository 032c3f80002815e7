// The debug log of one world: plain lines, kept for tests to read and optionally echoed to stderr.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace torva {

class Log {
public:
    explicit Log(bool echo = false) : echo_(echo) {}

    void Write(std::string_view line);
    // The lines written so far, oldest first; only the newest `kKeep` are kept.
    const std::deque<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view line) const;
    void Clear() { lines_.clear(); }
    void SetEcho(bool echo) { echo_ = echo; }

    static constexpr std::size_t kKeep = 10000;

private:
    std::deque<std::string> lines_;
    bool echo_;
};

}  // namespace torva

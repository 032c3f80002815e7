// The debug log of one world: plain lines, kept for tests to read, optionally written to a bounded
// file and optionally echoed to stderr.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace torva {

class LogFile;

class Log {
public:
    explicit Log(bool echo = false);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Write(std::string_view line);
    // The lines written so far, oldest first; only the newest `kKeep` are kept.
    const std::deque<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view line) const;
    void Clear() { lines_.clear(); }
    void SetEcho(bool echo) { echo_ = echo; }
    bool echo() const { return echo_; }
    // From now on every line also goes to `path`, started afresh (LogFile); false when the file
    // cannot be made, and the lines go where they went before.
    bool WriteToFile(const std::filesystem::path& path);
    // The file the lines go to; none before WriteToFile.
    const LogFile* file() const { return file_.get(); }

    static constexpr std::size_t kKeep = 10000;

private:
    std::deque<std::string> lines_;
    bool echo_;
    std::unique_ptr<LogFile> file_;
};

}  // namespace torva

// The bounded log file.
#include "engine/LogFile.h"

#include <system_error>

namespace torva {

// Appends lines to one file and counts the bytes itself, so that Write knows when to move it aside
// and have Restart begin again.
std::unique_ptr<LogFile> LogFile::Open(const std::filesystem::path& path, std::size_t bound) {
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::unique_ptr<LogFile> file(new LogFile(path, bound));
    if (!file->Restart()) return nullptr;
    return file;
}

bool LogFile::Restart() {
    out_.close();
    out_.clear();
    out_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    written_ = 0;
    return out_.is_open();
}

std::filesystem::path LogFile::OlderPath() const {
    std::filesystem::path older = path_;
    older += ".1";
    return older;
}

void LogFile::Write(std::string_view line) {
    // The 1 is the newline: with a bound of 100 and 90 written, 9 characters fit and 10 do not. A
    // line longer than the bound still goes whole into an empty file.
    if (written_ > 0 && written_ + line.size() + 1 > bound_) {
        out_.close();
        std::error_code error;
        std::filesystem::rename(path_, OlderPath(), error);
        // Without the move the file starts afresh all the same: the bound holds either way.
        if (!Restart()) return;
    }
    // After a failed Restart written_ is 0, so later lines are dropped here without another try.
    if (!out_.is_open()) return;
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.put('\n');
    out_.flush();
    written_ += line.size() + 1;
}

}  // namespace torva

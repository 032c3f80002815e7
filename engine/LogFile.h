// A log's lines kept in a file of bounded size: started afresh when opened, and when it reaches
// its bound it becomes the one older file ("<name>.1") and a fresh one begins, so the two together
// never hold much more than twice the bound.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

namespace torva {

class LogFile {
public:
    static constexpr std::size_t kDefaultBound = 512 * 1024;

    // None when the file cannot be made (its folder is made when missing).
    static std::unique_ptr<LogFile> Open(const std::filesystem::path& path,
                                         std::size_t bound = kDefaultBound);

    // One line, flushed: a crash keeps what was written before it.
    void Write(std::string_view line);
    const std::filesystem::path& path() const { return path_; }
    // The file a full one is moved to.
    std::filesystem::path OlderPath() const;

private:
    LogFile(std::filesystem::path path, std::size_t bound)
        : path_(std::move(path)), bound_(bound) {}
    bool Restart();

    std::filesystem::path path_;
    std::size_t bound_;
    std::ofstream out_;
    std::size_t written_ = 0;
};

}  // namespace torva

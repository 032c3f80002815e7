// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes; for tests, benchmarks and headless tools that need a real store on disk.
#pragma once

#include <filesystem>
#include <string_view>

namespace torva {

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "torva");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace torva

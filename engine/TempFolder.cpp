// A temporary folder.
#include "engine/TempFolder.h"

#include <atomic>
#include <string>

#include <unistd.h>

namespace torva {

TempFolder::TempFolder(std::string_view prefix) {
    // Process id and a counter keep folders apart across parallel test processes and within one.
    static std::atomic<int> counter{0};
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    path_ =
        (error ? std::filesystem::path("/tmp") : base) /
        (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_, error);
    std::filesystem::create_directories(path_, error);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace torva

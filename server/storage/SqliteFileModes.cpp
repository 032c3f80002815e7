// Making an SQLite database's files owner-only.
#include "server/storage/SqliteFileModes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torva::server {

namespace {

constexpr mode_t kOthersAccess = S_IRWXG | S_IRWXO;

// True when the open file had group or other access and has it no more.
bool Tighten(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if ((status.st_mode & kOthersAccess) == 0) return false;
    return ::fchmod(fd, status.st_mode & (S_IRUSR | S_IWUSR)) == 0;
}

bool TightenFile(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool tightened = Tighten(fd);
    ::close(fd);
    return tightened;
}

// Names SQLite opens itself in ways a file mode cannot follow (memory, a temporary file, a URI).
bool IsPlainFile(const std::string& path) {
    return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0;
}

}  // namespace

std::vector<std::string> SqliteFileModes::MakePrivate(const std::string& path) {
    std::vector<std::string> tightened;
    if (!IsPlainFile(path)) return tightened;
    if (TightenFile(path, O_RDWR | O_CREAT)) tightened.push_back(path);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (TightenFile(path + suffix, O_RDONLY)) tightened.push_back(path + suffix);
    }
    return tightened;
}

}  // namespace torva::server

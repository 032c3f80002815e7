// The lock file of an SQLite database.
#include "server/storage/ProcessLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torva::server {

ProcessLock::~ProcessLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool ProcessLock::Take(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + path;
        return false;
    }
    // An older lock file made under a loose umask: it names nothing secret, but the database's
    // files are kept owner-only and it belongs with them.
    ::fchmod(fd, 0600);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error = "another torva-server serves this database (" + path + " is locked)";
        return false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

}  // namespace torva::server

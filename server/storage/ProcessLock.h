// An exclusive lock on a file, held for as long as the object lives: one server process at a time
// serves an SQLite database (the lock ends with the process, however it ends).
#pragma once

#include <string>

namespace torva::server {

class ProcessLock {
public:
    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock on `path` (created when missing); false, with `error` set, when another
    // process holds it or the file cannot be made.
    bool Take(const std::string& path, std::string& error);

private:
    int fd_ = -1;
};

}  // namespace torva::server

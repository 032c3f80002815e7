// Owner-only modes for an SQLite database's files, which hold addresses and password hashes. SQLite
// gives the write-ahead log and the shared-memory file the main file's mode, so the main file is
// made owner-only before SQLite first opens it, whatever the umask.
#pragma once

#include <string>
#include <vector>

namespace torva::server {

class SqliteFileModes {
public:
    // Creates the database file with mode 0600 when it is missing, and takes group and other
    // access off it and off its -wal, -shm and -journal files when they have any (the safe
    // choice over refusing to start: nothing that worked stops working, only the reading by
    // others). The files that were tightened, for the log. A file that cannot be opened here is
    // left to SQLite, which reports it.
    static std::vector<std::string> MakePrivate(const std::string& path);
};

}  // namespace torva::server

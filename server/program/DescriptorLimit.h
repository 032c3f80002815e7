// The process's limit on open file descriptors: every connection holds one, and so do the database,
// the log, the certificate and the letters. Raised at start from the soft limit to the hard one,
// which the system allows any process; the connection cap is then derived from it.
#pragma once

#include <string>

namespace torva::server {

struct DescriptorLimits {
    long long soft = 0;  // -1: unlimited
    long long hard = 0;
};

class DescriptorLimit {
public:
    // Descriptors kept back from the connection cap. The database: up to 64 pooled SQLite
    // connections, each with the file and its write-ahead log open (PostgreSQL's pool needs fewer).
    static constexpr int kDatabaseReserve = 128;
    // The rest: the standard streams, the listening socket, the lock and shared-memory files, the
    // certificate and key while read, letters being written, SMTP connections, the random source.
    static constexpr int kFixedReserve = 64;
    // Each I/O thread's event queue and its wake-up descriptor.
    static constexpr int kReservePerIoThread = 2;

    static DescriptorLimits Current();
    // Sets the soft limit to the hard one; the log line saying what was and what is.
    static std::string RaiseSoftToHard();
    // The connections a soft limit (-1: unlimited) leaves room for: the limit less the reserve,
    // and never less than a quarter of the limit.
    static int ConnectionCap(long long soft, int ioThreads);
    static int Reserve(int ioThreads);
};

}  // namespace torva::server

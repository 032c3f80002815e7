// Reading and raising the descriptor limit.
#include "server/program/DescriptorLimit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/resource.h>

namespace torva::server {

namespace {

// What an unlimited soft limit counts as: the kernel's own ceiling on one process by default.
constexpr long long kUnlimitedAs = 1 << 20;

long long Value(rlim_t value) {
    return value == RLIM_INFINITY ? -1 : static_cast<long long>(value);
}

std::string Text(long long value) {
    return value < 0 ? "unlimited" : std::to_string(value);
}

}  // namespace

DescriptorLimits DescriptorLimit::Current() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
    return {Value(limit.rlim_cur), Value(limit.rlim_max)};
}

std::string DescriptorLimit::RaiseSoftToHard() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::string("descriptor limit unknown: ") + std::strerror(errno);
    const std::string before = "descriptor limit: soft " + Text(Value(limit.rlim_cur)) + ", hard " +
                               Text(Value(limit.rlim_max));
    if (limit.rlim_cur == limit.rlim_max) return before + " (soft already at hard)";
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // An unlimited hard limit may still be refused for the soft one (the kernel caps it).
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        raised.rlim_cur = static_cast<rlim_t>(kUnlimitedAs);
        if (limit.rlim_max != RLIM_INFINITY || ::setrlimit(RLIMIT_NOFILE, &raised) != 0)
            return before + "; cannot raise the soft limit: " + std::strerror(errno);
    }
    return before + "; soft raised to " + Text(Current().soft);
}

int DescriptorLimit::Reserve(int ioThreads) {
    return kDatabaseReserve + kFixedReserve + kReservePerIoThread * std::max(ioThreads, 0);
}

int DescriptorLimit::ConnectionCap(long long soft, int ioThreads) {
    const long long limit = soft < 0 ? kUnlimitedAs : soft;
    const long long reserve = Reserve(ioThreads);
    const long long cap = std::max(limit - reserve, limit / 4);
    return static_cast<int>(std::clamp<long long>(cap, 1, kUnlimitedAs));
}

}  // namespace torva::server

// The load's counts and histograms (see the header).
#include "bench/server/LoadStats.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace torva::bench {

namespace {

// Turns single latencies into bucket counts and back into quantiles, and carries a whole set of
// counts between processes as one line of numbers. Fixed buckets let two histograms be merged by
// adding them bucket by bucket, which finished percentiles would not allow. Line and FromLine are
// a pair: the nine plain counts come first, then the poll and step histograms, so a change of
// order on one side has to be made on the other too.
constexpr std::size_t kFine = 1000;   // 0.1 ms each, up to 100 ms
constexpr std::size_t kCoarse = 990;  // 10 ms each, from 100 ms up to 10 s
constexpr std::size_t kBuckets = kFine + kCoarse + 1;

}  // namespace

LatencyHistogram::LatencyHistogram() : buckets_(kBuckets, 0) {}

// A sample of 12.34 ms lands in bucket 123, one of 250 ms in bucket 1000 + 15 = 1015, and 10 s or
// more in the last. Negative values count as 0.
void LatencyHistogram::Add(double ms) {
    std::size_t bucket = kBuckets - 1;
    if (ms < 100.0) {
        bucket = static_cast<std::size_t>(std::max(0.0, ms) * 10.0);
    } else if (ms < 10000.0) {
        bucket = kFine + static_cast<std::size_t>((ms - 100.0) / 10.0);
    }
    ++buckets_[std::min(bucket, kBuckets - 1)];
    ++count_;
}

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i < kBuckets; ++i) buckets_[i] += other.buckets_[i];
    count_ += other.count_;
}

// Giving the upper edge rounds a quantile up, so it can overstate a latency but not hide a slow
// one: bucket 123 gives 12.4 ms, bucket 1015 gives 260 ms, and the open last bucket gives
// infinity.
double LatencyHistogram::UpperEdge(std::size_t bucket) {
    if (bucket < kFine) return static_cast<double>(bucket + 1) / 10.0;
    if (bucket < kFine + kCoarse) return 100.0 + static_cast<double>(bucket - kFine + 1) * 10.0;
    return INFINITY;
}

double LatencyHistogram::Quantile(double fraction) const {
    if (count_ == 0) return 0.0;
    // The rank of the wanted sample, rounded up: 0.99 of 250 samples is rank 248, and the bucket
    // where the running sum reaches 248 is the answer.
    const auto rank = static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(count_)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
        seen += buckets_[i];
        if (seen >= rank && buckets_[i] != 0) return UpperEdge(i);
    }
    return UpperEdge(kBuckets - 1);
}

// Only the buckets in use: "count n (index value)*n".
void LatencyHistogram::Write(std::string& out) const {
    std::size_t used = 0;
    for (std::uint64_t bucket : buckets_) used += bucket != 0 ? 1 : 0;
    out += " " + std::to_string(count_) + " " + std::to_string(used);
    for (std::size_t i = 0; i < kBuckets; ++i) {
        if (buckets_[i] != 0) out += " " + std::to_string(i) + " " + std::to_string(buckets_[i]);
    }
}

// Reads from `at` on and leaves `at` behind the last number used, so the next histogram can start
// there. After false the contents may be partly overwritten.
bool LatencyHistogram::Read(const std::vector<std::uint64_t>& numbers, std::size_t& at) {
    if (at + 2 > numbers.size()) return false;
    count_ = numbers[at];
    const std::uint64_t used = numbers[at + 1];
    at += 2;
    // Checking `used` against the bucket count first also keeps 2 * used from overflowing.
    if (used > kBuckets || at + 2 * used > numbers.size()) return false;
    std::fill(buckets_.begin(), buckets_.end(), 0);
    for (std::uint64_t i = 0; i < used; ++i, at += 2) {
        if (numbers[at] >= kBuckets) return false;
        buckets_[numbers[at]] = numbers[at + 1];
    }
    return true;
}

void LoadStats::Merge(const LoadStats& other) {
    polls.Merge(other.polls);
    steps.Merge(other.steps);
    pollsFailed += other.pollsFailed;
    stepsRefused += other.stepsRefused;
    stepsFailed += other.stepsFailed;
    connectFailed += other.connectFailed;
    finishedGames += other.finishedGames;
    cpuMicros += other.cpuMicros;
    serverCpuMicros += other.serverCpuMicros;
    databaseCpuMicros += other.databaseCpuMicros;
    // Threads and processes measure side by side, so their CPU times add up, but the elapsed time
    // is the longest one and not the sum.
    wallMicros = std::max(wallMicros, other.wallMicros);
}

std::string LoadStats::Line() const {
    std::string line = "stats";
    for (std::uint64_t n : {pollsFailed, stepsRefused, stepsFailed, connectFailed, finishedGames,
                            cpuMicros, wallMicros, serverCpuMicros, databaseCpuMicros}) {
        line += " " + std::to_string(n);
    }
    polls.Write(line);
    steps.Write(line);
    return line;
}

std::optional<LoadStats> LoadStats::FromLine(const std::string& line) {
    std::istringstream words(line);
    std::string tag;
    if (!(words >> tag) || tag != "stats") return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (std::uint64_t n = 0; words >> n;) numbers.push_back(n);
    if (numbers.size() < 9) return std::nullopt;
    LoadStats stats;
    std::uint64_t* fields[] = {
        &stats.pollsFailed,   &stats.stepsRefused,    &stats.stepsFailed,
        &stats.connectFailed, &stats.finishedGames,   &stats.cpuMicros,
        &stats.wallMicros,    &stats.serverCpuMicros, &stats.databaseCpuMicros};
    std::size_t at = 0;
    for (std::uint64_t* field : fields) *field = numbers[at++];
    if (!stats.polls.Read(numbers, at) || !stats.steps.Read(numbers, at)) return std::nullopt;
    return stats;
}

}  // namespace torva::bench

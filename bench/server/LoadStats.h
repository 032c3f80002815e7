// What the robot players counted over a measured window: poll and step latencies as histograms
// (0.1 ms buckets up to 100 ms, 10 ms buckets up to 10 s, one above), and the outcomes. One per
// driver thread, merged across threads and generator processes; written as one line of numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torva::bench {

class LatencyHistogram {
public:
    LatencyHistogram();
    void Add(double ms);
    void Merge(const LatencyHistogram& other);
    std::uint64_t Count() const { return count_; }
    // The latency under which `fraction` of the samples fall (the bucket's upper edge); 0 if none.
    double Quantile(double fraction) const;

    void Write(std::string& out) const;
    bool Read(const std::vector<std::uint64_t>& numbers, std::size_t& at);

private:
    static double UpperEdge(std::size_t bucket);
    std::vector<std::uint64_t> buckets_;
    std::uint64_t count_ = 0;
};

struct LoadStats {
    LatencyHistogram polls;          // answered with a state
    LatencyHistogram steps;          // accepted
    std::uint64_t pollsFailed = 0;   // no answer, a non-200 status or not a state
    std::uint64_t stepsRefused = 0;  // answered with a reply code instead of the game's next index
    std::uint64_t stepsFailed = 0;   // no answer or a non-200 status
    std::uint64_t connectFailed = 0;
    std::uint64_t finishedGames = 0;  // games that reached the end of their recorded steps
    std::uint64_t cpuMicros = 0;      // the generator process's CPU time (user + system)
    std::uint64_t wallMicros = 0;
    std::uint64_t serverCpuMicros = 0;    // the server processes' CPU time
    std::uint64_t databaseCpuMicros = 0;  // PostgreSQL's: its main process and its children

    void Merge(const LoadStats& other);
    std::string Line() const;
    static std::optional<LoadStats> FromLine(const std::string& line);
};

}  // namespace torva::bench

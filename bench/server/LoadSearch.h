// The search for the most robot players a server holds: runs the load at K players, doubling K
// while it holds, then bisecting between the last K that held and the first that did not. A point
// holds when the 99th percentile of table polls is under 100 ms, every poll was answered with a
// state, no step was refused or lost, and nearly every due poll was made (a generator that falls
// behind cannot pass). The players live in generator processes forked at the start (a process
// holds only so many descriptors); each point first grows or shrinks them, lets them settle, then
// measures.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "bench/server/LoadStats.h"
#include "bench/server/LoadWorker.h"

namespace torva::bench {

struct SearchOptions {
    WorkerOptions worker;  // number and connect rate are filled in per worker
    int workers = 1;
    int startPlayers = 3000;  // total over all server processes
    int maxPlayers = 19800;   // total
    int bisections = 3;
    double rampSeconds = 5;
    double seconds = 10;
    double connectsPerSecond = 2000;  // over all workers
    std::string label;                // the back end, for the result line
};

struct LoadPoint {
    int players = 0;
    LoadStats stats;
    bool held = false;
    std::string why;  // what failed, when it did not hold
};

class LoadSearch {
public:
    explicit LoadSearch(SearchOptions options) : options_(std::move(options)) {}

    // Forks the generators, searches, prints one progress line a point on stderr and the result
    // line on stdout; false when a generator failed.
    bool Run(const std::vector<LoadScript>& scripts);

private:
    struct Worker {
        int pid = -1;
        std::FILE* to = nullptr;
        std::FILE* from = nullptr;
    };

    bool Fork(const std::vector<LoadScript>& scripts);
    std::optional<LoadPoint> Measure(int players);
    void Judge(LoadPoint& point) const;
    void Report(const LoadPoint& point) const;
    void Result(const LoadPoint* held, const LoadPoint* failed, bool capped) const;
    void Stop();

    SearchOptions options_;
    std::vector<Worker> workers_;
};

}  // namespace torva::bench

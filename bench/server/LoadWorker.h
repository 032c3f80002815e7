// One load generator process: its share of the robot players on a few threads (each thread its own
// I/O loop and its own games), told by the search over a pipe how many games to run and when to
// measure. Commands, one a line on `in`, each answered on `out`:
//   grow GAMES      make games up to GAMES if needed, run exactly GAMES of them  -> "ready"
//   measure SECONDS count for SECONDS                                         -> a LoadStats line
//   quit
#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench/server/LoadTables.h"

namespace torva::bench {

struct WorkerOptions {
    std::vector<ServerAddress> servers;
    std::vector<int> serverPids;  // their CPU time is read by the first worker only
    int databasePid = 0;          // PostgreSQL's main process, if any (its children count too)
    int number = 0;               // this worker among all
    int threads = 2;
    int setupThreads = 8;
    double connectsPerSecond = 1000;  // this worker's share
    std::chrono::milliseconds stepEvery{3000};
};

class LoadWorker {
public:
    LoadWorker(WorkerOptions options, const std::vector<LoadScript>& scripts);
    ~LoadWorker();

    // Runs commands until "quit" or the end of `in`; false on a failure (said on stderr).
    bool Serve(std::FILE* in, std::FILE* out);

private:
    struct Shard;

    bool Grow(int games, std::string& error);
    std::string Measure(double seconds);

    WorkerOptions options_;
    const std::vector<LoadScript>& scripts_;
    LoadTables tables_;
    std::string stepPrefix_;
    std::deque<LoadGame> games_;  // the running games hold references into it
    std::vector<std::unique_ptr<Shard>> shards_;
    int running_ = 0;
};

}  // namespace torva::bench

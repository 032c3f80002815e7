// The search for the players a server holds (see the header).
#include "bench/server/LoadSearch.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <curl/curl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torva::bench {

namespace {

// A point fails once the merged 99th percentile reaches this value, so exactly 100 ms already
// counts as too slow.
constexpr double kP99LimitMs = 100.0;
constexpr double kPollsMade = 0.95;  // of the polls due, at one a second per player

// Rounds down to full tables of three seats, with one table as the least: 1250 becomes 1248, and 2
// becomes 3.
int WholeGames(int players) {
    return std::max(3, players / 3 * 3);
}

// Joins buffer-sized pieces until the newline, so a reply longer than 4096 bytes still comes back
// as one line, without its newline. End of file before a newline gives nullopt, even if part of a
// line has arrived; this is how a dead generator shows up.
std::optional<std::string> ReadLine(std::FILE* from) {
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, from) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return line;
        }
    }
    return std::nullopt;
}

// The floor of one microsecond keeps the rates from dividing by zero when no time was measured.
double Seconds(const LoadStats& stats) {
    return std::max(1e-6, static_cast<double>(stats.wallMicros) / 1e6);
}

}  // namespace

// Each generator gets two pipes: `down` carries commands to it and `up` brings its replies back.
// On failure the generators already started stay in workers_, for the caller to end with Stop().
bool LoadSearch::Fork(const std::vector<LoadScript>& scripts) {
    for (int w = 0; w < options_.workers; ++w) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return false;
        const int pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            // A generator ends with the search, however the search ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(down[1]);
            close(up[0]);
            // The child inherited the parent's ends of the earlier generators' pipes. Held open
            // here, they would keep those generators from seeing end of file when the parent
            // closes its own. Nothing has been written to these streams yet, so fclose sends
            // nothing.
            for (const Worker& other : workers_) {
                std::fclose(other.to);
                std::fclose(other.from);
            }
            curl_global_init(CURL_GLOBAL_DEFAULT);
            WorkerOptions worker = options_.worker;
            worker.number = w;
            // The connect rate is for the whole load, so each generator takes an equal part: 2000
            // a second over 4 generators is 500 each.
            worker.connectsPerSecond = options_.connectsPerSecond / options_.workers;
            bool served = false;
            {
                LoadWorker generator(worker, scripts);
                served = generator.Serve(fdopen(down[0], "r"), fdopen(up[1], "w"));
            }
            // _Exit skips the exit handlers and stdio buffers copied from the parent. It runs no
            // destructors either, hence the inner block that destroys the generator first.
            std::_Exit(served ? 0 : 1);
        }
        // With the parent's copy of up[1] closed before the next fork, the generator alone holds
        // that end, and its death reads as end of file.
        close(down[0]);
        close(up[1]);
        workers_.push_back({pid, fdopen(down[1], "w"), fdopen(up[0], "r")});
    }
    return true;
}

// Takes all generators through one load level in lockstep: grow, ready, ramp, measure, merge.
// Gives nullopt when a generator's reply is missing or unexpected, which is a broken run and not a
// load the server failed to hold.
std::optional<LoadPoint> LoadSearch::Measure(int players) {
    LoadPoint point;
    point.players = WholeGames(players);
    const int games = point.players / 3;
    const int count = static_cast<int>(workers_.size());
    for (int w = 0; w < count; ++w) {
        // The number is a share of the whole level, not the increase since the last one.
        // Differences of rounded-down products always add up to `games`: 416 games over 3
        // generators give 138, 139 and 139.
        std::fprintf(workers_[w].to, "grow %d\n", games * (w + 1) / count - games * w / count);
        std::fflush(workers_[w].to);
    }
    for (const Worker& worker : workers_) {
        if (ReadLine(worker.from).value_or("") != "ready") return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(options_.rampSeconds));
    // All are told to start before any result is read; reading inside this loop would make the
    // generators measure one after another instead of together.
    for (const Worker& worker : workers_) {
        std::fprintf(worker.to, "measure %.3f\n", options_.seconds);
        std::fflush(worker.to);
    }
    for (const Worker& worker : workers_) {
        const auto line = ReadLine(worker.from);
        const auto stats = line ? LoadStats::FromLine(*line) : std::nullopt;
        if (!stats) return std::nullopt;
        point.stats.Merge(*stats);
    }
    Judge(point);
    Report(point);
    return point;
}

// The first matching reason is the one reported, with refused steps ahead of failures and
// slowness. For 1248 players over 10 seconds 12480 polls are due, so fewer than 11856 fails the
// point even when those made were fast.
void LoadSearch::Judge(LoadPoint& point) const {
    const LoadStats& s = point.stats;
    const double due = point.players * Seconds(s);
    const double p99 = s.polls.Quantile(0.99);
    if (s.stepsRefused != 0) {
        point.why = "refused steps";
    } else if (s.pollsFailed + s.stepsFailed + s.connectFailed != 0) {
        point.why = "failed requests";
    } else if (p99 >= kP99LimitMs) {
        point.why = "p99 poll";
    } else if (static_cast<double>(s.polls.Count()) < kPollsMade * due) {
        point.why = "polls not made";
    }
    point.held = point.why.empty();
}

// Progress goes to stderr, which leaves stdout to the RESULT line.
void LoadSearch::Report(const LoadPoint& point) const {
    const LoadStats& s = point.stats;
    const double seconds = Seconds(s);
    std::fprintf(stderr,
                 "  %s K=%d: p50 %.1f ms, p99 %.1f ms, polls %.0f/s, steps %.0f/s (p99 %.1f ms), "
                 "refused %llu, failed %llu+%llu+%llu, finished %llu, generator %.2f cores, "
                 "server %.2f cores, database %.2f cores: %s\n",
                 options_.label.c_str(), point.players, s.polls.Quantile(0.5),
                 s.polls.Quantile(0.99), static_cast<double>(s.polls.Count()) / seconds,
                 static_cast<double>(s.steps.Count()) / seconds, s.steps.Quantile(0.99),
                 static_cast<unsigned long long>(s.stepsRefused),
                 static_cast<unsigned long long>(s.pollsFailed),
                 static_cast<unsigned long long>(s.stepsFailed),
                 static_cast<unsigned long long>(s.connectFailed),
                 static_cast<unsigned long long>(s.finishedGames),
                 static_cast<double>(s.cpuMicros) / 1e6 / seconds,
                 static_cast<double>(s.serverCpuMicros) / 1e6 / seconds,
                 static_cast<double>(s.databaseCpuMicros) / 1e6 / seconds,
                 point.held ? "held" : ("not held: " + point.why).c_str());
}

// One tab-separated line: label, processes, K held, p50, p99, polls/s, steps/s, refused,
// generator cores, server cores, database cores, what limited K.
void LoadSearch::Result(const LoadPoint* held, const LoadPoint* failed, bool capped) const {
    // The figures describe the best held point, while this text names what stopped the search,
    // such as "p99 poll at 2496". With nothing held, K is 0 and the figures come from empty
    // statistics.
    std::string limit = "none held";
    if (capped) {
        limit = "held the most tried (" + std::to_string(options_.maxPlayers) + ")";
    } else if (failed != nullptr) {
        limit = failed->why + " at " + std::to_string(failed->players);
    }
    const LoadStats empty;
    const LoadStats& s = held != nullptr ? held->stats : empty;
    const double seconds = Seconds(s);
    std::printf("RESULT\t%s\t%zu\t%d\t%.1f\t%.1f\t%.0f\t%.0f\t%llu\t%.2f\t%.2f\t%.2f\t%s\n",
                options_.label.c_str(), options_.worker.servers.size(),
                held != nullptr ? held->players : 0, s.polls.Quantile(0.5), s.polls.Quantile(0.99),
                static_cast<double>(s.polls.Count()) / seconds,
                static_cast<double>(s.steps.Count()) / seconds,
                static_cast<unsigned long long>(s.stepsRefused),
                static_cast<double>(s.cpuMicros) / 1e6 / seconds,
                static_cast<double>(s.serverCpuMicros) / 1e6 / seconds,
                static_cast<double>(s.databaseCpuMicros) / 1e6 / seconds, limit.c_str());
    std::fflush(stdout);
}

// Every generator is told to quit before the first wait, so they wind down side by side. Closing
// `to` also flushes the command.
void LoadSearch::Stop() {
    for (Worker& worker : workers_) {
        std::fputs("quit\n", worker.to);
        std::fclose(worker.to);
        std::fclose(worker.from);
    }
    for (Worker& worker : workers_) {
        int status = 0;
        waitpid(worker.pid, &status, 0);
    }
    workers_.clear();
}

// Doubles the load until a point fails or the maximum holds, then halves the gap between the best
// held and the lowest failed point. True means the search completed, even if no load held; false
// means a generator could not be started or broke off.
bool LoadSearch::Run(const std::vector<LoadScript>& scripts) {
    if (!Fork(scripts)) {
        Stop();
        return false;
    }
    std::optional<LoadPoint> held, failed;
    bool capped = false;
    for (int players = WholeGames(std::min(options_.startPlayers, options_.maxPlayers));;) {
        auto point = Measure(players);
        if (!point) {
            Stop();
            return false;
        }
        if (!point->held) {
            failed = point;
            break;
        }
        held = point;
        if (players >= options_.maxPlayers) {
            capped = true;
            break;
        }
        // From 1250 with a maximum of 19800 the levels are 1248, 2496, 4992, 9984 and 19800.
        players = WholeGames(std::min(players * 2, options_.maxPlayers));
    }
    // Skipped when the maximum held, since `failed` is then empty. With 1248 held and 2496 failed,
    // 1872 is tried; if that holds, 2184 comes next.
    for (int b = 0; b < options_.bisections && failed; ++b) {
        const int low = held ? held->players : 0;
        const int mid = WholeGames((low + failed->players) / 2);
        // No whole number of games is left between the two bounds: 3 held and 6 failed give 3
        // again. With nothing held and 3 failed, the least of one game also ends it here.
        if (mid <= low || mid >= failed->players) break;
        auto point = Measure(mid);
        if (!point) {
            Stop();
            return false;
        }
        (point->held ? held : failed) = point;
    }
    Result(held ? &*held : nullptr, failed ? &*failed : nullptr, capped);
    Stop();
    return true;
}

}  // namespace torva::bench

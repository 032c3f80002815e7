// A torva-server program started by a test as a real process: its standard error goes to a file,
// read until it says where it serves (a file, so a long run can never block on a full pipe), and it
// can be stopped with any signal.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace torva::test {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Runs the program with the arguments, its standard error into `logFile`, and waits (up to
    // `seconds`) for its "serving on" line; false when it exits or does not say so in time
    // (`output` then holds what it printed).
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& logFile, double seconds = 30);
    unsigned short Port() const { return port_; }
    // Sends the signal and waits for the exit; the exit status (128 + signal when killed by it).
    int Stop(int signal);
    // Everything it printed to standard error so far.
    const std::string& output();
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    std::string logFile_;
    unsigned short port_ = 0;
    std::string output_;
};

// Runs a program to its end; its exit status, with standard output in `out`.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               std::string& out);
// The same, with standard error in `err` too.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               std::string& out, std::string& err);

}  // namespace torva::test

// Starting, reading and stopping server processes for tests.
#include "tests/server/support/ServerProcess.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace torva::test {

namespace {

// The pointers borrow the characters of `program` and `arguments`, so both must outlive the exec
// call. Dropping const is harmless because execv does not write to the strings.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// Turns a wait status into one number as a shell does: a program that exits with 3 gives 3, one
// killed by SIGKILL (9) gives 128 + 9 = 137.
int ExitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Reads both pipes to their ends: a full one of the two must not stall the program.
void ReadBoth(int outFd, int errFd, std::string& out, std::string* err) {
    char buffer[4096];
    std::vector<pollfd> fds = {{outFd, POLLIN, 0}};
    if (errFd >= 0) fds.push_back({errFd, POLLIN, 0});
    while (!fds.empty()) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            // A signal that interrupts the wait is no failure of the pipes, so the wait starts
            // again.
            if (errno == EINTR) continue;
            return;
        }
        // Goes from the last entry to the first, so erasing one does not shift an entry still to
        // be visited.
        for (std::size_t i = fds.size(); i-- > 0;) {
            // Any event counts, not only POLLIN: a closed write end may show only as a hang-up,
            // and the read below must then run to find the end.
            if (fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (fds[i].fd == outFd ? out : *err).append(buffer, static_cast<size_t>(n));
            } else {
                // End of file or a read error drops this pipe; the outer loop ends when both are
                // gone.
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

int RunWithPipes(const std::string& program, const std::vector<std::string>& arguments,
                 std::string& out, std::string* err) {
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the started program. The copies dup2 makes
    // do not carry the flag, so its standard output and error stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return -1;
    if (err && ::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return -1;
    }
    // Built before the fork, so the child has nothing left to allocate before it execs.
    std::vector<char*> argv = Argv(program, arguments);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        if (err) ::dup2(errPipe[1], STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    // The parent must give up its write ends before reading, or the pipes would never reach their
    // end.
    if (err) ::close(errPipe[1]);
    // Reading comes before waiting: a program blocked on a full pipe could not exit.
    ReadBoth(outPipe[0], errPipe[0], out, err);
    ::close(outPipe[0]);
    if (err) ::close(errPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ExitStatus(status);
}

}  // namespace

ServerProcess::~ServerProcess() {
    // SIGKILL cannot be caught or ignored, so the wait inside Stop does not hang on a server that
    // resists ending.
    if (pid_ > 0) Stop(SIGKILL);
}

bool ServerProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& logFile, double seconds) {
    logFile_ = logFile;
    output_.clear();
    const int logFd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd < 0) return false;
    std::vector<char*> argv = Argv(program, arguments);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(logFd, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(logFd);
    if (pid_ < 0) return false;
    // The group takes the digits after a colon on that line: "serving on localhost:8080" gives
    // 8080. The class without a newline keeps the match from running into a later line.
    const std::regex serving("serving on [^\n]*:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        // Each pass reads the whole log again, so a line that was only partly written last time is
        // seen complete later.
        const std::string& text = output();
        if (std::regex_search(text, match, serving)) {
            port_ = static_cast<unsigned short>(std::stoi(match[1].str()));
            return true;
        }
        int status = 0;
        // WNOHANG asks without blocking. A server that has already exited is reaped here, and
        // clearing pid_ keeps Stop from signalling a process number the system may have given
        // away.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        ::usleep(20 * 1000);
    }
    // Out of time, the server may still be running; pid_ is kept, so Stop or the destructor can
    // end it.
    return false;
}

// The reference is to the member that the next call or Start overwrites; copy the text to compare
// two moments.
const std::string& ServerProcess::output() {
    std::ifstream in(logFile_);
    output_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return output_;
}

int ServerProcess::Stop(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return ExitStatus(status);
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               std::string& out) {
    // With no `err`, the program inherits the test's own standard error.
    return RunWithPipes(program, arguments, out, nullptr);
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               std::string& out, std::string& err) {
    return RunWithPipes(program, arguments, out, &err);
}

}  // namespace torva::test

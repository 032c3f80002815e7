// Starting the desktop's opener without a shell.
#include "engine/BrowserOpener.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Log.h"

extern char** environ;

namespace torva {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

// Collects the opener's exit on a thread of its own, so no finished child stays a zombie and the
// frame never waits; the thread holds nothing but the process id.
void ReapLater(pid_t child) {
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

bool BrowserOpener::Openable(std::string_view address) {
    if (!StartsWithNoCase(address, "https://") && !StartsWithNoCase(address, "http://")) {
        return false;
    }
    for (const char c : address) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool BrowserOpener::Open(std::string_view address) {
    if (!Openable(address)) {
        log_.Write("browser: not an http or https address, not opened");
        return false;
    }
    std::string program = "xdg-open";
    std::string argument(address);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0) {
        log_.Write(std::string("browser: xdg-open could not be started: ") + std::strerror(failed));
        return false;
    }
    ReapLater(child);
    return true;
}

}  // namespace torva

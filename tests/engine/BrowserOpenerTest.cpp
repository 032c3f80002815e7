// Opening an address in the browser: a fake xdg-open first in PATH records what it was given. The
// address arrives as one argument, unexpanded by any shell, the opener is reaped, the address is
// never logged, and what is not an http or https address is never handed on.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BrowserOpener.h"
#include "engine/Log.h"
#include "engine/TempFolder.h"

namespace torva::test {
namespace {

namespace fs = std::filesystem;

// What the fake opener recorded: its process id and its arguments.
struct Record {
    long pid = 0;
    std::vector<std::string> arguments;
};

// Waits (boundedly: the opener runs on its own) for `done` to hold.
template <class Condition>
bool WaitFor(Condition done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

bool LogHolds(const Log& log, const std::string& text) {
    for (const std::string& line : log.Lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

class BrowserOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        fs::create_directories(bin_);
        // The record is moved into place whole, so the test never reads half of it.
        std::ofstream script(bin_ / "xdg-open");
        script << "#!/bin/sh\n"
               << "{ echo $$; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '"
               << (folder_.path() / "record.tmp").string() << "'\n"
               << "mv '" << (folder_.path() / "record.tmp").string() << "' '" << record_.string()
               << "'\n";
        script.close();
        fs::permissions(bin_ / "xdg-open", fs::perms::owner_all);
        UsePath(bin_.string() + ":" + oldPath_);
    }
    void TearDown() override { UsePath(oldPath_); }

    static void UsePath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

    std::optional<Record> Recorded() {
        if (!WaitFor([&] { return fs::exists(record_); })) return std::nullopt;
        std::ifstream in(record_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        Record record;
        const std::size_t newline = bytes.find('\n');
        if (newline == std::string::npos) return std::nullopt;
        record.pid = std::stol(bytes.substr(0, newline));
        std::size_t start = newline + 1;
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos;
             start = end + 1) {
            record.arguments.push_back(bytes.substr(start, end - start));
        }
        return record;
    }

    TempFolder folder_{"torva-opener"};
    fs::path bin_ = folder_.path() / "bin";
    fs::path record_ = folder_.path() / "record";
    std::string oldPath_;
    Log log_;
    BrowserOpener opener_{log_};
};

TEST_F(BrowserOpenerTest, TheAddressArrivesAsOneUnexpandedArgumentAndIsNeverLogged) {
    const std::string pwned = (folder_.path() / "pwned").string();
    const std::vector<std::string> addresses = {
        "https://127.0.0.1:8443/multiv4/multilogin/cabinet.php?token=12_ab34&lang=1",
        "https://example.org/a b \"double\" 'single' ; $(touch " + pwned + ") `touch " + pwned +
            "` & | > " + pwned + " *",
        "HTTP://EXAMPLE.ORG/$HOME/~",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        fs::remove(record_);
        ASSERT_TRUE(opener_.Open(address));
        const auto record = Recorded();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->arguments, std::vector<std::string>{address});
        // The opener's process is collected once it ends: no zombie stays behind.
        const fs::path process = "/proc/" + std::to_string(record->pid);
        EXPECT_TRUE(WaitFor([&] { return !fs::exists(process); }));
        EXPECT_FALSE(LogHolds(log_, address));
    }
    EXPECT_FALSE(fs::exists(pwned));
    EXPECT_FALSE(LogHolds(log_, "token"));
}

TEST_F(BrowserOpenerTest, WhatIsNotAWebAddressIsNeverHandedOn) {
    const std::vector<std::string> refused = {
        "",
        "--help",
        "file:///etc/passwd",
        "/usr/bin/xterm",
        "javascript:alert(1)",
        "https://example.org/\nsecond line",
        "https://example.org/\ttab",
        "httpsx://example.org/",
    };
    for (const std::string& address : refused) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(opener_.Open(address));
        EXPECT_FALSE(BrowserOpener::Openable(address));
    }
    EXPECT_FALSE(fs::exists(record_));
    for (const std::string& address : refused) {
        if (!address.empty()) {
            EXPECT_FALSE(LogHolds(log_, address));
        }
    }
}

TEST_F(BrowserOpenerTest, WithoutAnOpenerInPathItSaysSoWithoutTheAddress) {
    const fs::path empty = folder_.path() / "empty";
    fs::create_directories(empty);
    UsePath(empty.string());
    const std::string address = "https://example.org/cabinet.php?token=7_secret";
    EXPECT_FALSE(opener_.Open(address));
    EXPECT_TRUE(LogHolds(log_, "xdg-open could not be started"));
    EXPECT_FALSE(LogHolds(log_, "7_secret"));
}

}  // namespace
}  // namespace torva::test

// The server's files hold addresses, password hashes, the access code and account links: under a
// permissive umask every database file (with its -wal, -shm and lock file), the settings, the key,
// the outbox and its letters are still the owner's alone, and a database left readable by others is
// tightened with a log line.
#include <filesystem>
#include <regex>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/TempFolder.h"
#include "server/services/Mailer.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerLog.h"
#include "server/storage/Database.h"
#include "server/storage/ProcessLock.h"
#include "tests/server/support/ServerProcess.h"

namespace torva::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = TORVA_SERVER_PROGRAM;

// The permission bits of a file; -1 when it is missing.
int ModeOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return -1;
    return static_cast<int>(status.st_mode & 0777);
}

// A file with the given mode (as an older server or a hand-made copy might have left it).
void MakeFile(const fs::path& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path;
    ::fchmod(fd, mode);
    ::close(fd);
}

// Runs each case under one umask and puts the old one back.
class FileModesTest : public ::testing::TestWithParam<mode_t> {
protected:
    void SetUp() override { saved_ = ::umask(GetParam()); }
    void TearDown() override { ::umask(saved_); }

    TempFolder folder_{"torva-modes"};
    mode_t saved_ = 0;
};

TEST_P(FileModesTest, ANewSqliteDatabaseAndItsLockAreOwnerOnly) {
    const fs::path file = folder_.path() / "elsewhere.sqlite";
    std::string error;
    const auto db = server::OpenDatabase(file.string(), error);
    ASSERT_NE(db, nullptr) << error;
    ASSERT_TRUE(db->Exec("CREATE TABLE probe (x INTEGER)").ok);
    ASSERT_TRUE(db->Exec("INSERT INTO probe (x) VALUES (1)").ok);
    server::ProcessLock lock;
    ASSERT_TRUE(lock.Take(file.string() + ".lock", error)) << error;
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
        EXPECT_EQ(ModeOf(file.string() + suffix), 0600) << suffix;
    }
}

TEST_P(FileModesTest, InitMakesEveryFileOwnerOnly) {
    const fs::path dir = folder_.path() / "server";
    std::string report;
    ASSERT_EQ(RunProgram(kProgram, {"init", dir.string(), "--port", "0"}, report), 0) << report;
    const std::pair<const char*, int> expected[] = {
        {"", 0700},           {"torva-server.conf", 0600}, {"client.conf", 0600},
        {"server.key", 0600}, {"torva.sqlite", 0600},      {"outbox", 0700},
    };
    for (const auto& [name, mode] : expected) EXPECT_EQ(ModeOf(dir / name), mode) << name;
}

TEST_P(FileModesTest, AnOutsideDatabaseLeftReadableIsTightenedAndTheLogSaysSo) {
    const fs::path dir = folder_.path() / "server";
    std::string report;
    ASSERT_EQ(RunProgram(kProgram, {"init", dir.string(), "--port", "0"}, report), 0) << report;
    const fs::path file = folder_.path() / "shared" / "players.sqlite";
    fs::create_directories(file.parent_path());
    MakeFile(file, 0644);
    MakeFile(file.string() + "-wal", 0666);  // empty: SQLite takes it for no log at all

    ServerProcess server;
    ASSERT_TRUE(server.Start(kProgram, {"run", dir.string(), "--db", file.string()},
                             (folder_.path() / "log").string()))
        << server.output();
    const std::string log = server.output();
    for (const std::string& name : {file.string(), file.string() + "-wal"}) {
        EXPECT_TRUE(std::regex_search(
            log, std::regex("database file " + name + " was readable by others.*owner-only")))
            << name << "\n"
            << log;
    }
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
        EXPECT_EQ(ModeOf(file.string() + suffix), 0600) << suffix;
    }
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST_P(FileModesTest, TheOutboxAndItsLettersAreOwnerOnly) {
    server::ServerConfig config;
    config.folder = folder_.path();
    config.outbox = "letters/out";
    server::ServerLog log(false, 10);
    const server::Mailer mailer(config, log);
    ASSERT_TRUE(mailer.Send("ann@example.org", "Hi", "text"));
    const fs::path outbox = folder_.path() / "letters/out";
    EXPECT_EQ(ModeOf(outbox), 0700);
    int letters = 0;
    for (const auto& entry : fs::directory_iterator(outbox)) {
        EXPECT_EQ(ModeOf(entry.path()), 0600) << entry.path();
        ++letters;
    }
    EXPECT_EQ(letters, 1);

    // An outbox made open by hand is closed again, and the log says so.
    fs::permissions(outbox, fs::perms::all);
    ASSERT_TRUE(mailer.Send("ann@example.org", "Hi again", "text"));
    EXPECT_EQ(ModeOf(outbox), 0700);
    EXPECT_TRUE(log.Contains("made owner-only"));
}

INSTANTIATE_TEST_SUITE_P(Umasks, FileModesTest, ::testing::Values(mode_t{022}, mode_t{0}),
                         [](const ::testing::TestParamInfo<mode_t>& param) {
                             return param.param == 0 ? std::string("Umask000")
                                                     : std::string("Umask022");
                         });

}  // namespace
}  // namespace torva::test

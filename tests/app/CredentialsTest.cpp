// The account's password and token in the world's credential store. Run by
// scripts/secret-service.sh: "keyring" gives a Secret Service of its own, where the secrets
// survive a restart of the world and lie in no file in the clear; "none" gives no session bus,
// where they are kept for the session only and nothing is written; "bus" gives a bare session bus,
// where the test stands in a Secret Service that never answers and the wait for it stays bounded.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "app/World.h"
#include "engine/CredentialStore.h"
#include "engine/Json.h"
#include "engine/Random.h"
#include "engine/TempFolder.h"
#include "engine/secret/SecretServiceKeyring.h"

namespace torva::test {
namespace {

// Checks where an account's password and token are kept, by saving them in one world and loading
// them in another on the same data folder. The mode read from the environment selects the group of
// tests that runs; the others skip themselves, and with the variable unset all of them do. The
// fixture builds the worlds and signs in through the ordinary configuration save, and the helpers
// then search files and log lines for the secret text. The last test needs no world: it takes the
// service's bus name itself, then drives a keyring and a credential store against that silence.
std::string Mode() {
    const char* mode = std::getenv("TORVA_TEST_SECRET_SERVICE");
    return mode != nullptr ? mode : "";
}

// The files under `folder` whose bytes hold `text`.
std::vector<std::string> FilesHolding(const std::filesystem::path& folder,
                                      const std::string& text) {
    std::vector<std::string> found;
    std::error_code failure;
    // The error_code overloads end the walk on a failure instead of throwing, so a folder that
    // does not exist gives an empty list.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        // Directories have no bytes to search, and opening something like a FIFO could block the
        // test.
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        // The whole file is read into one string, so a match cannot be missed by falling across
        // two reads.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.find(text) != std::string::npos) found.push_back(it->path().string());
    }
    return found;
}

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

int LinesHolding(const Log& log, const std::string& text) {
    int count = 0;
    // The comparison adds 0 or 1, so a line that holds the text twice still counts once.
    for (const std::string& line : log.Lines()) count += line.find(text) != std::string::npos;
    return count;
}

// Worlds on one data folder, each built as the game builds its own: with the Secret Service.
class CredentialsFixture : public ::testing::Test {
protected:
    std::unique_ptr<World> Start(const std::filesystem::path& folder) {
        WorldOptions options;
        options.dataFolder = folder;
        options.echoLog = false;
        options.secretService = true;
        return std::make_unique<World>(options);
    }
    // Calling this again after the first world is gone acts as a restart, because both worlds use
    // the fixture's one folder.
    std::unique_ptr<World> Start() { return Start(folder_.path()); }

    // Values no earlier run can have left in the keyring.
    std::string Fresh(const std::string& what) {
        // Gives text such as "password-483920-secret". The leading word keeps a password and a
        // token from matching each other even if both draw the same number.
        return what + "-" + std::to_string(random_.Range(100000, 999999)) + "-secret";
    }

    // Sets the fields in memory and saves them at once. An empty password stands for a logout,
    // which is how the erasing test uses it.
    static void SignIn(World& world, const std::string& password, const std::string& regtoken) {
        ConfigSystem& config = world.core().configSystem;
        config.login = "me@example.org";
        config.password = password;
        config.regtoken = regtoken;
        world.core().saveController.ConfigSave();
    }

    // Belongs to the fixture, so the folder outlives each world that a test body creates in it.
    TempFolder folder_{"torva-credentials"};
    Random random_;
};

class SecretServiceCredentials : public CredentialsFixture {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so no world is started in
        // the wrong mode.
        if (Mode() != "keyring") GTEST_SKIP() << "run through scripts/secret-service.sh keyring";
    }
};

TEST_F(SecretServiceCredentials, APasswordSurvivesARestartOfTheWorldAndLiesInNoFile) {
    const std::string password = Fresh("password");
    const std::string regtoken = Fresh("regtoken");
    {
        // The inner scope destroys this world before the next one starts, so the values read later
        // cannot come from its memory.
        auto world = Start();
        SignIn(*world, password, regtoken);
        EXPECT_TRUE(world->credentials().Protected());
        EXPECT_EQ(LinesHolding(world->log(), "Secret Service"), 0);
    }
    auto again = Start();
    ASSERT_TRUE(again->core().saveController.ConfigLoad());
    const ConfigSystem& config = again->core().configSystem;
    EXPECT_EQ(config.password, password);
    EXPECT_EQ(config.regtoken, regtoken);
    EXPECT_EQ(config.login, "me@example.org");
    // Not in the data folder, and not in the clear anywhere in the home the keyring keeps.
    EXPECT_EQ(FilesHolding(folder_.path(), password), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(folder_.path(), regtoken), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(Home(), password), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(Home(), regtoken), std::vector<std::string>{});
}

TEST_F(SecretServiceCredentials, ALogoutErasesThePasswordFromTheKeyring) {
    const std::string regtoken = Fresh("regtoken");
    {
        auto world = Start();
        SignIn(*world, Fresh("password"), regtoken);
        // The same token is saved again beside the empty password, so the test also shows that
        // erasing one secret leaves the other in place.
        SignIn(*world, "", regtoken);
    }
    auto again = Start();
    ASSERT_TRUE(again->core().saveController.ConfigLoad());
    EXPECT_EQ(again->core().configSystem.password, "");
    EXPECT_EQ(again->core().configSystem.regtoken, regtoken);
}

TEST_F(SecretServiceCredentials, AnOlderConfigurationMovesItsCredentialsIntoTheKeyring) {
    const std::string password = Fresh("password");
    {
        auto world = Start();
        ConfigSystem old;
        old.login = "me@example.org";
        old.password = password;
        // Written straight to the preferences, bypassing ConfigSave, so that the password starts
        // out inside the stored JSON.
        world->preferences().SetString("configsystem", json::Write(old));
        world->preferences().Flush();
        // Loading is what performs the move: afterwards the password is in the configuration in
        // memory but gone from the stored text, and the second world shows that it was kept
        // elsewhere.
        ASSERT_TRUE(world->core().saveController.ConfigLoad());
        EXPECT_EQ(world->core().configSystem.password, password);
        EXPECT_EQ(world->preferences().GetString("configsystem").find(password), std::string::npos);
    }
    auto again = Start();
    ASSERT_TRUE(again->core().saveController.ConfigLoad());
    EXPECT_EQ(again->core().configSystem.password, password);
}

TEST_F(SecretServiceCredentials, TwoDataFoldersKeepTheirOwnSecrets) {
    TempFolder other("torva-credentials-other");
    const std::string first = Fresh("first");
    const std::string second = Fresh("second");
    // The temporary world lives until the end of the statement, so it has saved and gone before
    // the next one starts. If both folders shared one entry, the later save would make the first
    // folder read back `second`.
    SignIn(*Start(), first, "");
    SignIn(*Start(other.path()), second, "");

    auto one = Start();
    auto two = Start(other.path());
    ASSERT_TRUE(one->core().saveController.ConfigLoad());
    ASSERT_TRUE(two->core().saveController.ConfigLoad());
    EXPECT_EQ(one->core().configSystem.password, first);
    EXPECT_EQ(two->core().configSystem.password, second);
}

class NoSecretServiceCredentials : public CredentialsFixture {
protected:
    void SetUp() override {
        if (Mode() != "none") GTEST_SKIP() << "run through scripts/secret-service.sh none";
    }
};

TEST_F(NoSecretServiceCredentials, TheSecretsAreKeptForTheSessionOnlyAndOneLineSaysSo) {
    const std::string password = Fresh("password");
    const std::string regtoken = Fresh("regtoken");
    {
        auto world = Start();
        SignIn(*world, password, regtoken);
        world->core().configSystem.sfx = true;
        // A second save with the secrets still set gives the log a chance to repeat its notice;
        // the count below must stay at one.
        world->core().saveController.ConfigSave();
        // Clears the values in memory, so those compared below can only have been put back by
        // ConfigLoad.
        world->core().configSystem = ConfigSystem{};
        ASSERT_TRUE(world->core().saveController.ConfigLoad());

        EXPECT_EQ(world->core().configSystem.password, password);
        EXPECT_EQ(world->core().configSystem.regtoken, regtoken);
        EXPECT_FALSE(world->credentials().Protected());
        EXPECT_EQ(LinesHolding(world->log(), "no Secret Service answers"), 1);
        EXPECT_EQ(LinesHolding(world->log(), password), 0);
        EXPECT_EQ(LinesHolding(world->log(), regtoken), 0);
        EXPECT_EQ(FilesHolding(folder_.path(), password), std::vector<std::string>{});
        EXPECT_EQ(FilesHolding(Home(), password), std::vector<std::string>{});
        EXPECT_EQ(FilesHolding(Home(), regtoken), std::vector<std::string>{});
    }
    // The next start asks again.
    auto again = Start();
    ASSERT_TRUE(again->core().saveController.ConfigLoad());
    EXPECT_EQ(again->core().configSystem.password, "");
    EXPECT_EQ(again->core().configSystem.regtoken, "");
    // An ordinary setting does survive, which shows that the configuration was written and only
    // the secrets were left out of it.
    EXPECT_TRUE(again->core().configSystem.sfx);
}

// A Secret Service that takes every call and never answers: it owns the service's name on a
// connection of its own whose filter drops each call that arrives.
class StalledSecretService {
public:
    // Each step that fails records its message and returns with owned_ still false, so a test must
    // check owned() before relying on the stall.
    StalledSecretService() {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address == nullptr) {
            Fail(error);
            return;
        }
        // g_bus_get_sync would hand out the connection shared by the whole process, and the filter
        // would then sit on other users' traffic too.
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        // Freed before the result is checked, so the failing path releases it as well.
        g_free(address);
        if (connection_ == nullptr) {
            Fail(error);
            return;
        }
        // Installed before the name is requested, so no call can arrive under that name while the
        // filter is missing.
        g_dbus_connection_add_filter(connection_, Drop, nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (reply == nullptr) {
            Fail(error);
            return;
        }
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        // With any other result the call itself succeeded, so owned_ stays false and error_ stays
        // empty.
        owned_ = result == 1;  // the primary owner
    }
    ~StalledSecretService() {
        if (connection_ != nullptr) {
            // Closing the connection makes the bus release the name it owned.
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }
    // A copy would hold the same connection pointer and release it a second time.
    StalledSecretService(const StalledSecretService&) = delete;
    StalledSecretService& operator=(const StalledSecretService&) = delete;

    bool owned() const { return owned_; }
    const std::string& error() const { return error_; }

private:
    // A filter owns the message it is given: it must either pass it on or release it and return
    // null. Only incoming method calls are dropped, so the reply to RequestName still gets
    // through. Left alone, GDBus would answer an unhandled call with an error, and the caller
    // would not have to wait.
    static GDBusMessage* Drop(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                              gpointer) {
        if (incoming &&
            g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }
    // Takes over the error: the message is copied into error_ before the GError is freed.
    void Fail(GError* error) {
        error_ = error != nullptr ? error->message : "failed";
        if (error != nullptr) g_error_free(error);
    }

    GDBusConnection* connection_ = nullptr;
    bool owned_ = false;
    std::string error_;
};

TEST(StalledSecretServiceCredentials, AServiceThatNeverAnswersIsLeftAfterABoundedWait) {
    if (Mode() != "bus") GTEST_SKIP() << "run through scripts/secret-service.sh bus";
    StalledSecretService service;
    ASSERT_TRUE(service.owned()) << service.error();

    SecretServiceKeyring keyring("stalled", 300);
    const Keyring::Answer answer = keyring.Lookup("password");
    // The silence is reported as no answer, with an error text, and not as an answer that lacks
    // the password.
    EXPECT_FALSE(answer.answered);
    EXPECT_FALSE(answer.error.empty());

    Log log;
    // Given a keyring of its own, so the store meets the silence for itself and not through the
    // lookup above.
    CredentialStore store(log, std::make_unique<SecretServiceKeyring>("stalled", 300));
    // False means that the secret was not put in the keyring; the store still holds it, as the
    // Read below shows.
    EXPECT_FALSE(store.Store("password", "stalled-secret"));
    EXPECT_FALSE(store.Protected());
    EXPECT_EQ(store.Read("password"), "stalled-secret");
    // A second failed store under another name must not add a second notice to the log.
    EXPECT_FALSE(store.Store("regtoken", "stalled-token"));
    EXPECT_EQ(LinesHolding(log, "no Secret Service answers"), 1);
    EXPECT_EQ(LinesHolding(log, "stalled-secret"), 0);
}

}  // namespace
}  // namespace torva::test

// Signing in on the real server: the refused first login and the guest sign-in, registration
// confirmed by its letter, the login as the account, the hand-off keys, the password reset,
// logout, the player's data, the account page and the sign-out.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/PreferenceStore.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "tests/online/support/LiveNetTest.h"
#include "tests/server/support/MadeOnline.h"

namespace torva::test {
namespace {

using Codes = std::vector<std::string>;

// Adds the two steps by which a test plays the reader of a letter. A test copies
// server().LetterKeys(), makes the client ask for something that sends a letter, waits for the
// answering code, then passes the copy to NewLetterKey and the result to FollowLetter.
class NetAccountLiveTest : public LiveNetTest {
protected:
    // The key of the one letter that came since `before`; empty when not exactly one came.
    std::string NewLetterKey(const std::vector<std::string>& before) {
        // Keys are compared with the earlier copy by value, so letters of earlier steps don't
        // matter. No new letter and two new letters both give an empty string, and the callers'
        // ASSERT_FALSE(key.empty()) stops the test in either case.
        std::vector<std::string> fresh;
        for (const std::string& key : server().LetterKeys()) {
            if (std::find(before.begin(), before.end(), key) == before.end()) fresh.push_back(key);
        }
        return fresh.size() == 1 ? fresh[0] : std::string();
    }

    // Opens the link with a client of its own, apart from the one under test, so the confirmation
    // leaves that client's messages and sign-in state alone. Returns the HTTP status, 200 when the
    // page was served.
    long FollowLetter(const std::string& key) {
        return server()
            .NewClient()
            ->http()
            .Get("/multiv4/multilogin/confirm.php?key=" + key)
            .status;
    }
};

TEST_F(NetAccountLiveTest, FirstStartIsRefusedThenSignsInAsGuest) {
    auto client = NewWorld("QA-phone 7");
    client->net().ActionTryEnter();
    ASSERT_TRUE(AwaitMessage(*client, "reg_0")) << Joined(client->messages);
    // Up to "103" this is the login that was refused, and from the second "1101" on it is the
    // guest sign-in that follows by itself. The digit in the closing "reg_0" matches the
    // activation checked below.
    EXPECT_EQ(client->messages, (Codes{"1101", "reg_NO", "103", "1101", "2", "reg_0"}));
    const Player& lp = client->lp();
    EXPECT_FALSE(lp.netdatalogin.netindex.empty());
    EXPECT_FALSE(lp.netdatalogin.gametoken.empty());
    EXPECT_EQ(lp.dataplayer.playertype, PlayerType::Online);
    // The guest is named after the device, and the server keeps that name for it.
    EXPECT_EQ(lp.dataplayer.playername, "QAphone7");
    EXPECT_EQ(lp.netparameters.activation, 0);
    // Signed in but not in a game: the lobby is polled, the table is not, and "-1" is the id that
    // means no game.
    EXPECT_TRUE(client->net().repeatTikList());
    EXPECT_FALSE(client->net().repeatTikOntable());
    EXPECT_EQ(client->net().game_id(), "-1");
    EXPECT_TRUE(client->log().Contains("ActionTryLoginFree"));
    ExpectNoSecretsLogged(*client);
}

TEST_F(NetAccountLiveTest, RegistrationConfirmedByItsLetterThenLoginSignsInAsTheAccount) {
    auto client = SignedInGuest();
    ConfigSystem& config = client->core().configSystem;
    config.login = "anna@example.org";
    config.password = "secret-password";
    // The name goes in before the registration, because the sign-in as the account is expected to
    // come back with it.
    client->lp().dataplayer.playername = "Anna";
    // The copy has to be taken before the registration is sent; taken later, it would already hold
    // the new key and NewLetterKey would find nothing.
    const auto before = server().LetterKeys();
    client->net().ActionTryRegistration();
    ASSERT_TRUE(AwaitMessage(*client, "1")) << Joined(client->messages);
    EXPECT_EQ(client->messages, (Codes{"1"}));
    EXPECT_TRUE(client->log().Contains("response.error 1"));
    const std::string key = NewLetterKey(before);
    ASSERT_FALSE(key.empty());
    ASSERT_EQ(FollowLetter(key), 200);

    // The list is compared whole below, so the "1" of the registration must be gone first.
    client->messages.clear();
    client->net().ActionTryEnter();
    ASSERT_TRUE(AwaitMessage(*client, "reg_2")) << Joined(client->messages);
    // Differs from a guest's first start in two places: "3" stands where the refusal "103" was,
    // and the end is "reg_2" instead of "reg_0". The second exchange with its "2" takes place here
    // too.
    EXPECT_EQ(client->messages, (Codes{"1101", "reg_NO", "3", "1101", "2", "reg_2"}));
    const Player& lp = client->lp();
    EXPECT_EQ(lp.dataplayer.playername, "Anna");
    EXPECT_EQ(lp.netparameters.activation, 2);
    EXPECT_FALSE(config.regtoken.empty());
    // The token is held twice, in the configuration and in the player, and the two copies must
    // agree after a login.
    EXPECT_EQ(config.regtoken, lp.netdatalogin.regtoken);
    EXPECT_TRUE(client->log().Contains("reg_2"));

    // The address is taken now.
    client->messages.clear();
    // The configuration still holds the same address, so this second registration must be refused.
    client->net().ActionTryRegistration();
    ASSERT_TRUE(AwaitMessage(*client, "103")) << Joined(client->messages);
    ExpectNoSecretsLogged(*client);
}

TEST_F(NetAccountLiveTest, HandOffKeysAreTakenOnceAndARefusedLoginForgetsTheAddress) {
    ASSERT_NE(server().NewAccount("boris@example.org", "Boris"), nullptr);
    auto client = NewWorld();
    PreferenceStore& store = client->core().preferences();
    // The hand-off keys are put in the store before entering: ActionTryEnter moves them into the
    // configuration and leaves "0" in their place, so a later start doesn't take them again.
    store.SetString("enterlogin", "boris@example.org");
    store.SetString("enterpassword", "secret-password");
    client->net().ActionTryEnter();
    ASSERT_TRUE(AwaitMessage(*client, "reg_2")) << Joined(client->messages);
    EXPECT_EQ(client->core().configSystem.login, "boris@example.org");
    EXPECT_EQ(store.GetString("enterlogin"), "0");
    EXPECT_EQ(store.GetString("enterpassword"), "0");

    // A wrong password: the login is refused, the address and password are dropped, and the
    // client ends signed in as a guest.
    client->messages.clear();
    // The address is still the one taken from the store, so the password alone makes this login
    // fail.
    client->core().configSystem.password = "wrong-password";
    client->net().ActionTryEnter();
    ASSERT_TRUE(AwaitMessage(*client, "reg_0")) << Joined(client->messages);
    // The same codes as on a first start: after the refusal the client goes on to the guest
    // sign-in without being asked.
    EXPECT_EQ(client->messages, (Codes{"1101", "reg_NO", "103", "1101", "2", "reg_0"}));
    EXPECT_TRUE(client->core().configSystem.login.empty());
    EXPECT_TRUE(client->core().configSystem.password.empty());
    EXPECT_EQ(client->core().configSystem.login, "");
    ExpectNoSecretsLogged(*client);
}

TEST_F(NetAccountLiveTest, PasswordResetByItsLetter) {
    ASSERT_NE(server().NewAccount("vera@example.org", "Vera"), nullptr);
    auto client = SignedInGuest();
    ConfigSystem& config = client->core().configSystem;
    client->net().ActionDropPassword();  // no address, no password
    ASSERT_TRUE(AwaitMessage(*client, "401")) << Joined(client->messages);

    config.login = "vera@example.org";
    // Differs from the password the account was made with. The login further down uses it, so it
    // can succeed only if following the letter put the new password in force.
    config.password = "another-password";
    const auto before = server().LetterKeys();
    client->messages.clear();
    client->net().ActionDropPassword();
    ASSERT_TRUE(AwaitMessage(*client, "400")) << Joined(client->messages);
    const std::string key = NewLetterKey(before);
    ASSERT_FALSE(key.empty());
    ASSERT_EQ(FollowLetter(key), 200);

    client->messages.clear();
    client->net().ActionTryEnter();
    ASSERT_TRUE(AwaitMessage(*client, "reg_2")) << Joined(client->messages);
    // "3" marks the accepted login. With the old password still in force the client would have
    // fallen back to a guest and ended with "reg_0".
    EXPECT_NE(std::find(client->messages.begin(), client->messages.end(), "3"),
              client->messages.end());
}

TEST_F(NetAccountLiveTest, PlayerDataAndLogout) {
    // The spaces are dropped and the rest is cut to 16 characters: "GalaxyS23Ultra5GEdition"
    // becomes "GalaxyS23Ultra5G".
    auto client = SignedInGuest("Galaxy S23 Ultra 5G Edition");
    std::optional<Player> data;
    // Kept apart from the data, because an empty reply is an answer too: the pump must stop on it
    // and leave the next assertion to fail.
    bool answered = false;
    client->net().ButtonGetData([&](std::optional<Player> reply) {
        answered = true;
        data = std::move(reply);
    });
    ASSERT_TRUE(Pump({client.get()}, [&] { return answered; }));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->dataplayer.playername, "GalaxyS23Ultra5G");
    EXPECT_EQ(data->netparameters.activation, 0);

    const std::string guest = client->lp().netdatalogin.netindex;
    // A guest has no address, so one is filled in to give the logout something to erase. Both
    // fields must be empty as soon as the call returns, before the new sign-in has been pumped.
    client->core().configSystem.login = "someone@example.org";
    client->core().configSystem.password = "secret-password";
    client->net().ButtonLogout();
    EXPECT_TRUE(client->core().configSystem.login.empty());
    EXPECT_TRUE(client->core().configSystem.password.empty());
    ASSERT_TRUE(AwaitMessage(*client, "reg_0")) << Joined(client->messages);
    // Signed in afresh with no identity: a new guest.
    EXPECT_NE(client->lp().netdatalogin.netindex, guest);
    EXPECT_FALSE(client->lp().netdatalogin.netindex.empty());
}

TEST_F(NetAccountLiveTest, AccountPageOpensInTheBrowserAndIsNeverLogged) {
    auto client = SignedInGuest();
    const NetDataLogin& login = client->lp().netdatalogin;
    client->net().ButtonOpenCabinetOnline();
    ASSERT_EQ(client->opened.size(), 1u);
    // The link carries the identity itself, index and game token joined by an underscore. That is
    // why a client that never signed in can fetch it below, and why it must stay out of the log.
    const std::string path = "/multiv4/multilogin/cabinet.php?token=" + login.netindex + "_" +
                             login.gametoken + "&lang=0";
    EXPECT_EQ(client->opened[0], server().BaseUrl() + path);
    EXPECT_EQ(client->messages, (Codes{"5"}));
    EXPECT_EQ(server().NewClient()->http().Get(path).status, 200);
    ExpectNoSecretsLogged(*client);
}

TEST_F(NetAccountLiveTest, InformationPagesFollowTheLanguage) {
    auto client = NewWorld();
    ConfigSystem& config = client->core().configSystem;
    // Language 0 opens the "-ru" pages and 1 the "-en" ones, while the site has a single address.
    // Six presses therefore open five pages.
    config.systemlanguage = 0;
    client->net().ButtonStandartEULA();
    client->net().ButtonPrivacyPolice();
    config.systemlanguage = 1;
    client->net().ButtonStandartEULA();
    client->net().ButtonPrivacyPolice();
    client->net().ButtonSite();
    client->net().ButtonDetail();  // no address set: nothing opens
    EXPECT_EQ(client->opened,
              (Codes{"https://example.org/eula-ru", "https://example.org/privacy-ru",
                     "https://example.org/eula-en", "https://example.org/privacy-en",
                     "https://example.org/"}));
    EXPECT_TRUE(client->log().Contains("no address is set for the information page"));
}

TEST_F(NetAccountLiveTest, SignOutLeavesOnlyFromAnOnlineGameAndOnQuit) {
    auto client = SignedInGuest();
    // In a single-player game closing the login sends nothing, so no request is pending and no
    // close line is logged.
    client->core().gameState.gameSettings.indexgametype = GameType::Single;
    client->net().ButtonLoginClose();
    EXPECT_EQ(client->http().Pending(), 0u);
    EXPECT_FALSE(client->log().Contains("close netindex " + client->lp().netdatalogin.netindex));

    client->core().gameState = MadeOnline(GameName::Torva, 2, client->lp(), 3);
    client->net().ButtonGameMake();
    // The server must have given the game its id before the quit, or there would be no row to look
    // up afterwards.
    ASSERT_TRUE(Pump({client.get()}, [&] { return client->net().game_id() != "-1"; }));
    const std::string gameId = client->net().game_id();
    client->net().ApplicationQuit();
    // Nothing is pumped after the quit, so the close request has to be finished by the time
    // ApplicationQuit returns.
    EXPECT_EQ(client->http().Pending(), 0u);
    const auto& lines = client->log().Lines();
    const auto quit = std::find(lines.begin(), lines.end(), "quit");
    const auto close = std::find(lines.begin(), lines.end(),
                                 "close netindex " + client->lp().netdatalogin.netindex);
    // Both lines must be found before their places are compared: a missing close line would be
    // end(), which lies after "quit" and would pass the order check.
    ASSERT_NE(quit, lines.end());
    ASSERT_NE(close, lines.end());
    EXPECT_LT(quit, close);
    // The maker left a waiting game: it is gone.
    const server::SqlResult game =
        server().app().db().Exec("SELECT status FROM games WHERE id = $1", {std::stoll(gameId)});
    EXPECT_EQ(game.Int(0, 0).value_or(-1), server::game_status::kEnded);
}

TEST_F(NetAccountLiveTest, EmailCheckIsLogged) {
    auto client = NewWorld();
    EXPECT_TRUE(client->net().CheckEmail("ivan@mail.ru"));
    // The two addresses differ in one capital letter of the domain, and that is enough for a
    // refusal.
    EXPECT_FALSE(client->net().CheckEmail("ivan@Mail.ru"));
    EXPECT_TRUE(client->log().Contains("result mail True"));
    EXPECT_TRUE(client->log().Contains("result mail False"));
}

}  // namespace
}  // namespace torva::test

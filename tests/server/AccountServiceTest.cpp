// The account handlers through a router as the server builds it, on both storage back ends:
// registration, letters and their links, login, guest sign-in, the player's data, the password
// reset and the shared rate limits; each refusal leaves the stored accounts as they were.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/GameState.h"
#include "engine/Json.h"
#include "engine/TempFolder.h"
#include "server/services/AccountService.h"
#include "server/services/RateLimiter.h"
#include "server/services/Router.h"
#include "server/services/Secrets.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/storage/Database.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/server/support/TestPlayers.h"

namespace torva::server {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Sends form posts and link requests through a router to the account handlers, then judges them by
// the reply, the letters in the outbox folder and the rows in the database. The fixture builds the
// context over the back end, then the service, then the router. Its helpers decode replies and cut
// link keys out of letters, so a test can chain registering, following a link, logging in, signing
// in as a guest and fetching the player. Refusals are checked by comparing text snapshots of the
// stored state, and the clock is pushed ahead by hand to pass expiry times and rate windows.
const std::string kLogin = "/multiv4/multilogin/login.php";
const std::string kGuest = "/multiv4/multilogin/loginfree.php";
const std::string kData = "/multiv4/multilogin/datagetscore.php";
const std::string kRegister = "/multiv4/multilogin/accountregistration.php";
const std::string kReset = "/multiv4/multilogin/passworddrop.php";
const std::string kConfirm = "/multiv4/multilogin/confirm.php";

std::string FormBody(const Fields& fields) {
    return HandlerHarness::Encode(fields);
}

// Takes the 64 characters after the marker as the key. A letter without the marker gives an empty
// string, so the mistake shows up later, when the link is followed.
std::string KeyOf(const std::string& letter) {
    const std::string marker = "confirm.php?key=";
    const std::size_t at = letter.find(marker);
    return at == std::string::npos ? std::string() : letter.substr(at + marker.size(), 64);
}

// Tests change config_ after SetUp, for example its rate limits and outbox, and expect the running
// service to follow. The context must therefore refer to this very object and not to a copy.
class AccountServiceTest : public BackendTest {
protected:
    static constexpr const char* kCode = "test-access-code";

    void SetUp() override {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be asked for here before db() is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(Secrets::Init());
        config_.folder = folder_.path();
        config_.accessCode = kCode;
        config_.publicUrl = "https://torva.test:8443";
        config_.passwordCost = PasswordCost{1, 8 * 1024};
        // Guest sign-in refuses versions below this: 4 is turned away and 5 let in. Guest() sends
        // 7 unless told otherwise.
        config_.minNetVersion = 5;
        context_ = std::make_unique<ServerContext>(db(), config_, log_, clock_);
        service_ = std::make_unique<AccountService>(*context_);
        // The router is given the same code that Post puts into its forms.
        router_ = std::make_unique<Router>(kCode);
        service_->Register(*router_);
    }

    // Adds the access code in front of the caller's fields. The default peer is shared by the
    // other helpers, so a test making many requests must pass other peers or it will spend one
    // address's rate limit.
    HttpReply Post(const std::string& path, Fields fields, const std::string& peer = "192.0.2.1") {
        fields.insert(fields.begin(), {"secret_code", kCode});
        HttpRequest request;
        request.method = "POST";
        request.path = path;
        request.query = "timestamp=638000000000000000";
        request.contentType = "application/x-www-form-urlencoded";
        request.body = FormBody(fields);
        request.peer = peer;
        return router_->Handle(request);
    }

    // For replies that should be a login record. Any other body fails the test but yields an empty
    // record, so the caller can go on reading fields. Tests that expect a bare code such as 1003
    // use Post or Code instead.
    NetDataLogin PostLogin(const std::string& path, const Fields& fields,
                           const std::string& peer = "192.0.2.1") {
        const HttpReply reply = Post(path, fields, peer);
        const auto login = json::Read<NetDataLogin>(reply.body);
        EXPECT_TRUE(login.has_value()) << path << " answered " << reply.body;
        return login.value_or(NetDataLogin{});
    }

    // Brings both forms of reply down to one string: the error field of a login record when there
    // is one, otherwise the body as it came. A test can thus compare codes without knowing which
    // form a handler uses.
    std::string Code(const std::string& path, const Fields& fields,
                     const std::string& peer = "192.0.2.1") {
        const HttpReply reply = Post(path, fields, peer);
        if (const auto login = json::Read<NetDataLogin>(reply.body); login && login->error)
            return *login->error;
        return reply.body;
    }

    // A plain GET without the access code, as a mail reader would open the link. The key is
    // encoded so that forged ones with quotes and spaces reach the handler unchanged.
    HttpReply Follow(const std::string& key) {
        HttpRequest request;
        request.method = "GET";
        request.path = kConfirm;
        request.query = HandlerHarness::Encode({{"key", key}});
        request.peer = "192.0.2.1";
        return router_->Handle(request);
    }

    // The error field carries success too: 3 is a login that worked, 103 a refusal, and 104 an
    // account that is seated in a running game on another device. The regtoken is the one the
    // device already holds, empty if none.
    NetDataLogin Login(const std::string& address, const std::string& password,
                       const std::string& regtoken = "", const std::string& peer = "192.0.2.1") {
        return PostLogin(
            kLogin, {{"login", address}, {"password", password}, {"regtoken", regtoken}}, peer);
    }

    // Answers 2 on success, whether the tokens proved an existing player or a new guest was made,
    // so tests compare net indexes to tell the two apart. A version that is too old answers 1000.
    NetDataLogin Guest(const std::string& netindex, const std::string& regtoken,
                       const std::string& gametoken, const std::string& version = "7") {
        return PostLogin(kGuest, {{"netindex", netindex},
                                  {"regtoken", regtoken},
                                  {"gametoken", gametoken},
                                  {"netversion", version},
                                  {"gamename", "torva"}});
    }

    // Gives 1 when the account was made and its letter written, 103 when refused, and 1003 when
    // over a rate limit.
    std::string Register(const std::string& address, const std::string& password,
                         const std::string& name, const std::string& peer = "192.0.2.1") {
        return Code(kRegister, {{"login", address}, {"password", password}, {"playername", name}},
                    peer);
    }

    // Gives nothing when the reply cannot be read as a player.
    std::optional<Player> FetchPlayer(const Player& sent) {
        const HttpReply reply =
            Post(kData, {{"scorename", "torva"}, {"lang", "0"}, {"data", json::Write(sent)}});
        return json::Read<Player>(reply.body);
    }

    // Carries over the identity alone. Other values stay at their defaults, so what comes back in
    // a reply is the server's own.
    static Player Holding(const NetDataLogin& login) {
        Player player;
        player.netdatalogin.netindex = login.netindex;
        player.netdatalogin.regtoken = login.regtoken;
        player.netdatalogin.gametoken = login.gametoken;
        return player;
    }

    // A confirmed account with that password; its net index.
    std::string ConfirmedAccount(const std::string& address, const std::string& password,
                                 const std::string& name) {
        // Relies on NewLetter, so letters written earlier must have been taken with NewLetter
        // first; otherwise two are new and the check there fails. The query below compares the
        // address as given, so pass it in lower case.
        EXPECT_EQ(Register(address, password, name), "1");
        EXPECT_EQ(Follow(KeyOf(NewLetter())).status, 200);
        const SqlResult found =
            db().Exec("SELECT netindex FROM players WHERE email = $1", {address});
        return found.Text(0, 0).value_or("");
    }

    std::vector<std::filesystem::path> LetterFiles() const {
        std::vector<std::filesystem::path> files;
        const auto outbox = folder_.path() / "outbox";
        // The folder need not exist before the first letter, and then the list is empty. Otherwise
        // the files come in whatever order the directory gives, so the last entry is not
        // necessarily the newest.
        if (std::filesystem::exists(outbox)) {
            for (const auto& entry : std::filesystem::directory_iterator(outbox))
                files.push_back(entry.path());
        }
        return files;
    }

    static std::string Contents(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Every letter in the outbox.
    std::vector<std::string> Letters() const {
        std::vector<std::string> letters;
        for (const auto& file : LetterFiles()) letters.push_back(Contents(file));
        return letters;
    }

    // The one letter written since the last call.
    std::string NewLetter() {
        std::vector<std::filesystem::path> fresh;
        for (const auto& file : LetterFiles()) {
            // insert reports true just the first time a name is seen, which is what makes a letter
            // new. A test that does not care about a letter must still take it, or the next call
            // finds two.
            if (read_.insert(file.filename().string()).second) fresh.push_back(file);
        }
        EXPECT_EQ(fresh.size(), 1u);
        return fresh.empty() ? std::string() : Contents(fresh.front());
    }

    // Everything an account request may change, as text, to show that a refusal changed nothing.
    std::string Stored() {
        // The rows are ordered by key so that equal data gives equal text. Letters enter by their
        // number alone. The rate limit counts are left out on purpose of comparison: refused
        // attempts use them up too, so including them would make a harmless refusal look like a
        // change.
        std::ostringstream out;
        for (const char* sql : {"SELECT netindex, name, activation, email, password_hash, "
                                "regtoken_hash, gametoken_hash FROM players "
                                "ORDER BY netindex",
                                "SELECT key_hash, kind, netindex, password_hash, expires, used "
                                "FROM links ORDER BY key_hash"}) {
            const SqlResult result = db().Exec(sql);
            EXPECT_TRUE(result.ok) << result.error;
            for (const SqlRow& row : result.rows) {
                // NULL is spelled out, so a column going from NULL to an empty string still shows
                // as a difference.
                for (const auto& column : row) out << column.value_or("NULL") << '|';
                out << '\n';
            }
        }
        out << "letters " << Letters().size();
        return out.str();
    }

    // A column name cannot be a bound parameter, so it is joined into the statement; pass literals
    // from the tests. The net index is parsed first and then bound as a number.
    std::string Column(const std::string& column, const std::string& netindex) {
        const auto id = Identity::ParseNetIndex(netindex);
        if (!id) return "no such player";
        return db()
            .Exec("SELECT " + column + " FROM players WHERE netindex = $1", {*id})
            .Text(0, 0)
            .value_or("NULL");
    }

    // A count that cannot be read gives -1, so a failed query is not mistaken for an empty table.
    long long Players() { return db().Exec("SELECT COUNT(*) FROM players").Int(0, 0).value_or(-1); }

    TempFolder folder_{"torva-accounts"};
    ServerConfig config_;
    ServerLog log_{false, 1000};
    ServerClock clock_;
    // Declared after the config, log and clock they are built on. Destruction runs the other way:
    // router, service, context, and then those three.
    std::unique_ptr<ServerContext> context_;
    std::unique_ptr<AccountService> service_;
    std::unique_ptr<Router> router_;
    std::set<std::string> read_;
};

TEST_P(AccountServiceTest, RegistrationLetterLinkLoginAndGuestSignInMakeOneConfirmedAccount) {
    // The capitals are deliberate: the letter below goes to the lower-case form, and the later
    // login in yet another case must find the same account.
    ASSERT_EQ(Register("Ann.Lee@Example.org", "secret-one", "Анна Ли"), "1");
    const std::string letter = NewLetter();
    EXPECT_NE(letter.find("To: <ann.lee@example.org>"), std::string::npos);
    const std::string key = KeyOf(letter);
    EXPECT_NE(letter.find("https://torva.test:8443/multiv4/multilogin/confirm.php?key=" + key),
              std::string::npos);
    EXPECT_EQ(Login("ann.lee@example.org", "secret-one").error, "103") << "not confirmed yet";

    const HttpReply page = Follow(key);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Account confirmed"), std::string::npos);
    EXPECT_NE(page.body.find("Аккаунт подтверждён"), std::string::npos);

    // The device token sent here is unknown to the server. That does not matter while the account
    // sits in no game; the seated case has a test of its own.
    const NetDataLogin login = Login("ANN.LEE@example.org", "secret-one", "old-device-token");
    ASSERT_EQ(login.error, "3");
    EXPECT_EQ(login.regtoken.size(), 64u);
    // Login hands out the account token alone. The guest sign-in that follows trades it for the
    // game token needed to fetch the player.
    EXPECT_TRUE(login.gametoken.empty());
    EXPECT_EQ(Column("regtoken_hash", login.netindex), Secrets::TokenHash(login.regtoken))
        << "only the hash kept";

    const NetDataLogin guest = Guest(login.netindex, login.regtoken, "");
    ASSERT_EQ(guest.error, "2");
    EXPECT_EQ(guest.netindex, login.netindex);
    // A token that proved the player is given back unchanged, while the game token is new.
    EXPECT_EQ(guest.regtoken, login.regtoken);
    EXPECT_EQ(guest.gametoken.size(), 64u);

    const auto player = FetchPlayer(Holding(guest));
    ASSERT_TRUE(player.has_value());
    // 2 marks a confirmed account; a fresh guest has 0.
    EXPECT_EQ(player->netparameters.activation, 2);
    // Cleaning the name removed its space.
    EXPECT_EQ(player->dataplayer.playername, "АннаЛи");
    EXPECT_EQ(player->netdatalogin.netindex, login.netindex);
    EXPECT_EQ(Players(), 1) << "signing in as the account makes no guest";
}

TEST_P(AccountServiceTest, EveryRefusedLoginLooksTheSameAndChangesNothing) {
    const std::string confirmed = ConfirmedAccount("bob@example.org", "right-pass", "Bob");
    ASSERT_EQ(Register("carl@example.org", "carl-pass", "Carl"), "1");  // never confirmed
    struct Case {
        const char* what;
        const char* login;
        const char* password;
    };
    const Case cases[] = {
        {"wrong password", "bob@example.org", "wrong-pass"},
        {"unknown address", "nobody@example.org", "right-pass"},
        {"not confirmed", "carl@example.org", "carl-pass"},
        {"empty fields", "", ""},
        {"not an address", "bob", "right-pass"},
        {"SQL in the address", "bob@example.org' OR '1'='1", "right-pass"},
    };
    // One snapshot serves the whole table, so a change made by an early case would also fail the
    // later ones.
    const std::string before = Stored();
    for (const Case& c : cases) {
        const NetDataLogin reply = Login(c.login, c.password);
        EXPECT_EQ(reply.error, "103") << c.what;
        // The empty fields matter as much as the code: a net index in the reply would tell a known
        // address from an unknown one.
        EXPECT_TRUE(reply.netindex.empty() && reply.regtoken.empty()) << c.what;
        EXPECT_EQ(Stored(), before) << c.what;
    }
}

TEST_P(AccountServiceTest, RegistrationRefusesBadFieldsAndTakenAddresses) {
    ASSERT_EQ(Register("dora@example.org", "dora-pass", "Dora"), "1");
    struct Case {
        const char* what;
        std::string login;
        std::string password;
        std::string name;
    };
    // The values sit at or beyond the limits: an address of 262 characters, passwords of 5 and of
    // 129, and a name from which cleaning leaves nothing. The first case differs from the stored
    // address in its capitals alone, so it must still count as taken.
    const Case cases[] = {
        {"taken address, other case", "Dora@Example.ORG", "other-pass", "Dora2"},
        {"no at sign", "dora.example.org", "dora-pass", "Dora"},
        {"two at signs", "a@b@example.org", "dora-pass", "Dora"},
        {"empty local part", "@example.org", "dora-pass", "Dora"},
        {"no dot in the domain", "dora@localhost", "dora-pass", "Dora"},
        {"a space", "do ra@example.org", "dora-pass", "Dora"},
        {"a line break", "dora@example.org\r\nBcc: x@example.org", "dora-pass", "Dora"},
        {"too long", std::string(250, 'a') + "@example.org", "dora-pass", "Dora"},
        {"password too short", "eve@example.org", "12345", "Eve"},
        {"password too long", "eve@example.org", std::string(129, 'p'), "Eve"},
        {"name empty once cleaned", "eve@example.org", "eve-pass", "!!! ---"},
    };
    const std::string before = Stored();
    int peer = 10;  // each case from an address of its own, to stay within the rate limit
    for (const Case& c : cases) {
        EXPECT_EQ(Register(c.login, c.password, c.name, "192.0.2." + std::to_string(++peer)), "103")
            << c.what;
        EXPECT_EQ(Stored(), before) << c.what;
    }
    // 128 characters pass where 129 did not. It also shows that the three refusals for this
    // address did not reserve it.
    EXPECT_EQ(Register("eve@example.org", std::string(128, 'p'), "Eve", "192.0.2.99"), "1")
        << "the longest";
}

TEST_P(AccountServiceTest, RacingRegistrationsOfOneAddressMakeOneAccount) {
    // Sized before the threads start and not resized, so each thread can write its own element
    // without a lock.
    std::vector<std::string> codes(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        threads.emplace_back(
            [&, i] { codes[i] = Register("race@example.org", "race-pass", "Racer"); });
    }
    for (auto& thread : threads) thread.join();
    // Whichever thread wins, the other five must get the same answer as for a taken address, not a
    // database error.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "1"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "103"), 5);
    EXPECT_EQ(Players(), 1);
    // The losers must not send a letter, since its link would belong to no account.
    EXPECT_EQ(Letters().size(), 1u);
}

TEST_P(AccountServiceTest, LinksWorkOnceAndNotAfterTheyExpire) {
    ASSERT_EQ(Register("fay@example.org", "fay-pass", "Fay"), "1");
    const std::string key = KeyOf(NewLetter());
    ASSERT_EQ(Follow(key).status, 200);
    // The same key a second time: 410 and a page in both languages, not a second confirmation.
    const HttpReply again = Follow(key);
    EXPECT_EQ(again.status, 410);
    EXPECT_NE(again.body.find("This link is no longer valid"), std::string::npos);
    EXPECT_NE(again.body.find("Ссылка больше не действует"), std::string::npos);

    ASSERT_EQ(Register("gus@example.org", "gus-pass", "Gus"), "1");
    const std::string late = KeyOf(NewLetter());
    // One second past the lifetime. The snapshot is taken after this step, so it covers the
    // expired link and the forged ones alike.
    clock_.Advance(config_.linkExpirySeconds + 1);
    const std::string before = Stored();
    EXPECT_EQ(Follow(late).status, 410);
    // Keys that are close to a real one are the telling cases: the first 63 characters of it, and
    // the whole key with one more character, must not match it.
    for (const std::string& forged : {std::string(64, 'a'), std::string("x"), late.substr(0, 63),
                                      late + "0", std::string("' OR 1=1 --")}) {
        EXPECT_EQ(Follow(forged).status, 410) << forged;
    }
    EXPECT_EQ(Stored(), before);
    // The expired link confirmed nothing, so even the right password is refused.
    EXPECT_EQ(Login("gus@example.org", "gus-pass").error, "103");
}

TEST_P(AccountServiceTest, ALinkFollowedAtOnceFromTwoProcessesWorksOnce) {
    ASSERT_EQ(Register("hal@example.org", "hal-pass", "Hal"), "1");
    const std::string key = KeyOf(NewLetter());
    std::string error;
    // A second connection with its own context, service and router plays the other process. The
    // two share the stored data but no service object, so a lock inside one service would not be
    // enough to keep the link single-use.
    std::unique_ptr<Database> other = OpenDatabase(database().Target(), error);
    ASSERT_NE(other, nullptr) << error;
    ServerContext otherContext(*other, config_, log_, clock_);
    AccountService otherService(otherContext);
    Router otherRouter(kCode);
    otherService.Register(otherRouter);
    HttpRequest request;
    request.method = "GET";
    request.path = kConfirm;
    request.query = "key=" + key;
    int first = 0;
    int second = 0;
    std::thread a([&] { first = router_->Handle(request).status; });
    std::thread b([&] { second = otherRouter.Handle(request).status; });
    a.join();
    b.join();
    // Either side may win, so the checks count answers: exactly one 200 and exactly one 410. The
    // second check rules out a loser that fails in some other way, for example with a server
    // error.
    EXPECT_EQ((first == 200) + (second == 200), 1) << first << " " << second;
    EXPECT_EQ((first == 410) + (second == 410), 1) << first << " " << second;
}

TEST_P(AccountServiceTest, PasswordResetChangesThePasswordOnlyWhenItsLinkIsFollowed) {
    ConfirmedAccount("ida@example.org", "old-pass", "Ida");
    const std::size_t lettersBefore = Letters().size();
    const std::string before = Stored();
    // A missing field and an empty one must be answered alike, with 401, before any address is
    // looked up in a way the reply could show.
    for (const Fields& incomplete :
         {Fields{}, Fields{{"password", "new-pass"}}, Fields{{"login", "ida@example.org"}},
          Fields{{"password", ""}, {"login", "ida@example.org"}},
          Fields{{"password", "new-pass"}, {"login", ""}}}) {
        EXPECT_EQ(Code(kReset, incomplete), "401") << FormBody(incomplete);
    }
    // 400 is the normal answer of this request and not a failure. An unknown address gets it too,
    // so the reply does not tell who has an account.
    EXPECT_EQ(Code(kReset, {{"password", "new-pass"}, {"login", "nobody@example.org"}}), "400");
    EXPECT_EQ(Stored(), before) << "no letter for an unknown address";

    EXPECT_EQ(Code(kReset, {{"password", "new-pass"}, {"login", "IDA@example.org"}}), "400");
    // The reply is the same as for the unknown address, so the extra letter is what shows that
    // this request was acted on.
    ASSERT_EQ(Letters().size(), lettersBefore + 1);
    const std::string key = KeyOf(NewLetter());
    // The new password waits with the link. Until the link is followed, anyone could have asked
    // for the reset, so the account must stay as it was.
    EXPECT_EQ(Login("ida@example.org", "old-pass").error, "3")
        << "the old password holds until the link";
    EXPECT_EQ(Login("ida@example.org", "new-pass").error, "103");

    const HttpReply page = Follow(key);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Password changed"), std::string::npos);
    EXPECT_NE(page.body.find("Пароль изменён"), std::string::npos);
    EXPECT_EQ(Login("ida@example.org", "new-pass").error, "3");
    EXPECT_EQ(Login("ida@example.org", "old-pass").error, "103");
}

TEST_P(AccountServiceTest, AnOlderResetLinkCannotUndoANewerOne) {
    ConfirmedAccount("jan@example.org", "first-pass", "Jan");
    ASSERT_EQ(Code(kReset, {{"password", "second-pass"}, {"login", "jan@example.org"}}), "400");
    const std::string older = KeyOf(NewLetter());
    ASSERT_EQ(Code(kReset, {{"password", "third-pass"}, {"login", "jan@example.org"}}), "400");
    const std::string newer = KeyOf(NewLetter());
    // The two links carry different passwords, so they need different keys for the order below to
    // mean anything.
    ASSERT_NE(older, newer);
    ASSERT_EQ(Follow(newer).status, 200);
    // Following the newer link must also end the older one; otherwise it would set the account
    // back to second-pass.
    EXPECT_EQ(Follow(older).status, 410);
    EXPECT_EQ(Login("jan@example.org", "third-pass").error, "3");
}

TEST_P(AccountServiceTest, AResetLinkConfirmsAnAccountWhoseLetterWasLost) {
    ASSERT_EQ(Register("kim@example.org", "lost-pass", "Kim"), "1");
    // Taking the letter marks it as read, so the next NewLetter finds the reset letter alone.
    NewLetter();  // lost
    ASSERT_EQ(Code(kReset, {{"password", "found-pass"}, {"login", "kim@example.org"}}), "400");
    // Following a reset link proves that the person reads mail at the address, which is what
    // confirmation asks for, so the login below works without the first letter.
    ASSERT_EQ(Follow(KeyOf(NewLetter())).status, 200);
    EXPECT_EQ(Login("kim@example.org", "found-pass").error, "3");
}

TEST_P(AccountServiceTest, GuestSignInKeepsAProvenIdentityAndMakesANewOneOtherwise) {
    // With nothing to prove an identity, sign-in makes a new guest.
    const NetDataLogin first = Guest("", "", "");
    ASSERT_EQ(first.error, "2");
    EXPECT_EQ(Column("activation", first.netindex), "0");
    EXPECT_EQ(Column("gametoken_hash", first.netindex), Secrets::TokenHash(first.gametoken));

    const NetDataLogin byAccountToken = Guest(first.netindex, first.regtoken, "");
    EXPECT_EQ(byAccountToken.error, "2");
    EXPECT_EQ(byAccountToken.netindex, first.netindex);
    EXPECT_EQ(byAccountToken.regtoken, first.regtoken);
    EXPECT_NE(byAccountToken.gametoken, first.gametoken) << "a fresh game token every time";

    // The game token proves the player here although the account token is wrong. The server cannot
    // hand back the wrong token and keeps just a hash of the right one, so it issues a new one,
    // which ends the old account token.
    const NetDataLogin byGameToken =
        Guest(first.netindex, "forged-token", byAccountToken.gametoken);
    EXPECT_EQ(byGameToken.netindex, first.netindex);
    EXPECT_EQ(byGameToken.regtoken.size(), 64u) << "a token that proved nothing is not given back";
    EXPECT_NE(byGameToken.regtoken, first.regtoken);
    EXPECT_EQ(Column("regtoken_hash", first.netindex), Secrets::TokenHash(byGameToken.regtoken));

    const std::string before = Column("gametoken_hash", first.netindex);
    struct Case {
        const char* what;
        std::string netindex;
        std::string regtoken;
        std::string gametoken;
    };
    // Both of the guest's first tokens have been replaced by now: the game token by the second
    // sign-in and the account token by the third. The last two cases pair current tokens with a
    // number that is not theirs or cannot be parsed.
    const Case cases[] = {
        {"a stale game token", first.netindex, "", first.gametoken},
        {"a stale account token", first.netindex, first.regtoken, ""},
        {"another player's number", "999999", byGameToken.regtoken, byGameToken.gametoken},
        {"not a number", first.netindex + "x", byGameToken.regtoken, byGameToken.gametoken},
    };
    for (const Case& c : cases) {
        // A failed proof is not refused. It leads to a new guest, so the net index is what shows
        // that the old player was not taken over.
        const NetDataLogin other = Guest(c.netindex, c.regtoken, c.gametoken);
        EXPECT_EQ(other.error, "2") << c.what;
        EXPECT_NE(other.netindex, first.netindex) << c.what;
        EXPECT_EQ(Column("activation", other.netindex), "0") << c.what;
    }
    EXPECT_EQ(Column("gametoken_hash", first.netindex), before)
        << "a failed proof leaves the player alone";
}

TEST_P(AccountServiceTest, AnOldClientVersionIsToldToUpdateAndNothingElse) {
    // Besides versions below 5, the list has text that is not a plain whole number. 6.1 would pass
    // if its leading digit were enough, and the last value is too large for a 64-bit integer, so
    // it must not wrap round to an accepted one.
    for (const char* version : {"4", "0", "", "abc", "6.1", "-7", "99999999999999999999999"}) {
        const NetDataLogin reply = Guest("", "", "", version);
        EXPECT_EQ(reply.error, "1000") << version;
        EXPECT_TRUE(reply.netindex.empty() && reply.regtoken.empty() && reply.gametoken.empty())
            << version;
    }
    EXPECT_EQ(Players(), 0);
    // The minimum itself is accepted. The count above had to come first, since this sign-in makes
    // a player.
    EXPECT_EQ(Guest("", "", "", "5").error, "2");
}

TEST_P(AccountServiceTest, AnAccountSeatedInARunningGameCannotLogInFromAnotherDevice) {
    const std::string netindex = ConfirmedAccount("lou@example.org", "lou-pass", "Lou");
    // This login's token is the one the account now holds, so this device counts as the one in the
    // seat. The test makes seven logins for the account in all, which stays under the ten a minute
    // it is allowed.
    const NetDataLogin device = Login("lou@example.org", "lou-pass");
    ASSERT_EQ(device.error, "3");
    const long long player = *Identity::ParseNetIndex(netindex);
    // The rows are written directly because the router here has no game handlers. A game with
    // status 1 and a seat for the player are enough for login to treat the account as playing.
    const SqlResult game = db().Exec(
        "INSERT INTO games (gamename, variant, seats, maker, status, state, created, step_time) "
        "VALUES ('torva', 1, 2, $1, 1, '{}', 0, 0) RETURNING id",
        {player});
    ASSERT_TRUE(game.ok) << game.error;
    const long long id = game.Int(0, 0).value_or(0);
    ASSERT_TRUE(
        db().Exec("INSERT INTO seats (game_id, seat, netindex) VALUES ($1, 0, $2)", {id, player})
            .ok);

    const std::string before = Stored();
    EXPECT_EQ(Login("lou@example.org", "lou-pass", "other-device").error, "104");
    EXPECT_EQ(Login("lou@example.org", "lou-pass", "").error, "104");
    EXPECT_EQ(Stored(), before);
    // The right device token with a wrong password still gets 103. Were the seat checked first,
    // 104 would tell someone without the password that the account is playing.
    EXPECT_EQ(Login("lou@example.org", "wrong-pass", device.regtoken).error, "103")
        << "the password comes first";

    // The matching token lets the device in, and the login replaces that token. Sending the old
    // one again is therefore refused like any other device.
    const NetDataLogin same = Login("lou@example.org", "lou-pass", device.regtoken);
    EXPECT_EQ(same.error, "3") << "the device holding the seat may log in";
    EXPECT_EQ(Login("lou@example.org", "lou-pass", device.regtoken).error, "104")
        << "its old token is gone";

    // The seat row stays but is marked as left, so login must look at the mark and not just at the
    // row.
    ASSERT_TRUE(db().Exec("UPDATE seats SET left_game = 1 WHERE game_id = $1", {id}).ok);
    EXPECT_EQ(Login("lou@example.org", "lou-pass", "other-device").error, "3")
        << "a seat left holds nobody";
}

TEST_P(AccountServiceTest, PlayerDataAnswersTheServersRecordNeverTheSendersValues) {
    const TestPlayer friendly = AddTestPlayer(db(), "Friend", 2, "friend@example.org");
    const TestPlayer me = AddTestPlayer(db(), "Mia", 2, "mia@example.org");
    Player sent;
    sent.netdatalogin.netindex = me.netindexText;
    sent.netdatalogin.gametoken = me.gametoken;
    // The game token alone proves the sender; this wrong account token must neither spoil the
    // proof nor come back in the reply.
    sent.netdatalogin.regtoken = "not-my-token";
    sent.dataplayer.playername = "Impostor";
    sent.netparameters.activation = 2;
    sent.netparameters.verify = 1;
    sent.netparameters.turnir = 3;
    // The friend is a real player, so the empty lists in the reply cannot be explained by an
    // unknown number.
    sent.netparameters.friendslistindex = {static_cast<int>(friendly.netindex)};
    sent.netparameters.likerslistindex = {static_cast<int>(friendly.netindex), 77};
    sent.datatopscore.datalist.push_back(torva::Data{});
    sent.datatopscore.datalist.back().exp = 5000;
    sent.datatopscore.datalist.back().elo = 2500;

    const std::string before = Stored();
    // What was sent differs from the stored record in name, flags, lists and scores, so an echoed
    // value would show in the checks below.
    const auto reply = FetchPlayer(sent);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->dataplayer.playername, "Mia");
    EXPECT_EQ(reply->netdatalogin.netindex, me.netindexText);
    EXPECT_TRUE(reply->netdatalogin.regtoken.empty());
    EXPECT_TRUE(reply->netdatalogin.gametoken.empty());
    EXPECT_EQ(reply->netparameters.verify, 0);
    EXPECT_EQ(reply->netparameters.turnir, 0);
    EXPECT_TRUE(reply->netparameters.friendslistindex.empty());
    EXPECT_TRUE(reply->netparameters.likerslistindex.empty());
    EXPECT_TRUE(reply->datatopscore.datalist.empty());
    EXPECT_EQ(Stored(), before) << "a named account is not renamed";
}

TEST_P(AccountServiceTest, PlayerDataRefusesUnprovenOrUnreadableSenders) {
    const TestPlayer me = AddTestPlayer(db(), "", 0);
    Player wrong;
    wrong.netdatalogin.netindex = me.netindexText;
    wrong.netdatalogin.gametoken = std::string(64, '0');
    // The reverse of the first sender: a game token that is valid, with a net index that is not a
    // number. A token without its player proves nothing.
    Player other = wrong;
    other.netdatalogin.netindex = "none";
    other.netdatalogin.gametoken = me.gametoken;
    std::string deep;
    // Forty nested objects, closed by as many braces, make valid JSON. The refusal is therefore
    // for the depth and not for the syntax.
    for (int i = 0; i < 40; ++i) deep += "{\"a\":";
    deep += "1" + std::string(40, '}');
    const std::string before = Stored();
    struct Case {
        const char* what;
        std::string data;
        const char* code;
    };
    // 1002 means the data was read but did not prove the sender; 1003 means it could not be taken
    // as a player at all. The last case is well formed too and fails for its size, a name of 200
    // KB.
    const Case cases[] = {
        {"a wrong token", json::Write(wrong), "1002"},
        {"no net index", json::Write(other), "1002"},
        {"no tokens", json::Write(Player{}), "1002"},
        {"not JSON", "{\"netdatalogin\":", "1003"},
        {"a field of the wrong type", "{\"netdatalogin\":{\"netindex\":5}}", "1003"},
        {"too deep", deep, "1003"},
        {"too big", "{\"dataplayer\":{\"playername\":\"" + std::string(200 * 1024, 'a') + "\"}}",
         "1003"},
    };
    for (const Case& c : cases) {
        const HttpReply reply =
            Post(kData, {{"scorename", "torva"}, {"lang", "0"}, {"data", c.data}});
        EXPECT_EQ(reply.body, c.code) << c.what;
        EXPECT_EQ(Stored(), before) << c.what;
    }
    EXPECT_EQ(Post(kData, {{"scorename", "torva"}, {"lang", "0"}}).body, "1003") << "no data field";
}

TEST_P(AccountServiceTest, AGuestTakesTheFirstNameItsDeviceSends) {
    struct Case {
        const char* sent;
        const char* kept;
    };
    // Cleaning keeps letters and digits and cuts at 15 characters. The second name gives four
    // Cyrillic letters, ONeil, DROP and then TA, which makes 15. The cut counts characters, not
    // bytes: in UTF-8 the result takes 19.
    const Case cases[] = {
        {"Pixel-7 Pro", "Pixel7Pro"},
        {"Иван O'Neil; DROP TABLE players;--", "ИванONeilDROPTA"},
        {"", ""},  // "Guest" and the net index
        {"!!!", ""},
    };
    for (const Case& c : cases) {
        const NetDataLogin guest = Guest("", "", "");
        Player sent = Holding(guest);
        sent.dataplayer.playername = c.sent;
        const auto reply = FetchPlayer(sent);
        ASSERT_TRUE(reply.has_value()) << c.sent;
        // When cleaning leaves nothing, the name is Guest followed by the net index, and it counts
        // as given: the later name does not replace it.
        const std::string expected = *c.kept ? std::string(c.kept) : "Guest" + guest.netindex;
        EXPECT_EQ(reply->dataplayer.playername, expected) << c.sent;
        sent.dataplayer.playername = "SomethingElse";
        EXPECT_EQ(FetchPlayer(sent)->dataplayer.playername, expected) << "named once: " << c.sent;
    }
}

TEST_P(AccountServiceTest, NamesAndAddressesWithQuotesSqlAndCyrillicAreStoredAsText) {
    // The plus sign tests the form encoding, where a bare plus would be read as a space; the quote
    // tests the SQL parameters.
    const std::string address = "o'hara+x@example.org";
    const std::string netindex =
        ConfirmedAccount(address, "pass'; DROP TABLE players; --", "Пётр'); DROP--");
    ASSERT_FALSE(netindex.empty());
    EXPECT_EQ(Column("email", netindex), address);
    // The quote, brackets, semicolon, space and dashes go as well, which leaves three Cyrillic
    // letters and DROP.
    EXPECT_EQ(Column("name", netindex), "ПтрDROP") << "ё is not among the kept letters";
    const NetDataLogin login = Login(address, "pass'; DROP TABLE players; --");
    ASSERT_EQ(login.error, "3");
    const auto player = FetchPlayer(Holding(login));
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(player->dataplayer.playername, "ПтрDROP");
    EXPECT_EQ(Players(), 1);
}

TEST_P(AccountServiceTest, TheEleventhAttemptInAMinuteIsRefusedUntilTheMinuteEnds) {
    ConfirmedAccount("ned@example.org", "ned-pass", "Ned");
    // Odd turns use the right password and even turns a wrong one, so five logins succeed and five
    // fail. Both kinds count, which makes ten.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Login("ned@example.org", i % 2 ? "ned-pass" : "bad-pass").error,
                  i % 2 ? "3" : "103");
    const std::string before = Stored();
    // The password is right, so the limit alone explains the refusal.
    EXPECT_EQ(
        Post(kLogin, {{"login", "ned@example.org"}, {"password", "ned-pass"}, {"regtoken", ""}})
            .body,
        "1003");
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(
        Code(kLogin, {{"login", "ned@example.org"}, {"password", "ned-pass"}, {"regtoken", ""}},
             "192.0.2.99"),
        "1003")
        << "the account's own count is spent too";
    EXPECT_EQ(Register("new@example.org", "new-pass", "New"), "1") << "registration counts apart";
    // The window opened with the first login, so 60 seconds later it is over and counting starts
    // afresh.
    clock_.Advance(60);
    EXPECT_EQ(Login("ned@example.org", "ned-pass").error, "3");
}

TEST_P(AccountServiceTest, RegistrationAndResetAreLimitedPerAddressAndPerAccount) {
    // Lowered from the default, which lets far more through from one address. Each registration
    // below uses a new account, so the address count is the one that fills up.
    config_.rateLimitPerAddress = 10;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(Register("r" + std::to_string(i) + "@example.org", "pass-word", "R"), "1");
    }
    const std::string before = Stored();
    EXPECT_EQ(Register("r10@example.org", "pass-word", "R"), "1003");
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Register("r10@example.org", "pass-word", "R", "192.0.2.2"), "1")
        << "another address counts apart";

    // Now the reverse: one account from ten different addresses, so no address comes near its
    // limit and only the account's count grows.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(Code(kReset, {{"password", "new-word"}, {"login", "r1@example.org"}},
                       "198.51.100." + std::to_string(i)),
                  "400");
    }
    const std::string afterResets = Stored();
    EXPECT_EQ(
        Code(kReset, {{"password", "new-word"}, {"login", "r1@example.org"}}, "198.51.100.200"),
        "1003")
        << "one account's count is shared by every address";
    EXPECT_EQ(Stored(), afterResets);
}

// Many players share an address behind a proxy or a carrier's gateway: by default one address
// signs in many accounts a minute, while one account gets its few attempts whatever the address.
TEST_P(AccountServiceTest, OneAddressServesManyAccountsButOneAccountFewAttempts) {
    // None of these accounts exist, so 103 is the handler's own refusal. It shows that the attempt
    // got past the limits, which would have answered 1003.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(Code(kLogin, {{"login", "p" + std::to_string(i) + "@example.org"},
                                {"password", "some-pass"},
                                {"regtoken", ""}}),
                  "103")
            << i;
    }
    // Ten attempts spend the account's count although each comes from an address of its own.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(
            Login("one@example.org", "some-pass", "", "198.51.100." + std::to_string(i)).error,
            "103");
    }
    EXPECT_EQ(Post(kLogin, {{"login", "one@example.org"}, {"password", "some-pass"}}).status, 429);
}

// A refused attempt answers the bare refusal with status 429, so a client can tell it from other
// refusals; the log says which limit was hit, from where and for which account, by its hash only.
TEST_P(AccountServiceTest, AnAttemptOverALimitAnswers429AndTheLogNamesWhoWasLimited) {
    // The two limits differ, so the tests below reach each at a known attempt: the third for an
    // account, the fourth for an address.
    config_.rateLimitPerAddress = 3;
    config_.rateLimitPerMinute = 2;
    struct Case {
        std::string action;
        std::string path;
        Fields (*form)(const std::string& login);
    };
    const Case cases[] = {
        {"login", kLogin,
         [](const std::string& login) {
             return Fields{{"login", login}, {"password", "some-pass"}, {"regtoken", ""}};
         }},
        {"register", kRegister,
         [](const std::string& login) {
             return Fields{{"login", login}, {"password", "some-pass"}, {"playername", "Val"}};
         }},
        {"reset", kReset,
         [](const std::string& login) {
             return Fields{{"password", "new-pass"}, {"login", login}};
         }},
    };
    int peers = 0;
    const auto newPeer = [&] { return "203.0.113." + std::to_string(++peers); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string account = c.action + "@example.org";
        // Status 200 just means that the limits let the attempt through; the body may still hold a
        // refusal, as for a login to an account that does not exist.
        for (int i = 0; i < 2; ++i) ASSERT_EQ(Post(c.path, c.form(account), newPeer()).status, 200);
        // A fresh address has no attempts against it, so the third try can be stopped by the
        // account's count alone, which is what the log line must say.
        const std::string from = newPeer();
        const HttpReply limited = Post(c.path, c.form(account), from);
        EXPECT_EQ(limited.status, 429);
        EXPECT_EQ(limited.body, "1003");
        // The log holds the first 12 characters of the address's hash, enough to follow one
        // account through the lines without naming it.
        EXPECT_TRUE(log_.Contains("rate limit reached: " + c.action + " per account, from " + from +
                                  ", account " + Secrets::TokenHash(account).substr(0, 12)));

        const std::string shared = newPeer();
        for (int i = 0; i < 3; ++i) {
            const std::string other = c.action + std::to_string(i) + "@example.org";
            ASSERT_EQ(Post(c.path, c.form(other), shared).status, 200);
        }
        // An account not used before, so this time the address's count is the one that is full.
        const std::string last = "last-" + c.action + "@example.org";
        const HttpReply crowded = Post(c.path, c.form(last), shared);
        EXPECT_EQ(crowded.status, 429);
        EXPECT_EQ(crowded.body, "1003");
        EXPECT_TRUE(log_.Contains("rate limit reached: " + c.action + " per address, from " +
                                  shared + ", account " + Secrets::TokenHash(last).substr(0, 12)));
    }
    for (const std::string& line : log_.Lines())
        EXPECT_EQ(line.find("@example.org"), std::string::npos) << line;
}

TEST_P(AccountServiceTest, NoLetterOrLogLineHoldsATokenOrPassword) {
    const std::string netindex = ConfirmedAccount("oz@example.org", "oz-password-1", "Oz");
    const NetDataLogin login = Login("oz@example.org", "oz-password-1");
    const NetDataLogin guest = Guest(login.netindex, login.regtoken, "");
    ASSERT_EQ(Code(kReset, {{"password", "oz-password-2"}, {"login", "oz@example.org"}}), "400");
    const std::string resetKey = KeyOf(NewLetter());
    ASSERT_EQ(Follow(resetKey).status, 200);
    // The link key is missing from this list because a letter has to carry it. The list for the
    // log, further down, adds the key and the address.
    const std::vector<std::string> secrets = {"oz-password-1", "oz-password-2", login.regtoken,
                                              guest.gametoken, kCode};
    for (const std::string& letter : Letters()) {
        for (const std::string& secret : secrets)
            EXPECT_EQ(letter.find(secret), std::string::npos) << secret;
    }
    std::vector<std::string> forLog = secrets;
    forLog.push_back(resetKey);
    forLog.push_back("oz@example.org");
    // Without any lines the loop below would pass without checking anything.
    ASSERT_FALSE(log_.Lines().empty());
    for (const std::string& line : log_.Lines()) {
        for (const std::string& secret : forLog)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // These two lines show that the letter and the confirmation were logged, so the secrets are
    // absent from lines that really deal with them.
    EXPECT_TRUE(log_.Contains("letter written to "));
    EXPECT_TRUE(log_.Contains("account confirmed: netindex " + netindex));
}

TEST_P(AccountServiceTest, LetterFilesAreReadableByTheServerAlone) {
    ASSERT_EQ(Register("pat@example.org", "pat-pass", "Pat"), "1");
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / "outbox")) {
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        // st_mode also holds the file type, so it is masked down to the permission bits. 0600 lets
        // the owner read and write and gives others nothing.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
        EXPECT_EQ(entry.path().extension(), ".eml");
    }
}

TEST_P(AccountServiceTest, ALetterThatCannotBeWrittenLeavesTheAddressFree) {
    // A plain file where the folder should be makes writing fail for any user, root included,
    // which removing permissions would not.
    std::ofstream(folder_.path() / "blocked") << "a file, not a folder";
    config_.outbox = "blocked";
    EXPECT_EQ(Register("quin@example.org", "quin-pass", "Quin"), "103");
    // The failed letter must leave no player row behind, or the address would count as taken and
    // the second registration below would be refused.
    EXPECT_EQ(Players(), 0);
    config_.outbox = "outbox";
    EXPECT_EQ(Register("quin@example.org", "quin-pass", "Quin"), "1");
}

TEST_P(AccountServiceTest, RateLimitCountsAreSharedByRacingProcesses) {
    std::string error;
    std::unique_ptr<Database> other = OpenDatabase(database().Target(), error);
    ASSERT_NE(other, nullptr) << error;
    std::atomic<int> allowed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            // The threads alternate between two connections to one database, so the count has to
            // hold between sessions and not just within one.
            Database& session = i % 2 ? *other : db();
            for (int k = 0; k < 5; ++k) {
                if (RateLimiter::Allow(session, "race", 7, 60, 1000)) ++allowed;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Eight threads make 40 attempts against a limit of 7. A count that was read and then written
    // in separate steps could let more through.
    EXPECT_EQ(allowed.load(), 7);
    // The window opened at 1000 and lasts 60 seconds, so 1059 still falls inside it and 1060
    // starts the next.
    EXPECT_FALSE(RateLimiter::Allow(db(), "race", 7, 60, 1059));
    EXPECT_TRUE(RateLimiter::Allow(db(), "race", 7, 60, 1060)) << "a new window";
    EXPECT_TRUE(RateLimiter::Allow(db(), "other", 7, 60, 1060)) << "buckets count apart";
    // Both windows opened at 1060 and would run to 1119, yet pruning with 1061 removes them. The
    // argument is thus a cut-off for when a window began, not the current time.
    EXPECT_TRUE(RateLimiter::Prune(db(), 1061));
    EXPECT_EQ(db().Exec("SELECT COUNT(*) FROM rate_limits").Int(0, 0), 0);
}

// The tests above are parameterised and run only once they are instantiated, here for the storage
// back ends.
TORVA_ON_EVERY_BACKEND(AccountServiceTest);

}  // namespace
}  // namespace torva::server

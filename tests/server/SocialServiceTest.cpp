// Likes, friend requests and complaints through the router on both back ends: what they store,
// what the player records then show, and every refusal leaving the tables as they were.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/NetRecords.h"
#include "engine/Json.h"
#include "server/services/ComplaintList.h"
#include "server/services/ReplyCodes.h"
#include "server/services/SocialService.h"
#include "server/storage/PlayerRecords.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/server/support/TestPlayers.h"

namespace torva::server {
namespace {

// Posts requests from four stored players to a fresh router and reads the outcome back from the
// database, as row counts, loaded player records or the printed complaint list. SetUp decides who
// has met whom by seating three players in one game and the fourth in another, and most refusals
// rest on that. Accepted posts are checked by ExpectDone, while refused ones compare the whole
// body with a reply code. The last test needs no database and checks the character filter of the
// list alone.
const std::string kLike = "/multiv4/multilogin/accountlike.php";
const std::string kFriend = "/multiv4/multilogin/accountaddfriend.php";
const std::string kClaim = "/multiv4/multilogin/accountsendclaim.php";

// The token with its first character changed.
std::string Altered(std::string token) {
    // The first character becomes '1' if it was '0' and '0' otherwise, so the result differs from
    // every input and keeps its length: "0ab" gives "1ab", "7ab" gives "0ab". The token must not
    // be empty.
    token[0] = token[0] == '0' ? '1' : '0';
    return token;
}

class SocialServiceTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop too
        // before it uses the database.
        if (IsSkipped()) return;
        // The order matters: the service is built from the harness's context and then puts its
        // routes on the harness's router.
        harness_ = std::make_unique<HandlerHarness>(db());
        service_ = std::make_unique<SocialService>(harness_->ctx());
        service_->Register(harness_->router());
        anna = AddTestPlayer(db(), "Anna", 2, "anna@example.org");
        boris = AddTestPlayer(db(), "Boris", 2, "boris@example.org");
        guest = AddTestPlayer(db(), "Guest", 1);
        stranger = AddTestPlayer(db(), "Stranger", 2, "stranger@example.org");
        // Anna, Boris and the guest shared a table; the stranger played elsewhere.
        sharedGame = AddTestGame(db(), 0, 2, "{}", {anna.netindex, boris.netindex, guest.netindex});
        // The stranger has a game too, so a refusal for never having met comes from sharing none,
        // not from having no games at all.
        AddTestGame(db(), 0, 2, "{}", {stranger.netindex, 0});
    }

    // The sender's own valid token goes along each time, so a refusal here is about the target.
    // `to` is text so that malformed numbers can be sent; tests of bad tokens post their own
    // fields.
    HttpReply Send(const std::string& path, const TestPlayer& from, const std::string& to) {
        return harness_->Post(
            path,
            {{"tonetindex", to}, {"netindex", from.netindexText}, {"gametoken", from.gametoken}});
    }

    // An ASSERT that fails here leaves only this helper, and the calling test goes on.
    static void ExpectDone(const HttpReply& reply) {
        ASSERT_EQ(reply.status, 200);
        const auto record = json::Read<DataConnect>(reply.body);
        ASSERT_TRUE(record.has_value()) << reply.body;
        EXPECT_EQ(record->error, "0");
    }

    // A table name cannot be bound as a parameter, so it is joined into the text: pass literals
    // only. A missing count gives -1, which no expected count matches, not even 0.
    long long Rows(const std::string& table) {
        return db().Exec("SELECT COUNT(*) FROM " + table).Int(0, 0).value_or(-1);
    }

    // Loads the record anew at each call, so it shows what the last post stored. A missing record
    // fails the test but still returns empty parameters, since ASSERT cannot be used in a function
    // that returns a value.
    NetParameters Social(const TestPlayer& player) {
        const auto record = PlayerRecords::Load(db(), player.netindex);
        EXPECT_TRUE(record.has_value());
        return record ? record->netparameters : NetParameters{};
    }

    // Declared before the service, so it is destroyed after the service that was built from it.
    std::unique_ptr<HandlerHarness> harness_;
    std::unique_ptr<SocialService> service_;
    TestPlayer anna, boris, guest, stranger;
    long long sharedGame = 0;
};

TEST_P(SocialServiceTest, LikeFillsTheLikersOfThePlayerLikedOnce) {
    ExpectDone(Send(kLike, anna, boris.netindexText));
    ExpectDone(Send(kLike, anna, boris.netindexText));  // a repeat changes nothing
    EXPECT_EQ(Social(boris).likerslistindex, std::vector<int>{static_cast<int>(anna.netindex)});
    EXPECT_TRUE(Social(anna).likerslistindex.empty());
    EXPECT_EQ(Rows("likes"), 1);
}

TEST_P(SocialServiceTest, FriendsOnlyOnceBothHaveAsked) {
    ExpectDone(Send(kFriend, anna, boris.netindexText));
    ExpectDone(Send(kFriend, anna, boris.netindexText));
    EXPECT_EQ(Rows("friend_requests"), 1);
    EXPECT_TRUE(Social(anna).friendslistindex.empty());
    EXPECT_TRUE(Social(boris).friendslistindex.empty());

    // Two requests from one side left one row and no friends; only this one in the other direction
    // puts each player in the other's list.
    ExpectDone(Send(kFriend, boris, anna.netindexText));
    EXPECT_EQ(Social(anna).friendslistindex, std::vector<int>{static_cast<int>(boris.netindex)});
    EXPECT_EQ(Social(boris).friendslistindex, std::vector<int>{static_cast<int>(anna.netindex)});
}

// Every refusal, for likes and friend requests alike, and nothing stored.
TEST_P(SocialServiceTest, RefusedLikesAndRequestsStoreNothing) {
    struct Case {
        const char* what;
        FormFields fields;
        const char* code;
    };
    const std::string annaId = anna.netindexText;
    // The first eight cases carry the sender's valid token, so the target or the sender's standing
    // is refused. The last four aim at Boris, whom Anna has met, so only the credentials can be
    // the reason.
    const std::vector<Case> cases = {
        {"to a guest",
         {{"tonetindex", guest.netindexText}, {"netindex", annaId}, {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"from a guest",
         {{"tonetindex", annaId}, {"netindex", guest.netindexText}, {"gametoken", guest.gametoken}},
         codes::kRefused},
        {"never met",
         {{"tonetindex", stranger.netindexText},
          {"netindex", annaId},
          {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"self",
         {{"tonetindex", annaId}, {"netindex", annaId}, {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"no such player",
         {{"tonetindex", "987654321"}, {"netindex", annaId}, {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"target not digits",
         {{"tonetindex", "abc"}, {"netindex", annaId}, {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"target SQL",
         {{"tonetindex", "1 OR 1=1"}, {"netindex", annaId}, {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"target empty",
         {{"tonetindex", ""}, {"netindex", annaId}, {"gametoken", anna.gametoken}},
         codes::kRefused},
        {"no game token",
         {{"tonetindex", boris.netindexText}, {"netindex", annaId}},
         codes::kNotAllowed},
        {"wrong game token",
         {{"tonetindex", boris.netindexText}, {"netindex", annaId}, {"gametoken", boris.gametoken}},
         codes::kNotAllowed},
        {"account token instead",
         {{"tonetindex", boris.netindexText}, {"netindex", annaId}, {"gametoken", anna.regtoken}},
         codes::kNotAllowed},
        {"sender not digits",
         {{"tonetindex", boris.netindexText}, {"netindex", "abc"}, {"gametoken", anna.gametoken}},
         codes::kNotAllowed},
    };
    for (const std::string& path : {kLike, kFriend}) {
        for (const Case& item : cases) {
            const HttpReply reply = harness_->Post(path, item.fields);
            EXPECT_EQ(reply.body, item.code) << path << ": " << item.what;
        }
    }
    // Counted once after both loops: a single wrongly stored row from any of the posts would show
    // here.
    EXPECT_EQ(Rows("likes"), 0);
    EXPECT_EQ(Rows("friend_requests"), 0);
}

TEST_P(SocialServiceTest, ComplaintKeepsTheLatestSharedGameAndIsListedNewestFirst) {
    // Anna and Boris now share two games, so the stored game id shows which was chosen. The guest
    // and Anna still share only the first.
    const long long later = AddTestGame(db(), 1, 1, "{}", {boris.netindex, anna.netindex});
    // Advance is relative, so taking off the current time first sets the clock to an exact second.
    harness_->clock().Advance(-harness_->clock().Now() + 1767323045);  // 2026-01-02 03:04:05 UTC
    ExpectDone(Send(kClaim, anna, boris.netindexText));
    harness_->clock().Advance(60);
    // Guests may complain and be complained about.
    ExpectDone(Send(kClaim, guest, anna.netindexText));
    ExpectDone(Send(kClaim, guest, anna.netindexText));  // once per game and pair

    const SqlResult stored = db().Exec(
        "SELECT game_id, created FROM complaints WHERE from_netindex = $1", {anna.netindex});
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.Int(0, 0), later);
    EXPECT_EQ(stored.Int(0, 1), 1767323045);
    EXPECT_EQ(Rows("complaints"), 2);

    // The guest's complaint came 60 seconds later, at 03:05:05, and so stands above Anna's.
    const std::string expected = "2026-01-02 03:05:05  game " + std::to_string(sharedGame) +
                                 "  from " + guest.netindexText + " (Guest)  about " +
                                 anna.netindexText + " (Anna)\n" + "2026-01-02 03:04:05  game " +
                                 std::to_string(later) + "  from " + anna.netindexText +
                                 " (Anna)  about " + boris.netindexText + " (Boris)\n";
    EXPECT_EQ(ComplaintList::ComplaintsText(db()), expected);
}

TEST_P(SocialServiceTest, RefusedComplaintsStoreNothing) {
    EXPECT_EQ(Send(kClaim, anna, stranger.netindexText).body, codes::kRefused);
    EXPECT_EQ(Send(kClaim, anna, anna.netindexText).body, codes::kRefused);
    EXPECT_EQ(Send(kClaim, anna, "abc").body, codes::kRefused);
    EXPECT_EQ(
        harness_
            ->Post(kClaim, {{"tonetindex", boris.netindexText}, {"netindex", anna.netindexText}})
            .body,
        codes::kNotAllowed);
    // Same length and one character different, so a check of the token's presence or form alone
    // would not pass this.
    EXPECT_EQ(harness_
                  ->Post(kClaim, {{"tonetindex", boris.netindexText},
                                  {"netindex", anna.netindexText},
                                  {"gametoken", Altered(anna.gametoken)}})
                  .body,
              codes::kNotAllowed);
    EXPECT_EQ(Rows("complaints"), 0);
    EXPECT_EQ(ComplaintList::ComplaintsText(db()), "");
}

TEST_P(SocialServiceTest, ComplaintListCannotBeForgedByANameWithControls) {
    // Written straight into the table: a newline that would start a false entry, an escape
    // sequence that clears a terminal, and a control character encoded in two bytes.
    db().Exec("UPDATE players SET name = $1 WHERE netindex = $2",
              {std::string("Eve\n2000-01-01 00:00:00  game 1\x1b[2J\xc2\x9b"), boris.netindex});
    ExpectDone(Send(kClaim, anna, boris.netindexText));
    const std::string text = ComplaintList::ComplaintsText(db());
    // The one newline left is the entry's own end.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_NE(text.find("(Eve?2000-01-01 00:00:00  game 1?[2J?)"), std::string::npos) << text;
}

TORVA_ON_EVERY_BACKEND(SocialServiceTest);

TEST(TerminalSafeTest, ReplacesControlsAndBrokenBytesOnly) {
    struct Case {
        std::string in;
        std::string out;
    };
    // A valid control character becomes one '?' even when it takes two bytes, but broken UTF-8
    // gives one '?' per byte: the cut-off "\xe2\x82" gives two.
    const std::vector<Case> cases = {
        {"Анна Smith 42", "Анна Smith 42"},
        {"a\nb\rc\td", "a?b?c?d"},
        {"\x7f\x1b[31m", "??[31m"},
        {"x\xc2\x85y\xc2\xa0z", "x?y\xc2\xa0z"},  // NEL is a control, a no-break space is not
        {"\xff\xc3", "??"},
        {"\xe2\x82", "??"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(ComplaintList::TerminalSafe(item.in), item.out) << item.in;
}

}  // namespace
}  // namespace torva::server

// Tests of the online transport against loopback servers written here and the real game server:
// addresses and time stamps, the status codes, the shared failure counter and re-sending,
// cancelling, the sign-out outside the tasks, avatars, and what the log never holds.
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "core/NetRecords.h"
#include "engine/DateTime.h"
#include "engine/Log.h"
#include "online/NetTransport.h"
#include "online/WebRequestHelper.h"
#include "tests/server/support/LiveServer.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/support/LoopbackServer.h"

namespace torva::test {
namespace {

using Mode = LoopbackServer::Mode;
using Reply = LoopbackServer::Reply;

// The code travels in every form and the password in some. Both are then searched for in the log,
// so they have to be texts that no log line would contain by chance.
constexpr const char* kCode = "0123456789abcdef0123456789abcdef01234";
constexpr const char* kPassword = "pa55-word-of-anna";

std::vector<std::string> Repeat(const std::string& code, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), code);
}

// Each test calls Use to build the transport on a chosen server, starts requests, and lets Run or
// Settle push them forward. Nothing moves between those calls. The codes reported through
// Statuses() gather in statuses_ in order of arrival. The transport is declared after the clock,
// log, scheduler and HTTP client it is given, so it is destroyed before them.
class NetTransportTest : public ::testing::Test {
protected:
    NetTransportTest() {
        // A clock that stands still makes the time stamps predictable, and shows whether two
        // requests at the same moment still differ.
        clock_.SetFixed(datetime::Parse("2026/03/14 12:00:00"));
        HttpClientSettings settings;
        // The timeouts are far shorter than the bound in Run, so a server that stays silent ends
        // as a failed request and not as a test that ran out of rounds.
        settings.connectTimeoutMs = 2000;
        settings.totalTimeoutMs = 2000;
        http_ = std::make_unique<HttpClient>(settings);
    }

    void Use(const std::string& host, const std::string& caFile = {}) {
        OnlineSettings settings;
        settings.host = host;
        settings.secret_code = kCode;
        if (!caFile.empty()) {
            HttpClientSettings tls;
            tls.caFile = caFile;
            // The transport was built on the old HTTP client, so it goes first, before that client
            // is replaced by one that knows the certificate file. The new client has the default
            // timeouts, not the two seconds set in the constructor.
            net_.reset();
            http_ = std::make_unique<HttpClient>(tls);
        }
        net_ = std::make_unique<NetTransport>(*http_, settings, log_, &scheduler_, &clock_);
    }
    // Connections to this port are refused at once, so the failures come without waiting for a
    // timeout.
    void UseRefusing() {
        Use("http://127.0.0.1:" + std::to_string(LoopbackServer::RefusingPort()));
    }

    // Frames until `done` holds, within a generous bound.
    template <class Condition>
    bool Run(Condition done) {
        // Each round moves the HTTP client and the scheduler by the same 25 ms, which makes 800
        // rounds 20 seconds of engine time. The condition is tested before the first round, so one
        // that already holds costs nothing.
        for (int i = 0; i < 800 && !done(); ++i) {
            http_->Advance(25);
            scheduler_.Tick(0.025f);
        }
        return done();
    }
    // Both counts are needed. A cancelled task leaves the first one at once, while the HTTP client
    // may still have something to finish.
    bool Settle() {
        return Run([&] { return net_->PendingTasks() == 0 && http_->Pending() == 0; });
    }

    std::function<void(const std::string&)> Statuses() {
        return [this](const std::string& code) { statuses_.push_back(code); };
    }
    // The password is there to be looked for in the log afterwards.
    FormFields FormWithPassword() const {
        FormFields form = net_->Form();
        form.emplace_back("password", kPassword);
        return form;
    }
    // A poll: reply not wanted, not re-sent.
    void Poll() {
        // There is no response callback, so the status codes are all that a poll leaves behind,
        // apart from the failure counter.
        net_->StartNetActionRequestData<DataConnect>(net_->urlgametable, net_->Form(), nullptr,
                                                     Statuses(), false, false);
    }
    void ExpectLogKeepsSecrets() const {
        for (const std::string& line : log_.Lines()) {
            EXPECT_EQ(line.find(kCode), std::string::npos) << line;
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        }
    }

    Clock clock_;
    Log log_;
    Scheduler scheduler_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<NetTransport> net_;
    std::vector<std::string> statuses_;
};

TEST(WebRequestHelper, TheStampCountsTenthsOfMicrosecondsSinceYearOneInLocalTime) {
    using namespace std::chrono;
    const auto noon = datetime::Parse("2026/01/31 12:00:00");
    ASSERT_TRUE(noon.has_value());
    // The difference of two calendar days gives 739646 whole days up to 31 January 2026.
    const std::int64_t days = (sys_days{2026y / 1 / 31} - sys_days{1y / 1 / 1}).count();
    // Seconds times ten million gives tenths of microseconds: 739646 days and 12 hours are
    // 63905457600 seconds, so the stamp is 639054576000000000, well within 64 bits.
    const std::int64_t expected = (days * 86400 + 12 * 3600) * 10000000;
    EXPECT_EQ(WebRequestHelper::Timestamp(*noon), expected);
    // One microsecond is ten units, so 1234567 of them add 12345670.
    EXPECT_EQ(WebRequestHelper::Timestamp(*noon + microseconds(1234567)), expected + 12345670);
    const HttpRequest post =
        WebRequestHelper::PostWithTimestamp("https://h/p.php", {{"a", "1"}}, 77);
    EXPECT_TRUE(post.post);
    EXPECT_EQ(post.url, "https://h/p.php?timestamp=77");
    EXPECT_EQ(post.body, "a=1");
    const HttpRequest get = WebRequestHelper::TextureWithTimestamp("https://h/av1.png?0", 78);
    EXPECT_FALSE(get.post);
    // The stamp is added with a question mark of its own even where the address already has one.
    // Avatar addresses reach the server in this form.
    EXPECT_EQ(get.url, "https://h/av1.png?0?timestamp=78");
}

TEST_F(NetTransportTest, RequestsCarryTheFormAndAFreshTimeStampOnTheHostsPath) {
    LoopbackServer server(Mode::Reply, {{200, R"({"error":"1","dataconnect":"x","index":7})"}});
    ASSERT_TRUE(server.ok());
    Use(server.Url());
    std::vector<int> indexes;
    // Two requests with callbacks and one shot without make three in all. Only the first two
    // report a status, which is why two codes and two indexes are expected against three targets.
    for (int i = 0; i < 2; ++i) {
        net_->StartNetActionRequestData<DataConnect>(
            net_->urlgamelist, FormWithPassword(),
            [&](std::optional<DataConnect> reply) { indexes.push_back(reply ? reply->index : -1); },
            Statuses(), true, false);
    }
    net_->WebRequestPostDataShot(net_->urlsendchat, net_->Form());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(statuses_, Repeat("1101", 2));
    EXPECT_EQ(indexes, (std::vector<int>{7, 7}));
    const auto targets = server.Targets();
    ASSERT_EQ(targets.size(), 3u);
    // The first group takes the script name and the second the stamp. Anything else in the
    // address, such as a form field, would break the match.
    const std::regex stamped(
        R"(^/multiv4/multigame/(gamelist|gamemessage)\.php\?timestamp=(\d+)$)");
    std::vector<long long> stamps;
    for (const std::string& target : targets) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(target, match, stamped)) << target;
        stamps.push_back(std::stoll(match[2].str()));
    }
    // The clock stands still here, yet every request carries its own number.
    std::sort(stamps.begin(), stamps.end());
    // Equal stamps stand side by side only after sorting. Sorting also puts the smallest in front,
    // so the next check covers all three.
    EXPECT_EQ(std::adjacent_find(stamps.begin(), stamps.end()), stamps.end());
    EXPECT_GE(stamps.front(), WebRequestHelper::Timestamp(clock_.Now()));
    for (const std::string& request : server.Requests()) {
        // The blank line ends the HTTP headers, so this finds the code as the first field of the
        // body.
        EXPECT_NE(request.find(std::string("\r\n\r\nsecret_code=") + kCode), std::string::npos);
    }
    ExpectLogKeepsSecrets();
}

// One reply of the server and everything that must follow from it. Starting at 3, the counter
// tells three outcomes apart: 3 means that the reply left it alone, 0 that it counted as a
// success, and 4 that it counted as a transport failure.
struct ReplyCase {
    const char* name;
    Reply reply;
    std::vector<std::string> statuses;
    bool responded;            // `response` was called
    std::optional<int> index;  // the record it got, none for no record
    int counterAfter;          // from 3 before
};

class NetTransportReplies : public NetTransportTest,
                            public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(NetTransportReplies, GiveTheirStatusCodesAndRecord) {
    const ReplyCase& c = GetParam();
    LoopbackServer server(Mode::Reply, {c.reply});
    ASSERT_TRUE(server.ok());
    Use(server.Url());
    // Starting from 0 would not do, since a counter left alone and a counter reset would look the
    // same.
    net_->maxsendcount = 3;
    int calls = 0;
    std::optional<DataConnect> got;
    // Calls are counted apart from the record, because an empty body does call the response, only
    // with no record, while a body that cannot be read as the record does not call it at all.
    net_->StartNetActionRequestData<DataConnect>(
        net_->urlgamemake, net_->Form(),
        [&](std::optional<DataConnect> reply) {
            ++calls;
            got = reply;
        },
        Statuses(), true, false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(statuses_, c.statuses);
    EXPECT_EQ(calls, c.responded ? 1 : 0);
    EXPECT_EQ(got.has_value(), c.index.has_value());
    if (got && c.index) {
        EXPECT_EQ(got->index, *c.index);
    }
    EXPECT_EQ(net_->maxsendcount, c.counterAfter);
    EXPECT_EQ(server.Requests().size(), 1u) << "nothing is sent again without _trysend";
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(
    Bodies, NetTransportReplies,
    ::testing::Values(
        // A bare status code counts even with an error status, and leaves the counter alone.
        ReplyCase{"Code1002WithAnErrorStatus", {500, "1002"}, {"1002"}, false, {}, 3},
        ReplyCase{"Code1001", {200, "1001"}, {"1001"}, false, {}, 3},
        ReplyCase{"Code1003", {200, "1003"}, {"1003"}, false, {}, 3},
        // Too many attempts: the server's refusal under status 429, never sent again; another
        // body under 429 (a proxy's page) stays a transport failure.
        ReplyCase{"TooManyAttempts", {429, "1003"}, {"1102"}, false, {}, 3},
        ReplyCase{"AProxysTooManyRequests", {429, "slow down"}, {"1100"}, false, {}, 4},
        // "1002 " is not a code: a reply, and not the record, so nothing follows "1101".
        ReplyCase{"CodeWithASpaceIsAReply", {200, "1002 "}, {"1101"}, false, {}, 0},
        ReplyCase{"NotAnObject", {200, "[1,2]"}, {"1101"}, false, {}, 0},
        ReplyCase{"WrongFieldType", {200, R"({"index":"seven"})"}, {"1101"}, false, {}, 0},
        ReplyCase{"EmptyBodyGivesNone", {200, ""}, {"1101"}, true, {}, 0},
        ReplyCase{"ARecord", {200, R"({"error":"1","index":5,"more":true})"}, {"1101"}, true, 5, 0},
        ReplyCase{"AnErrorStatusIsATransportFailure", {500, "broken"}, {"1100"}, false, {}, 4},
        ReplyCase{"NotFound", {404, R"({"index":5})"}, {"1100"}, false, {}, 4}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(NetTransportTest, ALoginRefusedForTooManyAttemptsIsNotSentAgain) {
    // The second reply is a good one. If the login were sent again it would succeed, and the
    // mistake would show as an extra status and a second request.
    LoopbackServer server(Mode::Reply, {{429, "1003"}, {200, R"({"error":"3"})"}});
    ASSERT_TRUE(server.ok());
    Use(server.Url());
    net_->StartNetActionRequestData<NetDataLogin>(net_->urllogin, FormWithPassword(), nullptr,
                                                  Statuses(), true, true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(statuses_, (std::vector<std::string>{NetTransport::kTooManyAttempts}));
    EXPECT_EQ(server.Requests().size(), 1u);
    // The refusal is not a transport failure, so it does not bring the client nearer to giving up.
    EXPECT_EQ(net_->maxsendcount, 0);
}

// Despite its name, maxsendcount is the running number of failures and not the limit. Each refused
// connection adds one. At 10 the limit is reached but not passed, so the request goes out again.
// The eleventh failure makes it 11, and "1001" follows its "1100".
TEST_F(NetTransportTest, AnUnreachableServerGetsElevenAttemptsThenGiveUp) {
    UseRefusing();
    net_->StartNetActionRequestData<DataConnect>(net_->urlgameturn, FormWithPassword(), nullptr,
                                                 Statuses(), false, true);
    ASSERT_TRUE(Settle());
    std::vector<std::string> expected = Repeat("1100", 11);
    expected.push_back("1001");
    EXPECT_EQ(statuses_, expected);
    EXPECT_EQ(net_->maxsendcount, 11);
    EXPECT_TRUE(log_.Contains("1100- try= 10 max= 10"));
    // Above the limit a failure gives up at once, without sending again.
    statuses_.clear();
    // The counter still stands at 11 from the request before, so this one gets a single attempt
    // although it asks to be sent again.
    net_->StartNetActionRequestData<DataConnect>(net_->urlgameturn, net_->Form(), nullptr,
                                                 Statuses(), false, true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(statuses_, (std::vector<std::string>{"1100", "1001"}));
    ExpectLogKeepsSecrets();
}

TEST_F(NetTransportTest, AFailedPollReportsOnceAndIsNotSentAgain) {
    UseRefusing();
    Poll();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(statuses_, (std::vector<std::string>{"1100"}));
    // A poll is not repeated, but its failure still goes into the shared count.
    EXPECT_EQ(net_->maxsendcount, 1);
}

TEST_F(NetTransportTest, FailuresOfAllRequestsAddUpUntilOneSucceeds) {
    // The script has 22 replies: ten failures, one success with an empty body, and eleven more
    // failures added by the resize.
    std::vector<Reply> replies(10, Reply{500, "down"});
    replies.push_back({200, ""});
    replies.resize(22, Reply{503, "down again"});
    LoopbackServer server(Mode::Reply, replies);
    ASSERT_TRUE(server.ok());
    Use(server.Url());
    // Each poll is settled before the next one starts, so the replies are used in order and the
    // counter moves one step at a time.
    const auto pollAndSettle = [&] {
        Poll();
        return Settle();
    };
    // Ten failures bring the counter to the limit without passing it, so there is no "1001" yet.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(pollAndSettle());
    EXPECT_EQ(statuses_, Repeat("1100", 10));
    EXPECT_EQ(net_->maxsendcount, 10);
    ASSERT_TRUE(pollAndSettle());
    EXPECT_EQ(statuses_.back(), "1101");
    EXPECT_EQ(net_->maxsendcount, 0);
    // Ten more are allowed again; the eleventh gives up.
    statuses_.clear();
    // The polls are never sent again, yet the eleventh failure reports "1001" all the same: giving
    // up depends on the shared counter and not on the repeats of one request.
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(pollAndSettle());
    std::vector<std::string> expected = Repeat("1100", 11);
    expected.push_back("1001");
    EXPECT_EQ(statuses_, expected);
}

TEST_F(NetTransportTest, CancelledTasksAndStoppedRepliesCallNothing) {
    LoopbackServer server(Mode::Reply, {{200, R"({"index":1})"}});
    ASSERT_TRUE(server.ok());
    Use(server.Url());
    int responses = 0, avatars = 0;
    // Starts one request of each kind: one that wants a record and may be sent again, an avatar,
    // and a shot without callbacks.
    const auto start = [&] {
        net_->StartNetActionRequestData<DataConnect>(
            net_->urlgamelist, net_->Form(), [&](auto) { ++responses; }, Statuses(), true, true);
        net_->GetNetTexture2D(
            "3", [&](auto) { ++avatars; }, 0);
        net_->WebRequestPostDataShot(net_->urlsendlike, net_->Form());
    };
    start();
    // The cancel comes before any round has run, so no callback has had a chance to be called.
    net_->CancelTasks();
    EXPECT_EQ(net_->PendingTasks(), 0u);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(statuses_.empty());
    EXPECT_EQ(responses + avatars, 0);
    // Stopped: the replies arrive and are dropped without counting.
    start();
    // This has to come after the start, because starting a request switches runrepeat on again.
    // The last part below relies on that: it starts with the flag off and still gets its "1101".
    net_->runrepeat = false;
    // A success would set the counter to 0 and a failure to 3, so a 2 at the end shows that the
    // dropped replies were not counted at all.
    net_->maxsendcount = 2;
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(statuses_.empty());
    EXPECT_EQ(responses, 0);
    EXPECT_EQ(net_->maxsendcount, 2);
    // A status callback that cancels ends its own reply there.
    net_->StartNetActionRequestData<DataConnect>(
        net_->urlgamelist, net_->Form(), [&](auto) { ++responses; },
        [&](const std::string& code) {
            statuses_.push_back(code);
            // The status is reported before the record is handed over, so cancelling here comes in
            // between and the response must not follow.
            net_->CancelTasks();
        },
        true, false);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(statuses_, (std::vector<std::string>{"1101"}));
    EXPECT_EQ(responses, 0);
}

TEST_F(NetTransportTest, TheSignOutOutlivesCancelling) {
    LoopbackServer server(Mode::Reply, {{200, ""}});
    ASSERT_TRUE(server.ok());
    Use(server.Url());
    net_->SendOutsideTasks(net_->urlloginclose, net_->Form());
    net_->CancelTasks();
    net_.reset();  // the client going does not stop it either
    // Settle cannot be used here, as it asks the transport for its pending tasks and the transport
    // is gone. The HTTP client alone carries the request to the server.
    ASSERT_TRUE(Run([&] { return server.Targets().size() == 1; }));
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // beginning of the address and leaves the stamp open.
    EXPECT_EQ(server.Targets()[0].rfind("/multiv4/multilogin/loginclose.php?timestamp=", 0), 0u);
}

// The opening of a PNG file without the checksum or any picture data: it looks like a PNG of the
// given size but cannot be decoded.
std::string PngHeader(unsigned width, unsigned height) {
    // The length is given because the text contains zero bytes, at which it would otherwise end.
    // The 16 bytes are the signature (8), the chunk length (4) and the chunk type (4).
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores the sides as four bytes each, the highest first, so 64 becomes 0, 0, 0, 64. With
    // the five bytes added below they make up the 13 that the chunk length announces.
    for (const unsigned side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((side >> shift) & 255);
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

// A real PNG file of the size, written by SDL_image.
std::string Png(int width, int height) {
    SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!picture) return {};
    SDL_FillRect(picture.get(), nullptr, 0xff336699u);
    // SDL writes into this fixed block of 65536 bytes and cannot make it larger, so the finished
    // file has to fit.
    std::string buffer(1 << 16, '\0');
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The last argument keeps the stream open after saving. Its position, read next, is the length
    // of the file, and it is closed only after that.
    const bool saved = out != nullptr && IMG_SavePNG_RW(picture.get(), out, 0) == 0;
    const Sint64 length = out != nullptr ? SDL_RWtell(out) : 0;
    if (out != nullptr) SDL_RWclose(out);
    // Any failure gives an empty string, which the avatar test rejects before it starts a server.
    return saved && length > 0 ? buffer.substr(0, static_cast<std::size_t>(length)) : std::string();
}

// The body is a function and not a string, so a picture is drawn when its test runs and not while
// the list of cases is being built.
struct AvatarCase {
    const char* name;
    int status;
    std::string (*body)();
    bool answered;  // the callback got an avatar (else none)
    int width;      // of the picture; 0 for the default avatar
};

class NetTransportAvatars : public NetTransportTest,
                            public ::testing::WithParamInterface<AvatarCase> {};

// There are three outcomes: an avatar with a picture, an avatar with a null picture, which stands
// for the default one, and no avatar at all. The callback comes exactly once in each of them.
TEST_P(NetTransportAvatars, GiveThePictureNoneOrTheDefault) {
    const AvatarCase& c = GetParam();
    const std::string body = c.body();
    ASSERT_FALSE(body.empty());
    // Every case claims to be a PNG, so only the status and the bytes themselves can make the
    // difference.
    LoopbackServer server(Mode::Reply, {{c.status, body, "image/png"}});
    ASSERT_TRUE(server.ok());
    Use(server.Url());
    int calls = 0;
    std::optional<Avatar> got;
    net_->GetNetTexture2D(
        "12",
        [&](std::optional<Avatar> avatar) {
            ++calls;
            got = std::move(avatar);
        },
        0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(got.has_value(), c.answered);
    if (got) {
        EXPECT_EQ(got->picture != nullptr, c.width > 0);
        if (got->picture) {
            EXPECT_EQ(got->picture->w, c.width);
        }
    }
    if (got && !got->picture) {
        // The log line belongs to the default avatar. It is not asked for when the picture is
        // missing on the server.
        EXPECT_TRUE(log_.Contains("нет картинки"));
    }
    ASSERT_EQ(server.Targets().size(), 1u);
    // The avatar address has a query of its own made of digits and dots, and the time stamp
    // follows after a second question mark.
    EXPECT_TRUE(std::regex_match(server.Targets()[0],
                                 std::regex(R"(^/image/users/av12\.png\?[0-9.]+\?timestamp=\d+$)")))
        << server.Targets()[0];
}

// The picture 3000 wide is a well-formed file made in the same way as the one 5 wide, so what
// turns it into the default avatar is its size and not broken data.
INSTANTIATE_TEST_SUITE_P(
    Replies, NetTransportAvatars,
    ::testing::Values(
        AvatarCase{"APicture", 200, [] { return Png(5, 3); }, true, 5},
        AvatarCase{"MissingIsNone", 404, [] { return std::string("no such picture"); }, false, 0},
        AvatarCase{"NotAPictureIsTheDefault", 200, [] { return std::string("<html>hi</html>"); },
                   true, 0},
        AvatarCase{"BrokenPngIsTheDefault", 200, [] { return PngHeader(64, 64) + "junk"; }, true,
                   0},
        // A small file must not ask for an enormous surface.
        AvatarCase{"TooWidePngIsTheDefault", 200, [] { return Png(3000, 1); }, true, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(NetTransportTest, AnAvatarIsFetchedAgainAsOftenAsAskedThenGivesNone) {
    // The server takes each connection and drops it without a reply, so every attempt fails.
    LoopbackServer server(Mode::Drop);
    ASSERT_TRUE(server.ok());
    Use(server.Url());
    int calls = 0;
    net_->GetNetTexture2D(
        "../x?y",
        [&](std::optional<Avatar> avatar) {
            ++calls;
            EXPECT_FALSE(avatar.has_value());
        },
        2);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(calls, 1);
    // Two repeats on top of the first attempt make three connections, while the callback hears
    // only of the final result.
    EXPECT_EQ(server.Connections(), 3);
}

// Runs the same transport against the real game server with a database of its own. The database is
// declared before the server, so the server is destroyed first.
class NetTransportLive : public NetTransportTest {
protected:
    void SetUp() override {
        database_ = std::make_unique<server::TestDatabase>(server::Backend::Sqlite);
        // A fatal failure here keeps the test body from running, so the tests can count on a
        // working server.
        ASSERT_TRUE(database_->ok()) << database_->error();
        server_ = std::make_unique<LiveServer>(database_->Target());
        ASSERT_TRUE(server_->ok()) << server_->error();
        Use(server_->BaseUrl(), server_->CaFile());
    }
    // Members of this class are destroyed before those of its base, so without this the server
    // would be gone while the transport still existed.
    void TearDown() override { net_.reset(); }

    std::unique_ptr<server::TestDatabase> database_;
    std::unique_ptr<LiveServer> server_;
};

TEST_F(NetTransportLive, TheServerRefusesAWrongAccessCodeWith1002) {
    // kCode is not this server's code.
    net_->StartNetActionRequestData<NetGameLobby>(
        net_->urlgamelist, net_->Form(), [](auto) {}, Statuses(), true, false);
    ASSERT_TRUE(Settle());
    // The refusal is the only status: "1002" comes in place of "1101" and not after it.
    EXPECT_EQ(statuses_, (std::vector<std::string>{"1002"}));
}

TEST_F(NetTransportLive, TheServersAvatarDecodes) {
    // The transport still carries the wrong access code, but an avatar is fetched by a plain
    // address without the form, so a guest's index is enough.
    const auto guest = server_->NewClient()->LoginFree();
    ASSERT_TRUE(guest.has_value());
    std::optional<Avatar> got;
    net_->GetNetTexture2D(
        guest->netindex, [&](std::optional<Avatar> avatar) { got = std::move(avatar); }, 0);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(got.has_value()) << log_.Lines().back();
    ASSERT_NE(got->picture, nullptr);
    EXPECT_GT(got->picture->w, 0);
    EXPECT_GT(got->picture->h, 0);
}

}  // namespace
}  // namespace torva::test

// The avatar pictures of one world against a loopback server that answers what the test gives it:
// a picture is fetched once per net index, kept under a name of its own, scaled down, let go past
// the cap; bad answers (garbage, 50 MB, a huge picture, none) leave no picture; nothing answers
// after the pictures are gone.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/Scheduler.h"
#include "online/AvatarPictures.h"
#include "tests/online/support/NetClientWorld.h"
#include "tests/support/DrawSupport.h"
#include "tests/support/LoopbackServer.h"

namespace torva::test {
namespace {

using Mode = LoopbackServer::Mode;
using Reply = LoopbackServer::Reply;

// A real PNG file of the size in one colour, written by SDL_image.
std::string Png(int width, int height) {
    SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!picture) return {};
    SDL_FillRect(picture.get(), nullptr, SDL_MapRGBA(picture->format, 200, 40, 40, 255));
    std::string buffer(1 << 20, '\0');
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    const bool saved = out != nullptr && IMG_SavePNG_RW(picture.get(), out, 0) == 0;
    const Sint64 length = out != nullptr ? SDL_RWtell(out) : 0;
    if (out != nullptr) SDL_RWclose(out);
    return saved && length > 0 ? buffer.substr(0, static_cast<std::size_t>(length)) : std::string();
}

// The start of a PNG whose header names the size; what follows it is not a picture.
std::string PngHeader(unsigned width, unsigned height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const unsigned side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((side >> shift) & 255);
    return bytes + std::string("\x08\x06\0\0\0", 5) + std::string(64, 'x');
}

OnlineSettings SettingsFor(const LoopbackServer& server) {
    OnlineSettings settings;
    settings.host = server.Url();
    settings.secret_code = "0123456789abcdef0123456789abcdef01234";
    return settings;
}

class AvatarPicturesTest : public ::testing::Test {
protected:
    void Use(LoopbackServer& server) {
        ASSERT_TRUE(server.ok());
        client = std::make_unique<NetClientWorld>(SettingsFor(server), "QA-phone 7");
        avatars = std::make_unique<AvatarPictures>(client->net(), scheduler, painter.get());
    }
    // Advances the network until no avatar is awaited.
    bool Settle() {
        return Pump({client.get()}, [&] { return avatars->Fetching() == 0; });
    }

    std::unique_ptr<SdlPainter> painter = MakePainter(64, 64);
    Scheduler scheduler;
    std::unique_ptr<NetClientWorld> client;
    std::unique_ptr<AvatarPictures> avatars;
};

TEST_F(AvatarPicturesTest, APictureIsFetchedOnceAndKeptUnderANameOfItsOwn) {
    LoopbackServer server(Mode::Reply, {{200, Png(40, 30), "image/png"}});
    Use(server);
    std::vector<std::string> got;
    AvatarFetch fetch = avatars->Fetcher();
    fetch("42", [&](const std::string& picture) { got.push_back(picture); });
    fetch("42", [&](const std::string& picture) { got.push_back(picture); });
    ASSERT_TRUE(Settle());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0].rfind("avatar/", 0), 0u) << got[0];
    EXPECT_EQ(got[0].find("42"), std::string::npos) << "the name is not made of the net index";
    EXPECT_TRUE(painter->HasImage(got[0]));
    EXPECT_EQ(painter->ImageSize(got[0]).x, 40);
    // Known now: answered at once, no new request.
    std::string again;
    fetch("42", [&](const std::string& picture) { again = picture; });
    EXPECT_EQ(again, got[0]);
    EXPECT_EQ(server.Targets().size(), 1u);
}

TEST_F(AvatarPicturesTest, ALargePictureIsKeptScaledDown) {
    LoopbackServer server(Mode::Reply, {{200, Png(1200, 600), "image/png"}});
    Use(server);
    std::string got;
    avatars->Fetch("7", [&](const std::string& picture) { got = picture; });
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(got.empty());
    const Vec2 size = painter->ImageSize(got);
    EXPECT_EQ(size.x, AvatarPictures::kSide);
    EXPECT_EQ(size.y, AvatarPictures::kSide / 2);
    // Averaged, not noise: the colour of the picture stays.
    painter->Clear(Color::Black());
    painter->DrawImage(got, {0, 0, 64, 32}, Color::White(), 1, 0);
    EXPECT_TRUE(IsRed(painter->ReadPixel(30, 15)));
}

TEST_F(AvatarPicturesTest, WithoutAPainterPicturesAreStillNamed) {
    LoopbackServer server(Mode::Reply, {{200, Png(8, 8), "image/png"}});
    ASSERT_TRUE(server.ok());
    client = std::make_unique<NetClientWorld>(SettingsFor(server), "QA-phone 7");
    avatars = std::make_unique<AvatarPictures>(client->net(), scheduler, nullptr);
    std::string got;
    avatars->Fetch("3", [&](const std::string& picture) { got = picture; });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(got.rfind("avatar/", 0), 0u);
    EXPECT_EQ(avatars->PictureOf("3"), got);
}

struct BadAvatar {
    const char* name;
    std::vector<Reply> replies;
    bool keptAsDefault;  // the server's answer is remembered as "no picture"
};

void PrintTo(const BadAvatar& avatar, std::ostream* out) {
    *out << avatar.name;
}

class AvatarPicturesBad : public AvatarPicturesTest,
                          public ::testing::WithParamInterface<BadAvatar> {};

TEST_P(AvatarPicturesBad, LeaveNoPictureAndTheNextAskMayFetchAgain) {
    LoopbackServer server(Mode::Reply, GetParam().replies);
    Use(server);
    int calls = 0;
    avatars->Fetch("12", [&](const std::string&) { ++calls; });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(avatars->PictureOf("12"), "");
    EXPECT_EQ(avatars->Kept(), GetParam().keptAsDefault ? 1u : 0u);
    avatars->Fetch("12", [&](const std::string&) { ++calls; });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(calls, 0);
    // A picture that could not be fetched is asked for again; a server's "not a picture" is not.
    EXPECT_EQ(server.Targets().size(), GetParam().keptAsDefault ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, AvatarPicturesBad,
    ::testing::Values(
        BadAvatar{"Garbage", {{200, std::string(5000, '\x07'), "image/png"}}, true},
        BadAvatar{"Html", {{200, "<html><body>hello</body></html>", "text/html"}}, true},
        BadAvatar{"BrokenPng", {{200, PngHeader(64, 64), "image/png"}}, true},
        // A small file must not ask for an enormous surface.
        BadAvatar{"HugeSides", {{200, PngHeader(60000, 60000), "image/png"}}, true},
        BadAvatar{"JustOverTheSideCap", {{200, Png(2049, 1), "image/png"}}, true},
        // Past the HTTP client's cap on a body: a failed download.
        BadAvatar{"FiftyMegabytes", {{200, std::string(50u << 20, 'A'), "image/png"}}, false},
        BadAvatar{"Missing", {{404, "no such picture"}}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AvatarPicturesTest, NetIndexesThatAreNotNumbersAreNotFetched) {
    LoopbackServer server(Mode::Reply, {{200, Png(8, 8), "image/png"}});
    Use(server);
    for (const std::string& index :
         {std::string(), std::string("none"), std::string("-1"), std::string("../../etc"),
          std::string("12?x=1"), std::string(19, '1'), std::string(10000, '9')}) {
        avatars->Fetch(index, [&](const std::string&) { ADD_FAILURE() << index; });
    }
    EXPECT_EQ(avatars->Fetching(), 0u);
    EXPECT_FALSE(Pump(
        {client.get()}, [] { return false; }, 0.3));
    EXPECT_TRUE(server.Targets().empty());
}

TEST_F(AvatarPicturesTest, PastTheCapTheLongestUnaskedPictureIsLetGo) {
    LoopbackServer server(Mode::Reply, {{200, Png(8, 8), "image/png"}});
    Use(server);
    std::vector<std::string> names;
    for (std::size_t i = 0; i <= AvatarPictures::kKeep; ++i) {
        // The first is asked for again half-way, so the second is the oldest.
        if (i == AvatarPictures::kKeep / 2) avatars->Fetch("1", {});
        avatars->Fetch(std::to_string(i + 1),
                       [&names](const std::string& picture) { names.push_back(picture); });
        if (i == 0 || i == 1 || i == AvatarPictures::kKeep) {
            ASSERT_TRUE(Settle());
        }
    }
    ASSERT_TRUE(Settle());
    ASSERT_EQ(names.size(), AvatarPictures::kKeep + 1);
    EXPECT_EQ(avatars->Kept(), AvatarPictures::kKeep);
    EXPECT_EQ(avatars->PictureOf("2"), "");
    EXPECT_FALSE(painter->HasImage(names[1])) << "its texture is freed";
    EXPECT_TRUE(painter->HasImage(names[0]));
    EXPECT_TRUE(painter->HasImage(names.back()));
}

TEST_F(AvatarPicturesTest, NothingAnswersOnceThePicturesAreGone) {
    LoopbackServer server(Mode::Reply, {{200, Png(8, 8), "image/png"}});
    Use(server);
    AvatarFetch fetch = avatars->Fetcher();
    int calls = 0;
    fetch("5", [&](const std::string&) { ++calls; });
    // Gone while the picture is on its way: the reply comes and reaches nobody.
    avatars.reset();
    fetch("6", [&](const std::string&) { ++calls; });
    EXPECT_TRUE(Drain({client.get()}));
    EXPECT_EQ(server.Targets().size(), 1u);
    EXPECT_EQ(calls, 0);
}

TEST_F(AvatarPicturesTest, AFetchCancelledWithTheClientsTasksIsAskedAgainLater) {
    LoopbackServer server(Mode::Stall);
    ASSERT_TRUE(server.ok());
    Use(server);
    int calls = 0;
    avatars->Fetch("9", [&](const std::string&) { ++calls; });
    ASSERT_TRUE(Pump({client.get()}, [&] { return !server.Targets().empty(); }));
    client->transport().CancelTasks();  // as joining a game does: no answer will ever come
    avatars->Fetch("9", [&](const std::string&) { ++calls; });
    EXPECT_FALSE(Pump(
        {client.get()}, [] { return false; }, 0.3));
    EXPECT_EQ(server.Targets().size(), 1u) << "a fetch in flight is shared";
    scheduler.Advance(AvatarPictures::kStaleSeconds + 1, 1);
    avatars->Fetch("9", [&](const std::string&) { ++calls; });
    EXPECT_EQ(avatars->Fetching(), 1u);
    EXPECT_TRUE(Pump({client.get()}, [&] { return server.Targets().size() == 2; }));
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace torva::test

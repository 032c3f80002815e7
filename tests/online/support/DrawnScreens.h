// For the tests that look at online screens: a headless painter with the game's own pictures for
// one world (it measures the world's texts and draws its avatars), the sign-ins a person makes,
// and waiting on a world's screens while the network runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameWorld.h"
#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/sdl/SdlPainter.h"
#include "server/services/AvatarPainter.h"
#include "table/PlayerIconGUI.h"
#include "table/art/CardArt.h"
#include "tests/online/support/OnlineScreenWorld.h"
#include "tests/support/DrawSupport.h"
#include "ui/Language.h"
#include "ui/art/ThemeArt.h"

namespace torva::test {

inline constexpr int kScreenWidth = 720;
inline constexpr int kScreenHeight = 1280;

// A painter of the phone-shaped screen with the card and theme pictures drawn.
inline std::unique_ptr<SdlPainter> GamePainter() {
    std::unique_ptr<SdlPainter> painter = MakePainter(kScreenWidth, kScreenHeight);
    if (painter && (!CardArt::DrawAll(*painter) || !ThemeArt::DrawAll(*painter))) {
        ADD_FAILURE() << "the game's pictures could not be drawn";
    }
    return painter;
}

// What a world drawn by `painter` is built with; the painter must outlive the world.
inline std::function<void(GameWorldOptions&)> DrawnBy(SdlPainter* painter) {
    return [painter](GameWorldOptions& options) {
        options.screenPixels = {static_cast<float>(kScreenWidth),
                                static_cast<float>(kScreenHeight)};
        options.textMeasure = painter;
        options.pictures = painter;
    };
}

// The sign-in of the online panel: with an address and password the account's, else a guest's;
// true when the server let the world in.
inline bool SignIn(OnlineScreenWorld& screen, const std::string& login = "",
                   const std::string& password = "") {
    ConfigSystem& config = screen.core().configSystem;
    config.login = login;
    config.password = password;
    screen.messages.clear();
    screen.net().ActionTryEnter();
    const std::string welcome = login.empty() ? "reg_0" : "reg_2";
    return Run({&screen}, [&] { return screen.Heard(welcome); });
}

inline std::string LanguageTag(int language) {
    return language == Language::kRussian ? "ru" : "en";
}

// Whether the icon shows a fetched avatar that the painter can draw.
inline bool ShowsAvatar(const PlayerIconGUI& icon, const SdlPainter& painter) {
    const std::string& sprite = icon.UserImage.sprite;
    return sprite.rfind("avatar/", 0) == 0 && painter.HasImage(sprite) && icon.texture2D == sprite;
}

// The icon in the picture shows the server's avatar of `netindex`: the disc's colour left of the
// figure's head.
inline void ExpectAvatarDrawn(const SDL_Surface& shot, const Scene& scene,
                              const PlayerIconGUI& icon, const std::string& netindex) {
    const server::RgbaImage avatar = server::AvatarPainter::Paint(std::stoll(netindex));
    constexpr float kSide = server::AvatarPainter::kSize;
    const int ax = 20, ay = avatar.height / 2;
    const std::uint8_t* p = &avatar.pixels[(static_cast<std::size_t>(ay) * avatar.width + ax) * 4];
    const Color disc{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    const Rect r = scene.CanvasToScreen(icon.UserImage.WorldBounds());
    const int x = static_cast<int>(r.x + r.w * static_cast<float>(ax) / kSide);
    const int y = static_cast<int>(r.y + r.h * static_cast<float>(ay) / kSide);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < shot.w && y < shot.h);
    const Color seen = PixelOf(shot, x, y);
    EXPECT_TRUE(Near(seen, disc, 0.08f))
        << "net index " << netindex << ": " << seen.r << " " << seen.g << " " << seen.b << " for "
        << disc.r << " " << disc.g << " " << disc.b;
}

}  // namespace torva::test

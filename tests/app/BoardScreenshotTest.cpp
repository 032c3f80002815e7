// The best-players board after three finished games, each played by touches on the headless
// application to its result: drawn through SDL's dummy driver, saved for people to look at and
// checked at the places that must read well.
#include <set>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "engine/TempFolder.h"
#include "menus/MenuController.h"
#include "menus/MenuGameSettings.h"
#include "menus/MenuScore.h"
#include "menus/PlayerGUITable.h"
#include "tests/app/HeadlessApp.h"
#include "tests/e2e/TableDriver.h"
#include "tests/support/DrawSupport.h"
#include "ui/Language.h"

namespace torva::test {
namespace {

class BoardScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        app = OpenHeadlessApp(data, error);
        ASSERT_TRUE(app) << error;
    }

    // A short game against two robots: Krevel to 6 penalty points, played to its result.
    void PlayGame() {
        MenuController& menu = app->game().menu();
        menu.menuGameSettings().ActionToggleGame(ToInt(GameName::Krevel));
        menu.ActionPreparePanelStartSetting(GameType::Single);
        menu.menuGameSettings().ActionDropPlayersCount(1);
        menu.menuGameSettings().ActionDropPenaltyCount(0);
        menu.ActionStartSettingGame();
        TableDriver table(app->game());
        for (int moves = 0; moves < 2000 && !table.GameOver(); ++moves) {
            ASSERT_TRUE(table.WaitForHumanTurn(120));
            if (table.GameOver()) break;
            ASSERT_TRUE(table.PlayHumanMove());
        }
        table.Wait(2);
        ASSERT_TRUE(table.GameOver());
        // The results are closed as a person does, so the next game's table takes the touches.
        table.Click(app->game().table().menuScore().close);
        table.Wait(0.5);
    }

    SDL_Rect PixelsOf(const Node& node) const {
        const Rect r = app->scene().CanvasToScreen(node.WorldBounds());
        return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                static_cast<int>(r.h)};
    }
    void ExpectFits(const Label& label) {
        const Vec2 size = app->painter().MeasureText(label.text, label.fontSize, label.bold, 0);
        EXPECT_LE(size.x, label.Size().x) << label.name() << ": " << label.text;
        EXPECT_LE(size.y, label.Size().y * 1.05f) << label.name() << ": " << label.text;
    }

    TempFolder data{"torva-board"};
    std::unique_ptr<Application> app;
};

TEST_F(BoardScreenshotTest, TheBoardAfterThreeGamesRanksItsPlayersReadably) {
    for (int game = 0; game < 3; ++game) {
        PlayGame();
        if (HasFatalFailure()) return;
    }
    MenuScore& score = app->game().table().menuScore();
    app->language().SetLanguage(Language::kRussian);  // the longer texts
    score.ActionShowBestScore();
    for (int frame = 0; frame < 40; ++frame) app->Frame(1.0f / 60);  // faded in
    SurfacePtr shot = app->painter().Capture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "best-players-board.png").string()));

    // Everyone of the three games who gained stands on the board once, ranked from 1 by
    // experience, the strongest first.
    const std::vector<PlayerGUITable*> rows = score.plscorelist();
    ASSERT_GE(rows.size(), 2u);
    ASSERT_LE(rows.size(), 3u);
    std::set<std::string> names;
    int previous = 1 << 30;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->place.text, std::to_string(i + 1));
        EXPECT_TRUE(names.insert(rows[i]->nameplayer.text).second) << rows[i]->nameplayer.text;
        const int exp = std::stoi(rows[i]->score.text);
        EXPECT_LE(exp, previous);
        previous = exp;
        for (const Label* label : {&rows[i]->place, &rows[i]->nameplayer, &rows[i]->score,
                                   &rows[i]->bestword, &rows[i]->otherinfo})
            ExpectFits(*label);
    }
    EXPECT_EQ(score.ResultScoreText.text, "Лучшие игроки Кревель");
    for (const Label* label :
         {&score.ResultScoreText, &score.expCaption, &score.winsCaption, &score.closeScore.label()})
        ExpectFits(*label);
    EXPECT_GE(score.closeScore.Size().y, 80);
    EXPECT_FALSE(score.emptyText.activeInHierarchy());

    // The title and the rows' names are drawn in light letters on the dark window.
    const auto light = [](Color c) { return c.r > 0.85f && c.g > 0.85f; };
    EXPECT_GT(CountPixels(*shot, PixelsOf(score.ResultScoreText), light), 800);
    for (const PlayerGUITable* row : rows)
        EXPECT_GT(CountPixels(*shot, PixelsOf(row->nameplayer), light), 150);
    // The close button's gold face with its dark caption.
    EXPECT_GT(CountPixels(*shot, PixelsOf(score.closeScore), IsDark), 150);

    // In English the texts fit as well (the board is rebuilt: `rows` are gone).
    app->language().SetLanguage(Language::kEnglish);
    score.ActionShowBestScore();
    for (int frame = 0; frame < 40; ++frame) app->Frame(1.0f / 60);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "best-players-board-en.png").string()));
    EXPECT_EQ(score.ResultScoreText.text, "Best players Krevel");
    ASSERT_FALSE(score.plscorelist().empty());
    for (const Label* label : {&score.ResultScoreText, &score.expCaption, &score.winsCaption,
                               &score.closeScore.label(), &score.plscorelist()[0]->otherinfo})
        ExpectFits(*label);
}

}  // namespace
}  // namespace torva::test

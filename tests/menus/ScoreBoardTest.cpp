// The best-players board and the statistics card on a headless scene with a real store: ranks with
// robots left out, damaged or oversized stored tables, the rows' backgrounds, a tap on a row's
// picture opening the card, the card's lines and its refresh from the running game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/ScrollList.h"
#include "menus/MenuScore.h"
#include "menus/MenuStatistics.h"
#include "menus/NetScoreGUI.h"
#include "menus/PlayerGUITable.h"
#include "menus/TextFieldResult.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerIconGUI.h"
#include "tests/support/TestWorld.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"

namespace torva::test {
namespace {

// A table entry with a standing in `field`.
Player Entry(const std::string& name, PlayerType type, int exp, int win, int field = 0) {
    Player player;
    player.dataplayer.playername = name;
    player.dataplayer.playertype = type;
    player.datatopscore.datalist.push_back(Data{.field = field, .exp = exp, .win = win});
    return player;
}

// Holds the board and the statistics card together, because a tap on the one opens the other.
// Members are built in declaration order, so texts, labels and places must stay above the two
// menus that refer to them.
class ScoreBoardTest : public ::testing::Test {
protected:
    ScoreBoardTest() {
        scene.SetScreenSize({720, 1280});
        // Joins the two menus: the board raises the tapped row's player and the card shows it. By
        // the time the constructor body runs, both are built.
        score.PlayerLogoClick.Add(
            [this](Player* player) { statistics.PlayerLogoClickShowStatistics(player); });
    }

    void Store(const BestPlayers& stored, int variant = 0) {
        // Written as JSON under the variant's own key. The board reads it on the next
        // ActionShowBestScore, so store first and then show.
        world.preferences().SetString(ScoreController::LocalScoreKey(variant), json::Write(stored));
    }
    void Seconds(double seconds) {
        // Adding up 0.02 can run one frame more than the exact count because of rounding. The
        // tests wait longer than the motion takes, so this does no harm.
        for (double t = 0; t < seconds; t += 0.02) scene.Frame(0.02f);
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        // A row without a score keeps the space after the name, as in the local player's row of
        // the online table.
        for (PlayerGUITable* row : score.plscorelist())
            rows.push_back(row->place.text + " " + row->nameplayer.text + " " + row->score.text);
        return rows;
    }
    void Tap(const Node& node) {
        // The centre is taken where the node stands at this moment, so a screen that is still
        // opening should get its frames before the tap.
        const Vec2 at = scene.CanvasToScreen(node.WorldBounds().Center());
        scene.Pointer({PointerPhase::Press, at});
        scene.Pointer({PointerPhase::Release, at});
    }
    // The card's lines as "label value".
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (TextFieldResult* line : statistics.netScoreGUI.textfieldresultlist())
            lines.push_back(line->label.text + " " + line->value.text);
        return lines;
    }
    CoreController& core() { return world.core(); }

    TestWorld world;
    Scheduler sched;
    Scene scene{sched};
    Node& table = scene.Root().Add<Node>("PanelPlayersIcons");
    Language language;
    LocalizationText texts{language};
    ScreenTexts labels{language};
    GUIPlacePlayers places{world.core(), table, texts, world.random()};
    MenuScore score{world.core(), scene.Root(), places, texts, labels};
    MenuStatistics statistics{world.core(), scene.Root(), texts, labels};
};

// --- the board --------------------------------------------------------------------------------

TEST_F(ScoreBoardTest, RobotsAreLeftOutOfTheRanksWhenConfigured) {
    BestPlayers stored;
    stored.players = {
        Entry("Робот 1", PlayerType::CPU, 90, 9), Entry("Ира", PlayerType::Human, 70, 7),
        Entry("Робот 2", PlayerType::CPU, 50, 5), Entry("Олег", PlayerType::Human, 30, 3)};
    Store(stored);
    // The ranks are counted after the robots are dropped: Ира is second in the stored table but
    // gets 1, and Олег goes from fourth to 2.
    core().configSystem.robotistopscore = false;
    score.ActionShowBestScore();
    EXPECT_TRUE(score.PanelResultScore.activeSelf());
    EXPECT_EQ(score.ResultScoreText.text, "Лучшие игроки Торва");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 Ира 70", "2 Олег 30"}));
    EXPECT_FALSE(score.emptyText.activeSelf());
    EXPECT_FALSE(score.blockcontentresscore.activeSelf());

    // The stored table is unchanged. The setting is applied when the board is shown, so the robots
    // return with their ranks.
    core().configSystem.robotistopscore = true;
    score.ActionShowBestScore();
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"1 Робот 1 90", "2 Ира 70", "3 Робот 2 50", "4 Олег 30"}));
    const std::vector<PlayerGUITable*> rows = score.plscorelist();
    const float h = PlayerGUITable::kSize.y;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows 1 and 3 have a visible background, rows 0 and 2 a transparent one.
        EXPECT_FLOAT_EQ(rows[i]->bgimage.color.a, i % 2 == 1 ? 0.4f : 0.0f) << i;
        // Rows hang down from the top of the list: row 0 at 0, row 3 at -3h.
        EXPECT_FLOAT_EQ(rows[i]->node().anchoredPosition.y, -h * static_cast<float>(i)) << i;
    }
    EXPECT_FALSE(rows[0]->playerIconGUI.blinking());
    // The scrolled height follows the number of rows, here four, plus a fixed spare.
    EXPECT_FLOAT_EQ(score.scoreList.content().sizeDelta.y, h * 4 + MenuScore::kListSpare);
    EXPECT_EQ(score.scoreList.Offset(), 0);
    // Rebuilt from scratch: the previous rows are gone from the list.
    Seconds(0.1);
    EXPECT_EQ(score.scoreList.content().children().size(), 1u + 4u);  // the empty text and rows
}

TEST_F(ScoreBoardTest, ARobotsRowShowsTheMascotsPictureAndAPersonsTheUserPicture) {
    BestPlayers stored;
    stored.players = {Entry("Робот 1", PlayerType::CPU, 90, 9),
                      Entry("Ира", PlayerType::Human, 70, 7)};
    Store(stored);
    core().configSystem.robotistopscore = true;
    score.ActionShowBestScore();
    const std::vector<PlayerGUITable*> rows = score.plscorelist();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->playerIconGUI.UserImage.sprite, places.pimmoLogo);
    // If the two pictures were the same, the checks on the rows could not tell a robot from a
    // person.
    EXPECT_NE(places.pimmoLogo, PlayerIconGUI::kDefaultPicture);
    EXPECT_EQ(rows[1]->playerIconGUI.UserImage.sprite, PlayerIconGUI::kDefaultPicture);
    // Still on the board: a blinking mascot could be caught with its eyes shut.
    Seconds(2);
    EXPECT_FALSE(rows[0]->playerIconGUI.blinking());
    EXPECT_EQ(rows[0]->playerIconGUI.UserImage.sprite, places.pimmoLogo);
}

TEST_F(ScoreBoardTest, TheBoardIsTheChosenVariantsAndItsLanguageIsTheCurrentOne) {
    BestPlayers krevel;
    // The last argument puts the standing in field 1, and the table is stored under variant 1.
    // Both must match Krevel, or the row would have no score or the board no rows.
    krevel.players = {Entry("Аня", PlayerType::Human, 12, 1, 1)};
    Store(krevel, 1);
    core().configSystem.indexgamename = GameName::Krevel;
    language.SetLanguage(Language::kEnglish);
    score.ActionShowBestScore();
    EXPECT_EQ(score.ResultScoreText.text, "Best players Krevel");
    EXPECT_EQ(score.closeScore.label().text, "Close");
    EXPECT_EQ(score.expCaption.text, "Exp");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 Аня 12"}));
    Seconds(0.5);  // faded in
    Tap(score.closeScore);
    EXPECT_FALSE(score.PanelResultScore.activeSelf());
}

TEST_F(ScoreBoardTest, AMissingOrDamagedStoredTableGivesAnEmptyBoard) {
    BestPlayers stored;
    stored.players = {Entry("Ира", PlayerType::Human, 70, 7)};
    // The damaged tables include plain words that are not JSON, a number where the list of players
    // belongs, a number where a player's data belongs, and a text cut off inside a name. None may
    // throw or leave a row behind.
    for (const char* text : {"", "garbage", R"({"players":5})", R"({"players":[{"dataplayer":3}]})",
                             "{\"players\":[{\"dataplayer\":{\"playername\":\"x"}) {
        // A good table is shown before each damaged one, so the empty board has to come from
        // clearing that row and not from a board that was empty all along.
        Store(stored);
        score.ActionShowBestScore();
        ASSERT_EQ(score.plscorelist().size(), 1u);
        // The key is spelled out here, unlike in Store, so this test also fixes its name: a
        // changed key would leave the good table in place and fail the test.
        world.preferences().SetString("localscore_0", text);
        score.ActionShowBestScore();
        EXPECT_TRUE(score.plscorelist().empty()) << text;
        EXPECT_TRUE(score.emptyText.activeSelf()) << text;
        EXPECT_EQ(score.emptyText.text, "Здесь пока никого нет: сыграйте партию до конца");
        EXPECT_FLOAT_EQ(score.scoreList.content().sizeDelta.y, MenuScore::kListSpare);
    }
}

TEST_F(ScoreBoardTest, AnOversizedStoredTableShowsNoMoreRowsThanATableHolds) {
    // Experience falls from 1000 to 851, so the entries are already in rank order.
    BestPlayers stored;
    for (int i = 0; i < 150; ++i)
        stored.players.push_back(Entry("P" + std::to_string(i), PlayerType::Human, 1000 - i, 1));
    Store(stored);
    score.ActionShowBestScore();
    // The first 100 of the 150 stay, and the last row shown has place 100.
    ASSERT_EQ(score.plscorelist().size(), 100u);
    EXPECT_EQ(score.plscorelist().back()->place.text, "100");
}

TEST_F(ScoreBoardTest, AnOnlineTableStartsWithTheLocalPlayersOwnRow) {
    core().localplayer.dataplayer.playername = "Ира";
    core().localplayer.dataplayer.playertype = PlayerType::Human;
    BestPlayers reply;
    reply.players = {Entry("Олег", PlayerType::Human, 80, 8),
                     Entry("Ира", PlayerType::Human, 70, 7)};
    // These three calls, in this order, bring up the online board. The block over its content is
    // on at this point, before any table has been handed over.
    score.selectshowscoreboard = 1;
    score.ShowPanelScoreBoard(0);
    score.ClickButfieldScore();
    EXPECT_TRUE(score.blockcontentresscore.activeSelf());
    EXPECT_EQ(score.ResultScoreText.text, "Лучшие из лучших онлайн Торва");
    // The local player comes first under "Это я" and takes no rank, so Олег is still 1. Ира then
    // appears again at her rank. Her own row has no score because the local player was given no
    // standing.
    score.UpdateScoreBoard(reply, 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Это я Ира ", "1 Олег 80", "2 Ира 70"}));
}

TEST_F(ScoreBoardTest, ATapOnARowsPictureOpensThatPlayersCard) {
    BestPlayers stored;
    stored.players = {Entry("Ира", PlayerType::Human, 70, 7),
                      Entry("Олег", PlayerType::Human, 30, 3)};
    Store(stored);
    score.ActionShowBestScore();
    Seconds(0.5);
    EXPECT_FALSE(statistics.PanelNetScore.activeSelf());
    // Rows count from 0, so this is Олег, the second entry.
    Tap(score.plscorelist()[1]->playerIconGUI.UserImage);
    ASSERT_TRUE(statistics.PanelNetScore.activeSelf());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Имя: Олег", "Общ.опыт: 30", "Общ.победы: 3"}));
    // The card keeps its own copy: a rebuilt board leaves it as it was.
    Store(BestPlayers{});
    // The store is now empty, so this removes the row that opened the card. UpdateStatistics then
    // refills the card without it.
    score.ActionShowBestScore();
    statistics.UpdateStatistics();
    EXPECT_EQ(Lines().front(), "Имя: Олег");
    Tap(statistics.close);
    EXPECT_FALSE(statistics.PanelNetScore.activeSelf());
}

// --- the statistics card ------------------------------------------------------------------------

TEST_F(ScoreBoardTest, TheCardsLinesFollowTheResultAndTheChosenVariantsStanding) {
    core().configSystem.indexgamename = GameName::Krevel;
    // One opening of the card: the player's result, score and standings, and the full list of
    // lines expected from them.
    struct Case {
        const char* what;
        ScoreResultat resultat;
        int score;
        std::vector<Data> standing;
        std::vector<std::string> lines;
    };
    // Name, total experience and total wins are shown in every case, and a result adds four lines
    // between the name and the totals. With -1 as the result, the score of 5 in the first case
    // stays hidden. Negative numbers are shown as 0: the score -3 and the experience -8. Of
    // several entries for field 1 the last is used alone, so 5 and 1 are neither added nor shown.
    const Case cases[] = {
        {"no result in this game",
         ScoreResultat{-1},
         5,
         {Data{.field = 1, .exp = 40, .win = 4}},
         {"Имя: Ира", "Общ.опыт: 40", "Общ.победы: 4"}},
        {"a result, negative big scores",
         ScoreResultat::win,
         -3,
         {Data{.field = 1, .exp = 40, .win = 4}},
         {"Имя: Ира", "Результат: Победа", "Большие очки: 0", "Счёт взяток: 12", "Комбо: 2",
          "Общ.опыт: 40", "Общ.победы: 4"}},
        {"the last entry of the variant counts",
         ScoreResultat{-1},
         0,
         {Data{.field = 1, .exp = 5, .win = 1}, Data{.field = 0, .exp = 99, .win = 9},
          Data{.field = 1, .exp = -8, .win = 2}},
         {"Имя: Ира", "Общ.опыт: 0", "Общ.победы: 2"}},
        {"no entry of the variant",
         ScoreResultat{-1},
         0,
         {Data{.field = 0, .exp = 99, .win = 9}},
         {"Имя: Ира", "Общ.опыт: 0", "Общ.победы: 0"}},
    };
    for (const Case& c : cases) {
        Player player;
        player.dataplayer.playername = "Ира";
        player.datagamescore.resultat = c.resultat;
        player.datagamescore.score = c.score;
        player.datagamescore.subscore = 12;
        player.datagamescore.combocount = 2;
        player.datatopscore.datalist = c.standing;
        // The player lives for one round of the loop, while the card stays open into the next.
        // That works because the card keeps a copy.
        statistics.PlayerLogoClickShowStatistics(&player);
        EXPECT_EQ(Lines(), c.lines) << c.what;
        // The 2nd, 4th, ... lines have the visible background; the card's height follows them.
        const std::vector<TextFieldResult*> lines = statistics.netScoreGUI.textfieldresultlist();
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_FLOAT_EQ(lines[i]->image.color.a, i % 2 == 1 ? 0.5f : 0.0f) << c.what << i;
        // The height is the number of lines times h plus the room for title and button, so the
        // second case, with seven lines, is 4h taller than those with three.
        const float h = TextFieldResult::kSize.y;
        EXPECT_FLOAT_EQ(statistics.netScoreGUI.submenumulty.Size().y,
                        h * static_cast<float>(lines.size()) + MenuStatistics::kTitleRoom +
                            MenuStatistics::kCloseRoom)
            << c.what;
    }
    statistics.PlayerLogoClickShowStatistics(nullptr);  // nothing to show: the card stays
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(ScoreBoardTest, TheCardFollowsTheRunningGamesRecordOfItsSeat) {
    SetUpTable(world.state(), 3, MakeCard(3, 6));
    Player& seat = world.state().players.playerslist[1];
    // Any result but -1 brings in the result lines. Without them the big score would not be the
    // third line, which at(2) reads below.
    seat.datagamescore.resultat = ScoreResultat::ingame;
    statistics.PlayerLogoClickShowStatistics(&seat);
    // Changes the game after the card took its copy, so the 4 can appear only if UpdateScores
    // fetches the seat's record again.
    seat.datagamescore.score = 4;
    statistics.UpdateScores();
    EXPECT_EQ(Lines().at(2), "Большие очки: 4");

    // Hidden, the card is not refilled; a seat the game no longer has leaves it as it is.
    Tap(statistics.close);
    seat.datagamescore.score = 6;
    statistics.UpdateScores();
    statistics.UpdateStatistics();
    // The game already has 6, but both updates leave the hidden card's copy at 4.
    EXPECT_EQ(statistics.player->datagamescore.score, 4);
    // The copy carries the score 6, and its index 7 matches none of the three seats. UpdateScores
    // finds no record for it and keeps what the card shows.
    Player stranger = seat;
    stranger.dataplayer.playerindex = 7;
    statistics.PlayerLogoClickShowStatistics(&stranger);
    statistics.UpdateScores();
    EXPECT_EQ(Lines().at(2), "Большие очки: 6");
    // Empties the game's list, so the reference seat must not be used from here on. The update has
    // to cope with having no players at all.
    world.state().players.RemoveAll();
    statistics.UpdateScores();
    EXPECT_EQ(Lines().at(2), "Большие очки: 6");
}

TEST_F(ScoreBoardTest, TheCardsLinesFadeInAfterItOpens) {
    Player player = Entry("Ира", PlayerType::Human, 10, 1);
    statistics.PlayerLogoClickShowStatistics(&player);
    EXPECT_EQ(statistics.title.text, "Статистика");
    // Two frames are 0.04 s, enough for the fade to be under way but not for the third line to be
    // fully visible.
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    const std::vector<TextFieldResult*> lines = statistics.netScoreGUI.textfieldresultlist();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LT(lines[2]->node().alpha, 1);
    Seconds(1);
    // The same line objects are read before and after the wait, so the fade has to run on them
    // without the card being rebuilt.
    for (TextFieldResult* line : lines) EXPECT_EQ(line->node().alpha, 1);
}

}  // namespace
}  // namespace torva::test

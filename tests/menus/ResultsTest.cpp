// The results tables on a headless scene with a real game state and real table places: the
// results panel with its places for draws, its centred column and the local player's mark, the
// online game row, the best-players row and the game type badge.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Enums.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "menus/GameGUITable.h"
#include "menus/IconTypeGameController.h"
#include "menus/MenuScore.h"
#include "menus/PlayerGUITable.h"
#include "menus/ResultGame.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerGUI.h"
#include "table/PlayerIconGUI.h"
#include "tests/support/TestWorld.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/LongName.h"
#include "ui/ScreenTexts.h"
#include "ui/ratingstarcontroller.h"

namespace torva::test {
namespace {

// Checks texts, colours, positions and visibility of the result widgets by calling them directly
// and reading their public fields. The fixture owns one world, scene and language that the widgets
// share. In the panel tests Finished prepares the players and their table places first, ShowResult
// then builds the cards from an ordered list of player pointers, and the small helpers read those
// cards back. Animations and the removal of old nodes move on with scene.Frame, so a test that
// depends on them runs Seconds before it looks.
constexpr float kFrame = 0.02f;
// 235/255 and 4/255 written as floats, so this is the byte colour 255, 235, 4 at full alpha.
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};

// Members are built in the order they are declared, and later ones take references to earlier
// ones: the scene needs sched, places needs table and texts, and score needs places. A new member
// has to stand after everything it refers to.
class ResultsTest : public ::testing::Test {
protected:
    ResultsTest() {
        scene.SetScreenSize({720, 1280});
        table.sizeDelta = {720, 1000};
    }

    // A finished game of people with the given results, its places made at the table.
    void Finished(const std::vector<ScoreResultat>& results) {
        // The seat count comes from the results, so playerslist holds a player for each index the
        // loop uses.
        SetUpTable(state(), static_cast<int>(results.size()), MakeCard(3, 6));
        for (size_t seat = 0; seat < results.size(); ++seat) {
            Player& player = state().players.playerslist[seat];
            player.datagamescore.resultat = results[seat];
            // Scores fall by one per seat: 10, 9, 8 and so on. This is why the second card is
            // later expected to show "9".
            player.datagamescore.score = static_cast<int>(10 - seat);
        }
        places.MakePlayers();
        places.SetPlacePlayers();
    }
    // Pointers in seat order, which is also the row order when passed to ShowResult unchanged.
    // Take a new list after each Finished, as that sets the players up again.
    std::vector<Player*> Order() {
        std::vector<Player*> order;
        for (Player& player : state().players.playerslist) order.push_back(&player);
        return order;
    }
    void Seconds(double seconds) {
        // Adding 0.5 before the cut rounds to the nearest whole frame: 0.32 s gives 16 frames and
        // 0.1 s gives 5, even though 0.02 has no exact float value.
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
    }
    std::vector<std::string> PlaceNumbers() {
        std::vector<std::string> numbers;
        for (PlayerGUI* card : score.resultGame.playersguilist())
            numbers.push_back(card->place.text);
        return numbers;
    }
    // at() throws when the panel has too few cards, so the test fails there instead of reading
    // past the end. ShowResult rebuilds the cards, so a reference from here must not be kept
    // across a call to it.
    PlayerGUI& Card(size_t index) { return *score.resultGame.playersguilist().at(index); }
    GameState& state() { return world.state(); }

    TestWorld world;
    Scheduler sched;
    Scene scene{sched};
    Node& table = scene.Root().Add<Node>("PanelPlayersIcons");
    Language language;
    LocalizationText texts{language};
    ScreenTexts labels{language};
    GUIPlacePlayers places{world.core(), table, texts, world.random()};
    MenuScore score{world.core(), scene.Root(), places, texts, labels};
};

// --- the results panel
// ----------------------------------------------------------------------------

TEST_F(ResultsTest, DrawsShareThePlaceOfTheRowBeforeThem) {
    using R = ScoreResultat;
    struct Case {
        std::vector<ScoreResultat> results;
        std::vector<std::string> places;
    };
    // A row that is not a draw takes the next number, a draw repeats the number above it, and the
    // first row gets 1 either way. Win, draw, lose therefore gives 1, 1, 2: no number is skipped
    // after a shared place. Equal losses do not share one.
    const Case cases[] = {
        {{R::win, R::lose, R::lose}, {"1", "2", "3"}},
        {{R::draw, R::draw, R::lose}, {"1", "1", "2"}},
        {{R::draw, R::draw, R::lose, R::lose}, {"1", "1", "2", "3"}},
        {{R::win, R::draw, R::lose}, {"1", "1", "2"}},
        {{R::lose, R::lose}, {"1", "2"}},
    };
    // All cases run on the same panel with 3, 3, 4, 3 and 2 players, so cards left from a larger
    // game would show up as extra numbers.
    for (const Case& c : cases) {
        Finished(c.results);
        score.ShowResult(Order());
        EXPECT_EQ(PlaceNumbers(), c.places);
    }
}

TEST_F(ResultsTest, TheColumnIsCentredOnTheContent) {
    Finished({ScoreResultat::win});
    score.ShowResult(Order());
    ASSERT_EQ(score.resultGame.playersguilist().size(), 1u);
    EXPECT_EQ(Card(0).node().anchoredPosition, (Vec2{0, 0}));

    Finished({ScoreResultat::win, ScoreResultat::lose, ScoreResultat::lose});
    score.ShowResult(Order());
    // The height is read from a card, so the check holds if the card is resized. Y grows upwards:
    // with n cards, card i stands at h * ((n - 1) / 2 - i), which gives h, 0, -h for three and 0
    // for one.
    const float h = Card(0).node().Size().y;
    EXPECT_EQ(Card(0).node().anchoredPosition, (Vec2{0, h}));
    EXPECT_EQ(Card(1).node().anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(Card(2).node().anchoredPosition, (Vec2{0, -h}));
    // The table is rebuilt from nothing: only this game's cards are left.
    Seconds(0.1);
    // This counts the nodes themselves and not the panel's list, so the card of the one-player
    // game, if it were still attached, would make it 4.
    EXPECT_EQ(score.content.children().size(), 3u);
}

TEST_F(ResultsTest, ManyPlayersShrinkTheColumnToTheContent) {
    Finished(std::vector<ScoreResultat>(10, ScoreResultat::lose));
    score.ShowResult(Order());
    const float column = Card(0).node().Size().y * 10;
    // Guards the next check: if ten cards fitted without shrinking, the scale would prove nothing.
    ASSERT_GT(column, score.content.Size().y);
    // The scale is the content's height over the column's. A column of 1000 in a content of 800
    // would need 0.8.
    EXPECT_FLOAT_EQ(score.content.scale.y * column, score.content.Size().y);
    Finished({ScoreResultat::win, ScoreResultat::lose});
    score.ShowResult(Order());
    // A short column is not stretched to fill the content, and the scale left by the ten-player
    // game has to be reset.
    EXPECT_EQ(score.content.scale.y, 1);
}

TEST_F(ResultsTest, TheLocalPlayersPlaceIsYellow) {
    // Locally the device's owner is seat 0, whose net index is "0".
    Finished({ScoreResultat::lose, ScoreResultat::win, ScoreResultat::lose});
    // Seats 0 and 1 trade rows, so the owner's card is the second one. A mark tied to the first
    // row instead of the player would fail here.
    std::vector<Player*> order = Order();
    std::swap(order[0], order[1]);
    score.ShowResult(order);
    EXPECT_EQ(Card(0).placebg.color, Color::White());
    EXPECT_EQ(Card(1).placebg.color, kYellow);
    EXPECT_EQ(Card(2).placebg.color, Color::White());

    // Online the local player's own net index marks its row; an empty one marks nobody.
    state().gameSettings.indexgametype = GameType::Net;
    const std::vector<std::string> netindexes = {"", "u-17", "u-4"};
    for (size_t seat = 0; seat < netindexes.size(); ++seat)
        state().players.playerslist[seat].netdatalogin.netindex = netindexes[seat];
    // "u-4" belongs to seat 2, so the third card is marked, while seat 0, the local owner in the
    // first half, no longer is.
    world.core().localplayer.netdatalogin.netindex = "u-4";
    score.ShowResult(Order());
    EXPECT_EQ(Card(0).placebg.color, Color::White());
    EXPECT_EQ(Card(1).placebg.color, Color::White());
    EXPECT_EQ(Card(2).placebg.color, kYellow);
    // Seat 0 has an empty net index too. The two are equal, yet they must not count as a match.
    world.core().localplayer.netdatalogin.netindex = "";
    score.ShowResult(Order());
    EXPECT_EQ(Card(0).placebg.color, Color::White());
}

TEST_F(ResultsTest, ACardShowsThePlayerAsAtTheTableWithoutTheTurnMarks) {
    Finished({ScoreResultat::win, ScoreResultat::lose});
    Player& robot = state().players.playerslist[1];
    robot.dataplayer.playertype = PlayerType::CPU;
    robot.dataplayer.playername = "Робот";
    robot.datagamescore.messageevent = GameHistoryEnyEvent::molodka;
    places.SetPlayerLogo(state().players.playerslist[0], "avatars/3");
    places.SetLogoPimmo(robot);
    // Both marks are put on the robot's seat at the table, so their absence on its card below
    // means something.
    state().gameTurn.playertrickindex = 1;
    state().gameTurn.playerturnindex = 1;
    places.UpdatePlayers();
    places.ShowTurnPlayer();
    // Runs for at most 40 steps of 0.1 s, 4 s in all, and stops at the first frame where the blink
    // has changed the picture.
    for (int tick = 0;
         tick < 40 && places.GetPlayerGui(1)->playerIconGUI.UserImage.sprite == places.pimmoLogo;
         ++tick)
        scene.Frame(0.1f);  // caught mid-blink
    // Without a changed picture at the table, the later check that the card shows the plain logo
    // would pass for the wrong reason.
    ASSERT_NE(places.GetPlayerGui(1)->playerIconGUI.UserImage.sprite, places.pimmoLogo);

    score.ShowResult(Order());
    PlayerGUI& person = Card(0);
    PlayerGUI& card = Card(1);
    EXPECT_EQ(person.playerIconGUI.UserImage.sprite, "avatars/3");
    EXPECT_EQ(card.playerIconGUI.UserImage.sprite, places.pimmoLogo);  // still, eyes open
    EXPECT_FALSE(card.playerIconGUI.blinking());
    EXPECT_EQ(card.longName.name(), "Робот");
    EXPECT_EQ(card.score.text, "9");
    EXPECT_EQ(card.fastmessage.text, "Молодка");
    EXPECT_FALSE(card.playerIconGUI.trick.activeSelf());
    EXPECT_FALSE(card.playerIconGUI.turn.activeSelf());
    EXPECT_TRUE(person.playerIconGUI.iconwin.activeSelf());
    EXPECT_TRUE(card.placebg.activeSelf());
    EXPECT_FALSE(card.subscore.activeSelf());
    EXPECT_FALSE(card.shadow.activeSelf());
}

TEST_F(ResultsTest, ThePanelShowsTheCardsOneAfterAnotherAndCloses) {
    Finished({ScoreResultat::win, ScoreResultat::lose, ScoreResultat::lose});
    EXPECT_FALSE(score.PanelResult.activeSelf());
    score.ShowResult(Order());
    EXPECT_TRUE(score.PanelResult.activeSelf());
    EXPECT_EQ(score.title.text, "Игра закончена");
    EXPECT_EQ(score.close.label().text, "Закрыть");
    Seconds(0.32);  // the first card has scaled in, the third waits until 0.4 s
    // A waiting card is active but scaled to zero, so its turn is read from the scale and not from
    // activeSelf.
    EXPECT_EQ(Card(0).node().scale.x, 1);
    EXPECT_EQ(Card(2).node().scale.x, 0);
    // Brings the total to 0.82 s, well past the third card's start at 0.4 s.
    Seconds(0.5);
    EXPECT_EQ(Card(2).node().scale.x, 1);

    const Vec2 at = score.close.WorldBounds().Center();
    scene.Pointer({PointerPhase::Press, scene.CanvasToScreen(at)});
    scene.Pointer({PointerPhase::Release, scene.CanvasToScreen(at)});
    EXPECT_FALSE(score.PanelResult.activeSelf());
    // The language changes while the panel is closed, so the English title shows that a reopened
    // panel does not keep its old text.
    language.SetLanguage(Language::kEnglish);
    score.ShowPanelResult();  // the table's results button: the same table again
    EXPECT_EQ(score.title.text, "Game over");
    EXPECT_EQ(score.resultGame.playersguilist().size(), 3u);
}

TEST_F(ResultsTest, ATapOnACardsPictureRaisesItsPlayer) {
    Finished({ScoreResultat::win, ScoreResultat::lose});
    std::vector<Player*> tapped;
    // The handler is added to the result table before any card exists, so cards built later have
    // to report through it.
    score.resultGame.PlayerLogoClick.Add([&](Player* player) { tapped.push_back(player); });
    score.ShowResult(Order());
    // The cards must have scaled in first: a picture at scale zero has no area to tap.
    Seconds(1);
    const Vec2 at = Card(1).playerIconGUI.UserImage.WorldBounds().Center();
    scene.Pointer({PointerPhase::Press, scene.CanvasToScreen(at)});
    scene.Pointer({PointerPhase::Release, scene.CanvasToScreen(at)});
    ASSERT_EQ(tapped.size(), 1u);
    // Compares addresses: the event hands over the player in the game state, not a copy of it.
    EXPECT_EQ(tapped[0], &state().players.playerslist[1]);
}

// --- the online game row and its badge ----------------------------------------------------------

TEST_F(ResultsTest, AGameRowCountsTheTakenSeatsAndJoinsTheirNames) {
    GameGUITable& row = prefGameGUITable(scene.Root(), texts, world.random());
    Players seats;
    // "none" marks a free seat. It counts towards the total but not towards the taken seats, and
    // its name is left out, so these four give "2/4" and two names.
    for (const char* netindex : {"u-1", "none", "u-8", "none"}) {
        Player& seat = seats.AddNew();
        seat.netdatalogin.netindex = netindex;
        seat.dataplayer.playername = std::string("name ") + netindex;
    }
    GameSettings settings;
    settings.indexmaxplayers = 2;
    settings.indexgamename = GameName::Krevel;
    settings.indexpenaltyscore = 1;
    // Switched on beforehand, so the check below proves that SetPlayers hides it.
    row.timer.SetActive(true);
    row.SetPlayers(seats, settings);
    EXPECT_EQ(row.iconTypeGameController.playercount.text, "2/4");
    EXPECT_EQ(row.nameplayers.text, "name u-1, name u-8");
    EXPECT_EQ(row.iconTypeGameController.gametime.text, "8");  // the penalty limit
    EXPECT_EQ(row.iconTypeGameController.fieldsize.text, "Кревель");
    EXPECT_FALSE(row.timer.activeSelf());
    EXPECT_FALSE(row.AwaitinIndicator.activeSelf());

    // SetPlayers also accepts this local type, which has just the members players and
    // gameSettings. With no seats the row shows "0/0" and no names.
    struct Online {
        Players players;
        GameSettings gameSettings;
    } game{Players{}, GameSettings{}};
    row.SetPlayers(game);
    EXPECT_EQ(row.iconTypeGameController.playercount.text, "0/0");
    EXPECT_EQ(row.nameplayers.text, "");

    // Filled by hand so that Clear has an icon and an index to remove. The list refers to the
    // icon's node, while ConteinerIcon holds it as a child, and both must end up empty.
    row.playerIconslist.push_back(prefPlayerIcon(row.ConteinerIcon, world.random()).node().Ref());
    row.indexeslist.push_back("u-1");
    row.Clear();
    EXPECT_TRUE(row.playerIconslist.empty());
    EXPECT_TRUE(row.indexeslist.empty());
    EXPECT_TRUE(row.AwaitinIndicator.activeSelf());
    Seconds(0.1);
    EXPECT_TRUE(row.ConteinerIcon.children().empty());
}

TEST_F(ResultsTest, TheBadgeShowsSeatsLengthAndVariant) {
    IconTypeGameController& badge = prefIconTypeGame(scene.Root(), texts);
    GameSettings settings;
    settings.indexmaxplayers = 1;
    settings.indexrubber = 1;
    settings.indexgamename = GameName::Torva;
    badge.UpdateIcons(settings);
    // The settings hold indexes, not amounts: index 1 shows as 3 seats here, and rubber index 1 as
    // 21. The badge alone shows the seats without the taken count that the game row puts before
    // them.
    EXPECT_EQ(badge.playercount.text, "3");
    EXPECT_EQ(badge.gametime.text, "21");  // rubbers
    EXPECT_EQ(badge.fieldsize.text, "Торва");
}

// --- the best-players row
// -------------------------------------------------------------------------

TEST_F(ResultsTest, ABestPlayersRowShowsTheStandingInTheChosenVariantOnly) {
    PlayerGUITable& row = prefPlayerGUITable(scene.Root(), world.core(), texts, world.random());
    world.core().configSystem.indexgamename = GameName::Krevel;
    Player player;
    player.dataplayer.playername = "Ира";
    // Field 0 is not the entry for Krevel, so its 120 and 7 must not appear. The entry with field
    // 1 added below is the one that counts.
    player.datatopscore.datalist.push_back(Data{.field = 0, .exp = 120, .win = 7});
    row.UpdateScore(player);
    EXPECT_EQ(row.nameplayer.text, "Ира");
    EXPECT_EQ(row.otherinfo.text, "Кревель");
    EXPECT_EQ(row.score.text, "");
    EXPECT_EQ(row.bestword.text, "");
    EXPECT_FALSE(row.likes.activeSelf());

    player.datatopscore.datalist.push_back(Data{.field = 1, .exp = 45, .win = 2});
    // The row shows how many entries the list has, 3, and not their values. With an empty list the
    // likes were hidden.
    player.netparameters.likerslistindex = {4, 9, 12};
    player.netparameters.verify = 1;
    row.UpdateScore(player);
    EXPECT_EQ(row.score.text, "45");
    EXPECT_EQ(row.bestword.text, "2");
    EXPECT_EQ(row.likes.text, "3");
    EXPECT_TRUE(row.likes.activeSelf());
    EXPECT_TRUE(row.playerIconGUI.ver.activeSelf());

    row.Clear();
    EXPECT_EQ(row.nameplayer.text, "");
    // Clear leaves the likes as "0", while the other texts become empty.
    EXPECT_EQ(row.likes.text, "0");
    EXPECT_EQ(row.score.text, "");
    // Zero means no place, so it gives an empty text and not "0".
    row.SetPlace(0);
    EXPECT_EQ(row.place.text, "");
    row.SetPlace(12);
    EXPECT_EQ(row.place.text, "12");
    // Three different channel values show that SetBGImageAlpha replaces the alpha alone and keeps
    // the colour.
    row.bgimage.color = {0.2f, 0.3f, 0.4f, 0};
    row.SetBGImageAlpha(0.4f);
    EXPECT_EQ(row.bgimage.color, (Color{0.2f, 0.3f, 0.4f, 0.4f}));
}

}  // namespace
}  // namespace torva::test

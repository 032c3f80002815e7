// The players' places on a headless scene with a real game state: where the places stand locally
// and online, what one place shows of its player, whose turn it shows, the pictures, and the row
// grid the results table lays its cards with.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Enums.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerGUI.h"
#include "table/PlayerIconGUI.h"
#include "tests/support/TestWorld.h"
#include "ui/Language.h"
#include "ui/Layout.h"
#include "ui/LocalizationText.h"
#include "ui/LongName.h"

namespace torva::test {
namespace {

// The tests write straight into a real game state, have the places copy it to their nodes, and
// read the outcome back from those nodes. Seats comes first in nearly all of them: it fills the
// state and builds the places, and the place and icon helpers dereference what it built. Later
// changes to the state are carried over by UpdatePlayers for scores and marks, and by
// ShowTurnPlayer for the ring. Time moves when a test runs frames, so fades, pulses and blinking
// advance in fixed steps. The row grid at the end is plain arithmetic and needs none of this.
constexpr float kFrame = 0.02f;
constexpr Vec2 kArea{720, 1000};

class PlacesTest : public ::testing::Test {
protected:
    PlacesTest() {
        scene.SetScreenSize({720, 1280});
        panel.sizeDelta = kArea;
    }

    // The game type decides which seat comes first, so it is set before the places are built and
    // positioned. A second call in the same test replaces the earlier places.
    void Seats(int count, GameType type = GameType::Single) {
        SetUpTable(state(), count, MakeCard(3, 6));
        state().gameSettings.indexgametype = type;
        places.MakePlayers();
        places.SetPlacePlayers();
    }
    // Adding 0.5 rounds to the nearest whole frame, so a quotient a hair under a whole number does
    // not lose one: 0.16 s is 8 frames and 1.1 s is 55.
    void Seconds(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
    }
    GameState& state() { return world.state(); }
    Player& player(int seat) { return state().players.playerslist[static_cast<size_t>(seat)]; }
    PlayerGUI& place(int seat) { return *places.GetPlayerGui(seat); }
    PlayerIconGUI& icon(int seat) { return place(seat).playerIconGUI; }
    // A seat without a place gets a point far outside the panel, so a position check fails plainly
    // instead of reading an empty optional.
    Vec2 Anchor(int seat) { return places.PlaceAnchor(seat).value_or(Vec2{-1e6f, -1e6f}); }
    static bool Shown(const Node& node) { return node.activeInHierarchy(); }
    // Sparkles hang under the label they decorate as child nodes, and a label at rest has none, so
    // having children is enough to tell.
    static bool Sparkles(const Label& label) { return label.children().size() > 0; }

    // These members are built in this order and destroyed in reverse: the panel lives in the
    // scene, the scene runs on the scheduler, and places refers to the world, the panel and the
    // texts.
    TestWorld world;
    Scheduler sched;
    Scene scene{sched};
    Node& panel = scene.Root().Add<Node>("PanelPlayersIcons");
    Language language;
    LocalizationText texts{language};
    GUIPlacePlayers places{world.core(), panel, texts, world.random()};
};

// --- where the places stand ---------------------------------------------------------------------

TEST_F(PlacesTest, FourLocalPlayersSitBottomMiddleThenLeftToRightAlongTheTop) {
    Seats(4);
    const float h = PlayerGUI::kSize.y;
    EXPECT_EQ(places.indexfirst, 0);
    EXPECT_EQ(Anchor(0), (Vec2{0, h / 2 - kArea.y / 2}));
    const float top = kArea.y / 2 - h / 2;
    // The three top places stand in the middle of equal thirds, each 240 wide: 120, 360 and 600
    // from the left edge, which become -240, 0 and 240 when measured from the centre.
    EXPECT_EQ(Anchor(1), (Vec2{kArea.x / 6 - kArea.x / 2, top}));
    EXPECT_EQ(Anchor(2), (Vec2{kArea.x / 2 - kArea.x / 2, top}));
    EXPECT_EQ(Anchor(3), (Vec2{kArea.x * 5 / 6 - kArea.x / 2, top}));
    // The anchor is the place's own position in the centre-anchored area.
    EXPECT_EQ(place(3).node().anchoredPosition, Anchor(3));
    EXPECT_EQ(place(3).node().anchorMin, (Vec2{0.5f, 0.5f}));
}

TEST_F(PlacesTest, TheFirstPlaceIsTheLocalSeatOnlineAndTheOthersWrap) {
    struct Case {
        GameType type;
        int seats;
        int localSeat;
        int bottom;
        std::vector<int> topLeftToRight;
    };
    // In the first row seat 2 is local, so it sits at the bottom and the count goes on from there:
    // 3, then past the end to 0 and 1, left to right along the top.
    const Case cases[] = {
        {GameType::Net, 4, 2, 2, {3, 0, 1}},
        {GameType::Net, 3, 1, 1, {2, 0}},
        {GameType::Net, 2, 1, 1, {0}},
        {GameType::Net, 4, 0, 0, {1, 2, 3}},
        // The seat comes from the server: one outside the list shows entry 0 first.
        {GameType::Net, 3, 7, 0, {1, 2}},
        {GameType::Net, 3, -1, 0, {1, 2}},
        // Only online games put the local seat first.
        {GameType::Single, 4, 2, 0, {1, 2, 3}},
        {GameType::Friend, 3, 2, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seats << " seats, local " << c.localSeat);
        world.core().localplayer.dataplayer.playerindex = c.localSeat;
        Seats(c.seats, c.type);
        EXPECT_EQ(places.indexfirst, c.bottom);
        EXPECT_EQ(Anchor(c.bottom).y, PlayerGUI::kSize.y / 2 - kArea.y / 2);
        EXPECT_EQ(Anchor(c.bottom).x, 0);
        const auto k = static_cast<float>(c.topLeftToRight.size());
        for (size_t d = 0; d < c.topLeftToRight.size(); ++d) {
            // The middle of slot d when the width is cut into k equal parts. Two top places give
            // 180 and 540, less 360: -180 and 180. A single one lands at 0.
            const float x = kArea.x * (2 * static_cast<float>(d) + 1) / (2 * k) - kArea.x / 2;
            EXPECT_EQ(Anchor(c.topLeftToRight[d]), (Vec2{x, kArea.y / 2 - PlayerGUI::kSize.y / 2}))
                << "top slot " << d;
        }
    }
}

TEST_F(PlacesTest, PlacesExistOnlyForSeatsOfTheGame) {
    // Nothing has been built yet, so lookups answer with null or an empty optional, and the two
    // calls that follow must cope with an empty list.
    EXPECT_EQ(places.GetPlayerGui(0), nullptr);
    EXPECT_FALSE(places.PlaceAnchor(0));
    places.SetPlacePlayers();  // nothing to place
    places.ShowTurnPlayer();
    Seats(3);
    for (int seat : {-1, 3, 100}) {
        EXPECT_EQ(places.GetPlayerGui(seat), nullptr) << seat;
        EXPECT_FALSE(places.PlaceAnchor(seat)) << seat;
    }
    EXPECT_EQ(place(2).playerindex, 2);
}

TEST_F(PlacesTest, NewPlacesReplaceTheOldOnesAndFadeInOneAfterAnother) {
    Seats(4);
    // Kept to look at the old node once it is replaced. Right after MakePlayers it is marked
    // destroyed but still there; the frames run below remove it, so the pointer must not be used
    // after them.
    Node* old = &place(0).node();
    SetUpTable(state(), 3, MakeCard(3, 6));
    places.MakePlayers();
    EXPECT_TRUE(old->destroyed());
    EXPECT_EQ(places.CountPlaces(), 3);
    Seconds(0.16);  // place 0 has begun to fade in, place 2 waits 0.2 s
    EXPECT_GT(place(0).node().alpha, 0);
    EXPECT_EQ(place(2).node().alpha, 0);
    Seconds(1);
    EXPECT_EQ(place(2).node().alpha, 1);
    EXPECT_EQ(panel.children().size(), 3u);  // the old places are gone
}

TEST_F(PlacesTest, APressOnAPictureRaisesTheEventWithThatPlayer) {
    Seats(3);
    Seconds(1);
    std::vector<Player*> pressed;
    places.GUIControllerOutPlayerLogoClick.Add([&](Player* p) { pressed.push_back(p); });
    // WorldBounds is in canvas units while Pointer takes screen positions, hence the conversion.
    // Press and release land on the same spot, which makes them one click.
    const Vec2 at = icon(2).UserImage.WorldBounds().Center();
    scene.Pointer({PointerPhase::Press, scene.CanvasToScreen(at)});
    scene.Pointer({PointerPhase::Release, scene.CanvasToScreen(at)});
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], &player(2));
}

// --- one place
// ------------------------------------------------------------------------------------

TEST_F(PlacesTest, APlaceShowsScoresNameAndTheMarksOfTheRecord) {
    Seats(3);
    Player& p = player(1);
    p.datagamescore.score = -3;
    p.datagamescore.subscore = 12;
    p.dataplayer.playername = "Ира";
    p.netparameters.verify = 1;
    p.datagamescore.resultat = ScoreResultat::win;
    places.UpdatePlayers();
    EXPECT_EQ(place(1).score.text, "0");  // a negative score shows as 0
    EXPECT_EQ(place(1).subscore.text, "12");
    EXPECT_EQ(place(1).longName.name(), "Ира");
    EXPECT_TRUE(Shown(icon(1).ver));
    EXPECT_FALSE(Shown(icon(1).turnir));
    EXPECT_TRUE(Shown(icon(1).iconwin));
    EXPECT_FALSE(Shown(icon(0).iconwin));

    // The same place is updated again with the facts reversed, to show that marks are taken down
    // as well as put up. The value 2 shows that turnir need not be exactly 1.
    p.netparameters.verify = 0;
    p.netparameters.turnir = 2;
    p.datagamescore.resultat = ScoreResultat::draw;
    places.UpdatePlayers();
    EXPECT_FALSE(Shown(icon(1).ver));
    EXPECT_TRUE(Shown(icon(1).turnir));
    EXPECT_FALSE(Shown(icon(1).iconwin));
}

TEST_F(PlacesTest, TheMarksOfTheCircleFollowTheLeadThePassAndTheAnswer) {
    struct Case {
        bool lead;
        PlayerTurnEvent event;
        bool isturn;
        bool trick, pass, answered;
    };
    // The lead and the pass have marks of their own and can show together, as in the last row. The
    // answered mark needs a player who does not lead, has not passed and whose isturn is off,
    // which is the second row alone.
    const Case cases[] = {
        {false, PlayerTurnEvent::Turn, true, false, false, false},
        {false, PlayerTurnEvent::Turn, false, false, false, true},
        {true, PlayerTurnEvent::Turn, false, true, false, false},
        {false, PlayerTurnEvent::Pass, false, false, true, false},
        {false, PlayerTurnEvent::Pass, true, false, true, false},
        {true, PlayerTurnEvent::Pass, false, true, true, false},
    };
    Seats(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lead << " " << ToInt(c.event) << " " << c.isturn);
        state().gameTurn.playertrickindex = c.lead ? 1 : 0;
        state().gameTurn.turnPlayers[1] = {PlayerTurnType::Cover, c.event, c.isturn};
        places.UpdatePlayers();
        EXPECT_EQ(Shown(icon(1).trick), c.trick);
        EXPECT_EQ(Shown(icon(1).pass), c.pass);
        EXPECT_EQ(Shown(icon(1).isturn), c.answered);
    }
    // A turn list shorter than the players (a damaged record) shows no circle marks.
    state().gameTurn.playertrickindex = 0;
    state().gameTurn.turnPlayers.resize(1);
    places.UpdatePlayers();
    EXPECT_FALSE(Shown(icon(2).pass));
    EXPECT_FALSE(Shown(icon(2).isturn));
}

TEST_F(PlacesTest, TheAnnouncedCombinationShowsUnderThePlaceOnlyWhenItHasAName) {
    Seats(2);
    EXPECT_FALSE(Shown(place(0).fastmessage));  // hidden from the start
    player(0).datagamescore.messageevent = GameHistoryEnyEvent::moskva;
    player(1).datagamescore.messageevent = GameHistoryEnyEvent::point31;
    places.UpdatePlayers();
    EXPECT_EQ(place(0).fastmessage.text, "Москва");
    EXPECT_TRUE(Shown(place(0).fastmessage));
    EXPECT_EQ(place(1).fastmessage.text, "31");
    // Under a place along the top; over the score row of the place on the bottom edge.
    EXPECT_LT(place(1).fastmessage.WorldPosition().y,
              place(1).node().WorldPosition().y - PlayerGUI::kSize.y / 2);
    // Seat 0 stands on the lower edge of the panel, so a message below it would fall outside. It
    // goes between the place's own lower edge and the name; y grows upwards.
    EXPECT_GT(place(0).fastmessage.WorldPosition().y,
              place(0).node().WorldPosition().y - PlayerGUI::kSize.y / 2);
    EXPECT_LT(place(0).fastmessage.WorldPosition().y, place(0).name.WorldPosition().y);
    player(0).datagamescore.messageevent = GameHistoryEnyEvent::noscore;
    places.UpdatePlayers();
    EXPECT_FALSE(Shown(place(0).fastmessage));
}

TEST_F(PlacesTest, APlayerWhoHasLeftIsGreyedAndComesBackWhite) {
    Seats(3);
    // Leaving shows twice: the name background turns grey but stays solid, and the picture drops
    // to 0.3 opacity. Seat 1 is checked too, so one player's status cannot spill over unnoticed.
    player(2).netdatalogin.status = PlayerNetStatus::leftgame;
    places.UpdatePlayers();
    EXPECT_EQ(place(2).namebg.color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(icon(2).UserImage.color.a, 0.3f);
    EXPECT_EQ(place(1).namebg.color, Color::White());
    EXPECT_FLOAT_EQ(icon(1).UserImage.color.a, 1);
    player(2).netdatalogin.status = PlayerNetStatus::ingame;
    places.UpdatePlayers();
    EXPECT_EQ(place(2).namebg.color, Color::White());
    EXPECT_FLOAT_EQ(icon(2).UserImage.color.a, 1);
}

TEST_F(PlacesTest, AScoreChangeToSomethingOtherThanZeroPulsesAndSparkles) {
    struct Case {
        int from, to;
        bool pulse;
    };
    // What counts is the number on show. From 0 to -4 the label still reads 0, so nothing happens;
    // from 3 to 0 it does change, but a change to zero stays quiet.
    const Case cases[] = {
        {0, 0, false}, {0, -4, false}, {0, 3, true}, {3, 3, false}, {3, 0, false}, {3, 10, true},
    };
    Seats(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        player(0).datagamescore.score = c.from;
        places.UpdatePlayers();
        // Setting the starting score can itself pulse, as 0 to 3 does. That has to be over before
        // the change under test, or its leftovers would pass for the new effect.
        Seconds(1);  // pulses and sparkles have ended and gone
        Label& score = place(0).score;
        ASSERT_EQ(score.scale.x, 1);
        ASSERT_FALSE(Sparkles(score));
        player(0).datagamescore.score = c.to;
        places.UpdatePlayers();
        EXPECT_EQ(score.scale.x > 1, c.pulse);
        EXPECT_EQ(Sparkles(score), c.pulse);
        EXPECT_FALSE(Sparkles(place(0).subscore));
    }
    // The second score pulses by itself.
    player(1).datagamescore.subscore = 4;
    places.UpdatePlayers();
    EXPECT_GT(place(1).subscore.scale.x, 1);
    EXPECT_TRUE(Sparkles(place(1).subscore));
    EXPECT_FALSE(Sparkles(place(1).score));
}

// --- whose turn
// -----------------------------------------------------------------------------------

TEST_F(PlacesTest, OnlyTheCurrentPlayersPlaceShowsAFullRing) {
    Seats(4);
    state().gameTurn.playerturnindex = 2;
    places.ShowTurnPlayer();
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(Shown(icon(seat).turn), seat == 2) << seat;
        EXPECT_EQ(Shown(place(seat).blink), seat == 2) << seat;
    }
    EXPECT_EQ(icon(2).turn.fillAmount, 1);

    // The timer drains the ring over about a second; the next turn moves it, full again.
    icon(2).SetFillingTurn(0.5f);
    // These 55 frames are needed because the fill slides to 0.5 rather than jumping there, hence
    // also the margin of 0.03.
    Seconds(1.1);
    EXPECT_NEAR(icon(2).turn.fillAmount, 0.5f, 0.03f);
    state().gameTurn.playerturnindex = 3;
    places.ShowTurnPlayer();
    EXPECT_FALSE(Shown(icon(2).turn));
    EXPECT_TRUE(Shown(icon(3).turn));
    EXPECT_EQ(icon(3).turn.fillAmount, 1);

    // No current player (between deals, or a damaged index): no ring anywhere.
    for (int current : {-1, 4}) {
        // Seat 3 holds the ring when the first pass begins, so that pass proves it is taken away.
        // Index 4 is one past the last of four seats.
        state().gameTurn.playerturnindex = current;
        places.ShowTurnPlayer();
        for (int seat = 0; seat < 4; ++seat) EXPECT_FALSE(Shown(icon(seat).turn)) << current;
    }
}

// --- pictures
// -------------------------------------------------------------------------------------

TEST_F(PlacesTest, RobotsBlinkAsTheMascotAndAPictureStopsTheBlinking) {
    Seats(2);
    places.SetLogoPimmo(player(1));
    EXPECT_TRUE(icon(1).blinking());
    const std::vector<std::string> frames = PlayerIconGUI::PimmoFrames();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames.front(), places.pimmoLogo);
    std::vector<std::string> seen;
    // Ten seconds in steps of 0.1 s, noting the picture after each. The pictures are collected so
    // that the check below can look for one from the middle of the blink.
    for (int tick = 0; tick < 100; ++tick) {
        scene.Frame(0.1f);
        seen.push_back(icon(1).UserImage.sprite);
        ASSERT_NE(std::find(frames.begin(), frames.end(), seen.back()), frames.end());
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), frames[3]), seen.end()) << "never blinked";

    places.SetPlayerLogo(player(1), "avatars/7");
    EXPECT_FALSE(icon(1).blinking());
    // The wait matters: blinking that was flagged off but still running would put one of its
    // frames over the new picture.
    Seconds(1);
    EXPECT_EQ(icon(1).UserImage.sprite, "avatars/7");
    places.SetPlayerLogo(player(0), "");
    EXPECT_EQ(icon(0).UserImage.sprite, PlayerIconGUI::kDefaultPicture);

    // A player who is not in the game's list has no place.
    Player stranger = player(1);
    // The copy holds the same values as seat 1 but is another object. Players are matched by
    // identity, so neither call may touch seat 1.
    places.SetPlayerLogo(stranger, "avatars/9");
    places.SetLogoPimmo(stranger);
    EXPECT_EQ(icon(1).UserImage.sprite, "avatars/7");
    EXPECT_FALSE(icon(1).blinking());
}

TEST_F(PlacesTest, RobotLevelNames) {
    const std::pair<int, std::string> cases[] = {{0, "Авто"},   {1, "Легко"}, {2, "Норма"},
                                                 {3, "Трудно"}, {4, ""},      {-1, ""}};
    for (const auto& [level, name] : cases) EXPECT_EQ(places.StringLevelBot(level), name) << level;
    language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(places.StringLevelBot(3), "Hard");
}

// --- the row grid
// -----------------------------------------------------------------------------------

TEST(LayoutGridTest, RowsColumnsAndTheAlignedLastRow) {
    struct Case {
        int columns, items;
        bool align;
        int index;
        int row, inRow, column, rows;
    };
    // Seven items in three columns: item 4 is in row 4 / 3 = 1, column 4 % 3 = 1. The last row
    // starts at item 6 and holds 7 - 6 = 1, so an aligned grid counts one column there and a plain
    // one keeps 3. Six items fill two rows exactly, with no empty third.
    const Case cases[] = {
        {1, 3, true, 0, 0, 1, 0, 3},
        {1, 3, true, 2, 2, 1, 0, 3},
        {3, 7, true, 4, 1, 3, 1, 3},
        {3, 7, true, 6, 2, 1, 0, 3},   // the last row holds one item
        {3, 7, false, 6, 2, 3, 0, 3},  // unless the last row is not aligned
        {3, 8, true, 7, 2, 2, 1, 3},
        {3, 6, true, 5, 1, 3, 2, 2},  // a full last row
        {2, 1, true, 0, 0, 1, 0, 1},
        // No columns: no rows, every item in row 0 and its own column; no division by zero.
        {0, 5, true, 3, 0, 0, 3, 0},
        {0, 5, false, 3, 0, 0, 3, 0},
        {2, 0, true, 0, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.columns << " columns, " << c.items << " items, "
                     << (c.align ? "aligned" : "plain") << ", item " << c.index);
        Layout::Grid grid;
        grid.SetData(c.columns, c.items,
                     c.align ? Layout::LastRow::OwnItems : Layout::LastRow::AllColumns);
        EXPECT_EQ(grid.getrowbyindexitem(c.index), c.row);
        EXPECT_EQ(grid.countcolumnsinrow(c.index), c.inRow);
        EXPECT_EQ(grid.getcolumnbyindexitem(c.index), c.column);
        EXPECT_EQ(grid.countrows(), c.rows);
    }
}

}  // namespace
}  // namespace torva::test

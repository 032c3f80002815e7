// The deal summary told at every deal's end by robot-only games on the virtual clock: its content
// against the scores the rules wrote, its texts in both languages, and the last deal's summary
// before the results.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/flow/FlowWorld.h"
#include "ui/DealSummaryText.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"

namespace torva::test {
namespace {

// Every seat is a CPU, the first one included, so advancing the clock is enough to play a game and
// no test has to supply a move.
FlowSetup Robots(GameName name, int seats) {
    return {.type = GameType::Single,
            .name = name,
            .seats = seats,
            .others = PlayerType::CPU,
            .first = PlayerType::CPU};
}

// Plays until the first deal's summary is told.
const DealSummary& PlayFirstDeal(FlowWorld& w, GameName name, int seats) {
    // The returned reference points into the observer of w, so it is read while w lives and before
    // the game is advanced again. Play stops once a summary has been told, which lets callers
    // compare it with the scores of that one deal.
    w.NewGame(Robots(name, seats));
    // EXPECT rather than ASSERT, as gtest's ASSERT macros return without a value and this function
    // has to return one.
    EXPECT_TRUE(w.AdvanceUntil([&] { return !w.observer.summaries.empty(); }, 2000));
    // Gives the reference something lasting to bind to if no deal ended in time; the callers'
    // check of the seat count then stops the test.
    static const DealSummary kNone;
    return w.observer.summaries.empty() ? kNone : w.observer.summaries.front();
}

// The summary's lines in English and in Russian.
struct BothLanguages {
    std::vector<std::string> en;
    std::vector<std::string> ru;
};

BothLanguages LinesOf(const DealSummary& summary) {
    Language language;
    ScreenTexts labels(language);
    LocalizationText texts(language);
    DealSummaryText text(labels, texts);
    BothLanguages lines;
    // Russian is asked for first because a new Language is relied on to start there. The same text
    // object then answers in English, since it follows the language at the time of each call.
    lines.ru = text.Lines(summary);
    language.SetLanguage(Language::kEnglish);
    lines.en = text.Lines(summary);
    return lines;
}

TEST(DealSummary, ATorvaDealNamesItsWinnerWithTheCardPointsOfTheTricks) {
    FlowWorld w(3);
    const DealSummary& summary = PlayFirstDeal(w, GameName::Torva, 3);
    ASSERT_EQ(summary.seats.size(), 3u);
    EXPECT_EQ(summary.kind, LengthKind::DealsWon);
    EXPECT_FALSE(summary.lastDeal);
    // ASSERT, because a winner of -1 cast to size_t below would index far outside the seats.
    ASSERT_GE(summary.winner, 0) << "this seed's first deal has a winner";
    const auto& players = w.state().players.playerslist;
    for (size_t seat = 0; seat < players.size(); ++seat) {
        // After a single deal the score is the number of deals won: 1 for the winner and 0 for
        // everybody else.
        const bool won = static_cast<int>(seat) == summary.winner;
        EXPECT_EQ(players[seat].datagamescore.score, won ? 1 : 0) << "seat " << seat;
    }
    const DealSummary::Seat& winner = summary.seats[static_cast<size_t>(summary.winner)];
    EXPECT_GE(winner.cardPoints, 31);
    EXPECT_EQ(winner.name, players[static_cast<size_t>(summary.winner)].dataplayer.playername);
    const BothLanguages lines = LinesOf(summary);
    ASSERT_FALSE(lines.en.empty());
    ASSERT_FALSE(lines.ru.empty());
    const std::string points = std::to_string(winner.cardPoints);
    EXPECT_EQ(lines.en.front(), winner.name + " wins the deal with " + points + " points");
    EXPECT_EQ(lines.ru.front(), winner.name + " берёт сдачу, очки: " + points);
}

TEST(DealSummary, AKrevelDealGivesEverySeatThePenaltyItsScoreGained) {
    FlowWorld w(5);
    const DealSummary& summary = PlayFirstDeal(w, GameName::Krevel, 3);
    ASSERT_EQ(summary.seats.size(), 3u);
    EXPECT_EQ(summary.kind, LengthKind::PenaltyLimit);
    EXPECT_EQ(summary.winner, -1);
    const BothLanguages lines = LinesOf(summary);
    // A heading and a line for each seat, then, only if there were combinations, a second heading
    // and a line for each. Three seats with two combinations make 1 + 3 + 1 + 2 = 7 lines. The
    // loop below indexes by seat, so a wrong count must stop the test here.
    ASSERT_EQ(lines.en.size(),
              1 + summary.seats.size() + (summary.combos.empty() ? 0 : 1 + summary.combos.size()));
    ASSERT_EQ(lines.ru.size(), lines.en.size());
    EXPECT_EQ(lines.en.front(), "Penalties this deal");
    EXPECT_EQ(lines.ru.front(), "Штраф за сдачу");
    const auto& players = w.state().players.playerslist;
    int penalised = 0;
    for (size_t seat = 0; seat < players.size(); ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        const DealSummary::Seat& row = summary.seats[seat];
        const int penalty = players[seat].datagamescore.score;  // the first deal's alone
        EXPECT_EQ(row.gained, penalty);
        penalised += penalty > 0;
        const std::string points = std::to_string(row.cardPoints);
        EXPECT_EQ(lines.en[seat + 1],
                  row.name + ": " + points + " points, penalty +" + std::to_string(penalty));
        EXPECT_EQ(lines.ru[seat + 1],
                  row.name + ": очки " + points + ", штраф +" + std::to_string(penalty));
    }
    EXPECT_GE(penalised, 1) << "somebody pays in every Krevel deal";
}

TEST(DealSummary, ACombinationIsListedWithItsHolderAndADealWithoutWinnerSaysSo) {
    DealSummary summary;
    summary.kind = LengthKind::DealsWon;
    summary.winner = 1;
    summary.seats = {{"Anna", 12, 0}, {"Boris", 33, 1}};
    // Each entry pairs a seat with its event. Only seats 0 and 1 exist, so the entry for seat 7
    // must be dropped.
    const std::vector<DealSummary::Combo> laid = {{1, GameHistoryEnyEvent::moskva},
                                                  {7, GameHistoryEnyEvent::torva}};
    // The two states supply different things: the card points (subscore) are set only in the
    // players before, the names and the won deal only in the state after. The 33 and "Boris"
    // expected below therefore show which side each is read from.
    std::vector<Player> before(2);
    GameState after;
    after.players.playerslist.resize(2);
    after.players.playerslist[1].datagamescore.score = 1;
    after.players.playerslist[0].dataplayer.playername = "Anna";
    after.players.playerslist[1].dataplayer.playername = "Boris";
    before[1].datagamescore.subscore = 33;
    after.gameTurn.gameturnevent = GameTurnEvent::firstturn;
    const auto made = DealSummary::Of(before, after, laid);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->winner, 1);
    ASSERT_EQ(made->combos.size(), 1u) << "a combination of a seat that is not there is dropped";
    Language language;
    language.SetLanguage(Language::kEnglish);
    ScreenTexts labels(language);
    LocalizationText texts(language);
    const std::vector<std::string> lines = DealSummaryText(labels, texts).Lines(*made);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Boris wins the deal with 33 points");
    EXPECT_EQ(lines[1], "Combinations this deal");
    // The combination's name is taken from the same texts, so this checks the holder and the
    // layout, not the wording.
    EXPECT_EQ(lines[2], "Boris: " + texts.GetEventCombo(GameHistoryEnyEvent::moskva));
    // A Torva deal played out without anybody reaching 31 has no winner.
    after.players.playerslist[1].datagamescore.score = 0;
    // The points drop below 31 along with the score, so both agree that nobody won.
    before[1].datagamescore.subscore = 20;
    const auto unwon = DealSummary::Of(before, after, {});
    ASSERT_TRUE(unwon.has_value());
    EXPECT_EQ(unwon->winner, -1);
    EXPECT_EQ(unwon->Winner(), nullptr);
    EXPECT_EQ(DealSummaryText(labels, texts).Lines(*unwon),
              std::vector<std::string>{"Nobody reached 31: no winner this deal"});
    // While the deal goes on there is nothing to tell.
    after.gameTurn.gameturnevent = GameTurnEvent::dealcards;
    // Only the turn event has changed since the last summary was made, apart from the combinations
    // passed, so it is the event that withholds the summary.
    EXPECT_FALSE(DealSummary::Of(before, after, laid).has_value());
}

TEST(DealSummary, EveryDealIsSummedUpAndTheLastOneBeforeTheResults) {
    for (GameName name : {GameName::Torva, GameName::Krevel}) {
        SCOPED_TRACE("variant " + std::to_string(ToInt(name)));
        FlowWorld w(11);
        w.NewGame(Robots(name, 2));
        // A whole game spans many deals, hence a far larger limit than for the first deal alone.
        ASSERT_TRUE(w.AdvanceUntil([&] { return w.observer.Count("ShowResult") > 0; }, 200000));
        const auto& calls = w.observer.calls;
        const auto last = std::find_if(calls.rbegin(), calls.rend(),
                                       [](const auto& c) { return c.name == "ShowDealSummary"; });
        const auto result = std::find_if(calls.begin(), calls.end(),
                                         [](const auto& c) { return c.name == "ShowResult"; });
        ASSERT_NE(last, calls.rend());
        // Turns the reverse iterator into a forward index. With ten calls and the last summary at
        // index 6, rend - last is 7, less 1 is 6, which must lie before the index of the first
        // ShowResult.
        EXPECT_LT(calls.rend() - last - 1, result - calls.begin());
        const auto& summaries = w.observer.summaries;
        ASSERT_FALSE(summaries.empty());
        EXPECT_TRUE(summaries.back().lastDeal);
        // Together with the check on the final summary, a count of one means that no earlier deal
        // was marked as the last.
        EXPECT_EQ(std::count_if(summaries.begin(), summaries.end(),
                                [](const DealSummary& s) { return s.lastDeal; }),
                  1);
    }
}

}  // namespace
}  // namespace torva::test

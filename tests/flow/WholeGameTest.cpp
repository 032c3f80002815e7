// Whole robot-only games of both variants and every table size through the stage machine on the
// virtual clock, checking after every committed step that no card is lost or doubled.
#include <string>

#include <gtest/gtest.h>

#include "tests/flow/FlowWorld.h"

namespace torva::test {
namespace {

// Plays each case with robots in all seats, so the game runs from NewGame to ShowResult on
// scheduler time alone. A hook on the commits checks the cards and the step numbers as the game
// goes, and the state and the observer are examined once the result is shown.
struct WholeGameCase {
    GameName name;
    int seats;
};

TEST(WholeGame, RobotsPlayEveryVariantAndTableSizeToTheResult) {
    const std::vector<WholeGameCase> cases = {
        {GameName::Torva, 2},  {GameName::Torva, 3},  {GameName::Torva, 4},
        {GameName::Krevel, 2}, {GameName::Krevel, 3}, {GameName::Krevel, 4},
    };
    for (const WholeGameCase& c : cases) {
        SCOPED_TRACE("variant " + std::to_string(ToInt(c.name)) + ", seats " +
                     std::to_string(c.seats));
        FlowWorld w(7 + static_cast<std::uint64_t>(c.seats));
        int broken = 0;
        int lastStep = 0;
        int tricks = 0;
        // Set before NewGame so that the first commit is seen too: lastStep starts at 0, and the
        // first step must therefore be 1.
        w.onCommit = [&] {
            std::string why;
            if (!CardsConserved(w.state().cardsonfield, &why)) {
                // One lost card would fail again at the commits after it, so the text is given for
                // the first break alone. A gap in the step numbers is counted without a message
                // and shows up in the final check of broken.
                if (++broken == 1)
                    ADD_FAILURE() << "step " << w.turn().gameturnindex << ": " << why;
            }
            if (w.turn().gameturnindex != lastStep + 1) ++broken;
            lastStep = w.turn().gameturnindex;
            if (w.Stage() == GameTurnEvent::trick) ++tricks;
        };
        w.NewGame({.type = GameType::Single,
                   .name = c.name,
                   .seats = c.seats,
                   .others = PlayerType::CPU,
                   .first = PlayerType::CPU});
        // The limit turns a game that stalls into a failure naming its stage and step, instead of
        // a test that never returns.
        const bool ended =
            w.AdvanceUntil([&] { return w.observer.Count("ShowResult") > 0; }, 200000);

        ASSERT_TRUE(ended) << "the game did not end; stage " << ToInt(w.Stage()) << " at step "
                           << w.turn().gameturnindex;
        EXPECT_EQ(broken, 0);
        EXPECT_GT(tricks, c.seats);
        EXPECT_GE(w.turn().gameFinishStatus.finishgame, 1);
        EXPECT_FALSE(w.core().saveController.GameStateCheck());
        EXPECT_EQ(w.observer.resultOrder.size(), static_cast<size_t>(c.seats));
        int winners = 0;
        for (const Player& player : w.state().players.playerslist) {
            const ScoreResultat result = player.datagamescore.resultat;
            // The range check relies on the order of the enum, with win as its lowest accepted
            // value and endgame as its highest.
            EXPECT_TRUE(result >= ScoreResultat::win && result <= ScoreResultat::endgame)
                << "seat " << player.dataplayer.playerindex << " result " << ToInt(result);
            // The condition adds 1 or 0. A draw counts as a win here, so several seats may be
            // winners, but at least one must be.
            winners += result == ScoreResultat::win || result == ScoreResultat::draw ||
                       result == ScoreResultat::endgame;
        }
        EXPECT_GE(winners, 1);
        // The extra five seconds give a leftover task time to run and show the result a second
        // time.
        w.scheduler.Advance(5.0, 0.05f);
        EXPECT_EQ(w.scheduler.PendingTasks(), 0u) << "the machine is idle after the end";
        EXPECT_EQ(w.observer.Count("ShowResult"), 1);
    }
}

}  // namespace
}  // namespace torva::test

// The record of one online game of the robot client.
#include "tools/OnlineGameRecord.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "core/GameState.h"
#include "tools/OnlineRobot.h"
#include "tools/SimOptions.h"

namespace torva {

// Turns the state in which the robots' worlds ended a game into one record, and prints such
// records as text. OnlineGameRecord::Of reads the seats of each robot still at the table through
// SeatResultsOf, keeps the first such robot's seats as the reference and compares the later ones
// with them. The first trouble found becomes the record's problem, and an empty problem means
// success. Failed makes a record without seats for a game that broke off, and FormatGameRecord
// prints both kinds.
std::vector<OnlineSeatResult> SeatResultsOf(OnlineRobot& robot) {
    std::vector<OnlineSeatResult> seats;
    for (const Player& player : robot.state().players.playerslist) {
        seats.push_back({player.dataplayer.playername, player.datagamescore.resultat,
                         player.datagamescore.score});
    }
    return seats;
}

OnlineGameRecord OnlineGameRecord::Of(int game, const std::vector<OnlineRobot*>& robots,
                                      const std::vector<bool>& left, double seconds) {
    OnlineGameRecord record;
    record.game = game;
    record.seconds = seconds;
    bool first = true;
    for (size_t i = 0; i < robots.size(); ++i) {
        // An index past the end of `left` counts as still at the table, so a short or empty vector
        // is accepted.
        if (i < left.size() && left[i]) continue;
        OnlineRobot& robot = *robots[i];
        const std::vector<OnlineSeatResult> seats = SeatResultsOf(robot);
        // Keeps the highest step any counted world reached: 40 and 42 give 42, whichever robot
        // comes first.
        record.steps = std::max(record.steps, robot.state().gameTurn.gameturnindex);
        if (first) {
            record.variant = robot.state().gameSettings.indexgamename;
            record.seats = seats;
            first = false;
        } else if (seats != record.seats && record.problem.empty()) {
            record.problem =
                robot.name() + " ended the game with other results than " + robots.front()->name();
        }
        // This check covers the first robot too. A mismatch already noted is kept, as only the
        // first problem is stored.
        if (robot.state().gameTurn.gameFinishStatus.finishgame <= 0 && record.problem.empty()) {
            record.problem = "the game did not end for " + robot.name();
        }
    }
    // The flag is still set only when no robot was counted, so the record has no seats and 0
    // steps.
    if (first) record.problem = "no robot stayed at the table";
    return record;
}

OnlineGameRecord OnlineGameRecord::Failed(int game, GameName variant, std::string problem) {
    OnlineGameRecord record;
    record.game = game;
    record.variant = variant;
    record.problem = std::move(problem);
    return record;
}

std::string ResultWord(ScoreResultat resultat) {
    switch (resultat) {
        case ScoreResultat::win:
            return "win";
        case ScoreResultat::lose:
            return "lose";
        case ScoreResultat::draw:
            return "draw";
        case ScoreResultat::endgame:
            return "endgame";
        case ScoreResultat::ingame:
            return "in game";
        case ScoreResultat::outgame:
            return "left";
    }
    return "none";
}

std::string FormatGameRecord(const OnlineGameRecord& record) {
    std::ostringstream out;
    out << "game " << record.game << ": " << VariantWord(record.variant) << ", "
        << record.seats.size() << " seats, " << record.steps << " steps, " << std::fixed
        << std::setprecision(1) << record.seconds << " s\n";
    std::string winners;
    for (size_t seat = 0; seat < record.seats.size(); ++seat) {
        const OnlineSeatResult& result = record.seats[seat];
        // The width holds for one field only, but the alignment stays on the stream, so it is
        // switched back to right for the result word. A name longer than 20 characters is printed
        // whole and shifts its line.
        out << "  seat " << seat << "  " << std::left << std::setw(20) << result.name << std::right
            << " " << std::setw(7) << ResultWord(result.resultat) << "  score " << result.score
            << "\n";
        if (result.resultat == ScoreResultat::win) {
            winners += (winners.empty() ? "" : ", ") + result.name;
        }
    }
    out << "  won by " << (winners.empty() ? std::string("nobody") : winners) << "\n";
    if (!record.Ok()) out << "  FAILED: " << record.problem << "\n";
    return out.str();
}

}  // namespace torva

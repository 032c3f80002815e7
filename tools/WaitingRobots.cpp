// The waiting robots of one run and the records of the games they played.
#include "tools/WaitingRobots.h"

#include <algorithm>

#include "app/GameWorld.h"
#include "core/GameVariant.h"
#include "online/OnlineSettings.h"
#include "tools/OnlineRobot.h"
#include "tools/OnlineRobots.h"
#include "tools/SimOptions.h"

namespace torva {

namespace {

// "torva or krevel".
std::string VariantsText(const std::vector<GameName>& variants) {
    std::vector<GameName> named = variants;
    // An empty list stands for every variant, so the names are filled in before they are joined.
    if (named.empty()) {
        for (const GameVariant& variant : GameVariants()) named.push_back(variant.id);
    }
    std::string text;
    for (size_t i = 0; i < named.size(); ++i) {
        if (i > 0) text += i + 1 == named.size() ? " or " : ", ";
        text += VariantWord(named[i]);
    }
    return text;
}

}  // namespace

// Makes one WaitingRobot per robot, with seen_ running parallel to seats_ by index. The seats hold
// references to the robots, which must outlive them. An empty variants list is passed on as it is,
// and each seat expands it.
WaitingRobots::WaitingRobots(OnlineRobots& robots, const std::vector<GameName>& variants)
    : robots_(robots), variants_(variants) {
    const std::vector<OnlineRobot*> all = robots.robots();
    seats_.reserve(all.size());
    for (OnlineRobot* robot : all) seats_.emplace_back(*robot, variants);
    seen_.assign(seats_.size(), false);
}

// Call this before the first Step: a seat starts in the SigningIn stage and would otherwise sign
// in only through its retry, ten seconds later.
void WaitingRobots::SignInAll() {
    for (WaitingRobot& seat : seats_) seat.robot().SignIn();
}

void WaitingRobots::Step(std::ostream& out) {
    for (size_t i = 0; i < seats_.size(); ++i) {
        const WaitingRobot::Stage before = seats_[i].stage();
        seats_[i].Step();
        Tell(i, before, out);
    }
    // A second pass, so that groups are judged after every seat has moved. Record releases the
    // whole group, which takes its seats out of Ended, so the other members are skipped here and
    // the game is recorded once.
    for (size_t i = 0; i < seats_.size(); ++i) {
        if (seats_[i].stage() != WaitingRobot::Stage::Ended) continue;
        const std::vector<size_t> group = EndedTogether(i);
        if (!group.empty()) Record(group, out);
    }
}

void WaitingRobots::Tell(size_t index, WaitingRobot::Stage before, std::ostream& out) {
    using Stage = WaitingRobot::Stage;
    WaitingRobot& seat = seats_[index];
    const Stage now = seat.stage();
    if (now == before) return;
    const std::string& name = seat.robot().name();
    // Only a seat's first arrival counts; returning to the lobby after a refused join or a
    // finished game prints nothing.
    if (now == Stage::Lobby && !seen_[index]) {
        seen_[index] = true;
        if (std::all_of(seen_.begin(), seen_.end(), [](bool seen) { return seen; })) {
            ready_ = true;
            std::string names;
            for (WaitingRobot& each : seats_) {
                names += (names.empty() ? "" : ", ") + each.robot().name();
            }
            out << "torva-sim: " << names << " signed in as guests, waiting for a game of "
                << VariantsText(variants_) << " with a free seat" << std::endl;
        }
    } else if (now == Stage::AtTable) {
        out << name << " sat down at game " << seat.gameId() << std::endl;
    } else if (before == Stage::AtTable && now == Stage::SigningIn) {
        // Only a lost game gets here: a finished one passes through Ended and is released by
        // Record, outside the step that is compared.
        out << name << " left a game that is gone; waiting again" << std::endl;
    }
}

// Empty while a seat with the same game id has not ended. With seats 0 and 2 at one game and only
// 0 ended, the answer is empty; once 2 ends too, it is {0, 2}.
std::vector<size_t> WaitingRobots::EndedTogether(size_t index) const {
    const std::string& game = seats_[index].gameId();
    std::vector<size_t> group;
    for (size_t i = 0; i < seats_.size(); ++i) {
        if (seats_[i].gameId() != game) continue;
        if (seats_[i].stage() != WaitingRobot::Stage::Ended) return {};
        group.push_back(i);
    }
    return group;
}

void WaitingRobots::Record(const std::vector<size_t>& group, std::ostream& out) {
    std::vector<OnlineRobot*> robots;
    double seconds = 0;
    for (const size_t i : group) {
        robots.push_back(&seats_[i].robot());
        // Seats can sit down at different moments, so the longest stay is taken.
        seconds = std::max(seconds, seats_[i].SecondsAtTable());
    }
    const int number = static_cast<int>(records_.size()) + 1;
    records_.push_back(
        OnlineGameRecord::Of(number, robots, std::vector<bool>(robots.size(), false), seconds));
    out << FormatGameRecord(records_.back()) << std::flush;
    // This comes last because Release closes the robot and clears the seat's game id and time.
    for (const size_t i : group) seats_[i].Release();
}

int RunWaitingRobots(const OnlineRunOptions& options, std::ostream& out, std::ostream& err,
                     const std::function<bool()>& stop) {
    OnlineRobots robots(options);
    if (!robots.ok()) {
        err << "torva-sim: no usable online settings in '" << options.settings.string() << "'\n";
        return 1;
    }
    std::vector<GameName> variants;
    if (!options.anyVariant) variants.push_back(options.choice.variant);
    out << "torva-sim: " << options.seats << " robot seats on "
        << robots.robot(0).world().online()->host << ", waiting for games" << std::endl;
    WaitingRobots waiting(robots, variants);
    waiting.SignInAll();
    const auto enough = [&] {
        // Zero games means no limit. One step can record several games, so the count may jump past
        // the limit.
        return options.games > 0 && static_cast<int>(waiting.records().size()) >= options.games;
    };
    robots.RunRealTime([&] {
        waiting.Step(out);
        return stop() || enough();
    });
    // As the application quits: the sign-out, which also leaves a game still running.
    for (OnlineRobot* robot : robots.robots()) robot->world().Quit();
    const auto& records = waiting.records();
    // Only the first failed record is reported; a run stopped before any game was recorded counts
    // as a success.
    const auto failed = std::find_if(records.begin(), records.end(),
                                     [](const OnlineGameRecord& record) { return !record.Ok(); });
    out << "torva-sim: stopped after " << records.size() << " games" << std::endl;
    if (failed != records.end()) {
        err << "torva-sim: FAILED: " << failed->problem << "\n";
        return 1;
    }
    return 0;
}

}  // namespace torva

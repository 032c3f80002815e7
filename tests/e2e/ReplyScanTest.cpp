// The scan the refereed games' replies go through, on replies made here from a real mid-deal
// state: a seat's own view passes; the whole state, another seat's view, a card moved and a pile
// of another count do not; and the recorder reads the path and the sender from each request.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SeatView.h"
#include "engine/Json.h"
#include "tests/e2e/RecordedReplies.h"
#include "tests/e2e/ReplyScan.h"
#include "tests/support/TestWorld.h"

namespace torva::test {
namespace {

class ReplyScanTest : public ::testing::Test {
protected:
    // Seats get the net indexes "10", "11", "12" and so on, set before any view is made from
    // `full_`, so that the scan can find the sender's seat in the reply itself.
    void SetUp() override {
        ASSERT_TRUE(PlayToMidTrick(world_.core(), 3));
        full_ = world_.state();
        for (size_t seat = 0; seat < full_.players.playerslist.size(); ++seat) {
            full_.players.playerslist[seat].netdatalogin.netindex = std::to_string(seat + 10);
        }
        // The log holds this one step, so a reply with another step index finds no full state.
        steps_[full_.gameTurn.gameturnindex] = full_;
    }

    // The state is written out as JSON, so the scan has to find and read it in the body as it
    // would in a received reply.
    ReplyScanResult ScanOf(const GameState& sent, const std::string& netindex) const {
        return ReplyScan::Scan(
            {{"/multiv4/multigame/gametable.php", netindex, true, json::Write(sent)}}, steps_);
    }

    TestWorld world_;
    GameState full_;
    std::map<long long, GameState> steps_;
};

TEST_F(ReplyScanTest, ASeatsOwnViewPasses) {
    for (long long seat = 0; seat < 3; ++seat) {
        const ReplyScanResult scan = ScanOf(SeatView::Of(full_, seat), std::to_string(seat + 10));
        EXPECT_EQ(scan.states, 1);
        // Shows that the views do hide cards; otherwise the test could pass without a placeholder
        // ever being compared.
        EXPECT_GT(scan.placeholders, 0);
        // The streamed text is evaluated only when the expectation fails, so `front()` is not
        // called on an empty list.
        EXPECT_TRUE(scan.problems.empty()) << scan.problems.front();
    }
}

TEST_F(ReplyScanTest, WhatASeatMayNotSeeOrAMisplacedCardIsFound) {
    const std::vector<std::pair<const char*, std::function<GameState()>>> replies = {
        {"the whole state", [&] { return full_; }},
        {"another seat's view", [&] { return SeatView::Of(full_, 2); }},
        {"an own card in another place",
         [&] {
             GameState view = SeatView::Of(full_, 0);
             auto& hand = view.cardsonfield.cardshandlist[0].cardslist;
             // The pile keeps its count and its cards; the order alone changes.
             std::swap(hand.front(), hand.back());
             // When both ends have the same index the swap changes nothing to compare, so the
             // first is raised by one: 5 and 5 become 6 and 5.
             if (hand.front().cardindex == hand.back().cardindex) hand.front().cardindex += 1;
             return view;
         }},
        {"a hidden pile of another count",
         [&] {
             GameState view = SeatView::Of(full_, 0);
             // The extra card is hidden and has no face to compare, so the difference lies in the
             // count.
             view.cardsonfield.cardshandlist[1].cardslist.push_back(kHiddenCard);
             return view;
         }},
        {"a step the log does not hold",
         [&] {
             GameState view = SeatView::Of(full_, 0);
             // No entry of `steps_` has this index, so the state is reported for its face-up cards
             // and not compared pile by pile.
             ++view.gameTurn.gameturnindex;
             return view;
         }},
    };
    // Each reply goes out as "10", the net index of seat 0, which is what makes the view of seat 2
    // a wrong one.
    for (const auto& [name, reply] : replies) {
        EXPECT_FALSE(ScanOf(reply(), "10").problems.empty()) << name;
    }
    // A reply that is no state, or a failed request, is not scanned.
    EXPECT_EQ(ReplyScan::Scan({{"/x", "10", true, "{\"error\":\"0\"}"},
                               {"/y", "10", false, json::Write(full_)}},
                              steps_)
                  .states,
              0);
}

TEST(RecordedReplies, ReadThePathAndTheFormsFields) {
    EXPECT_EQ(RecordedReplies::PathOf("https://127.0.0.1:4433/multiv4/multigame/gametable.php"
                                      "?timestamp=12"),
              "/multiv4/multigame/gametable.php");
    // An address without a path counts as the root.
    EXPECT_EQ(RecordedReplies::PathOf("https://host"), "/");
    // The escaped %26 must not split the field, so decoding has to come after the cut at "&". A
    // plus stands for a space, and %D0%90 is the two UTF-8 bytes of the Cyrillic letter expected
    // below, not a Latin A.
    const std::string body = "secret_code=a%26b&netindex=42&name=%D0%90+x&empty=";
    EXPECT_EQ(RecordedReplies::FormValue(body, "netindex"), "42");
    EXPECT_EQ(RecordedReplies::FormValue(body, "secret_code"), "a&b");
    EXPECT_EQ(RecordedReplies::FormValue(body, "name"), "А x");
    EXPECT_EQ(RecordedReplies::FormValue(body, "empty"), "");
    // A missing field reads the same as an empty one, so callers cannot tell the two apart.
    EXPECT_EQ(RecordedReplies::FormValue(body, "missing"), "");
}

}  // namespace
}  // namespace torva::test

// Hides the hands of a game passed from hand to hand on one screen. Before a person's move the
// pass-the-device panel covers the table and the mover's place comes to the bottom; after the tap
// only the mover's hand lies face up, marked; when a move is committed every hand goes face down.
// Other games, one person among robots, or the setting off keep the table as it always was.
#pragma once

#include <functional>

namespace torva {

class CoreController;
class GUIField;
class GUIPlacePlayers;
class PassDevicePanel;

class HotSeatView {
public:
    // `holdClock(true)` holds the move's clock while the panel waits; false lets it go.
    HotSeatView(CoreController& core, GUIField& field, GUIPlacePlayers& places,
                PassDevicePanel& panel, std::function<void(bool held)> holdClock);
    HotSeatView(const HotSeatView&) = delete;
    HotSeatView& operator=(const HotSeatView&) = delete;

    // Whether the running game hides its hands: on one screen, the setting on, two people or more.
    bool Active() const;
    // A game's table is set up (new or continued): nobody has the device yet.
    void TableSetUp();
    // A turn opened for `seat`: a person other than the one holding the device gets the panel.
    void TurnOpened(int seat);
    // A move was committed: no hand stays face up.
    void TurnPassed();
    // The panel's tap: the person it named has the device and sees their hand.
    void Taken();
    // The game ended or was left: the panel goes and the clock is let go.
    void Close();
    // The person who has the device (-1: nobody yet).
    int holder() const { return holder_; }

private:
    void Reveal(int seat);
    // Back to the table of a game that shows its hands.
    void Restore();
    void HoldClock(bool held);

    CoreController& core_;
    GUIField& field_;
    GUIPlacePlayers& places_;
    PassDevicePanel& panel_;
    std::function<void(bool)> holdClock_;
    int holder_ = -1;
    // The person the panel waits for.
    int waiting_ = -1;
    bool held_ = false;
};

}  // namespace torva

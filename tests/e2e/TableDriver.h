// Plays the card table the way a person does: touches at the cards' places on the screen and
// presses on the move buttons, on a headless application driven frame by frame.
#pragma once

#include <optional>

#include "app/GameWorld.h"
#include "core/GameState.h"
#include "engine/Geometry.h"
#include "engine/TempFolder.h"

namespace torva {
class Button;
class Node;
}  // namespace torva

namespace torva::test {

// The options of a headless application for a test: its store in `folder`, a seeded random
// source, a quiet log and a silent sound device.
GameWorldOptions HeadlessGame(const TempFolder& folder, std::uint64_t seed);

class TableDriver {
public:
    explicit TableDriver(GameWorld& world) : world_(world) {}

    // Frames of 1/30 second for `seconds`.
    void Wait(double seconds);
    // Waits until a person's move is open or the game is over; false when neither came. A game
    // passed from hand to hand shows its pass-the-device panel first: the person taps it away
    // unless `takeDevice` is false.
    bool WaitForHumanTurn(double limitSeconds, bool takeDevice = true);
    // Taps the pass-the-device panel away when it is shown; true when it was.
    bool TakeDevice();

    // The screen pixel of a canvas point, and touches there.
    Vec2 Pixels(Vec2 canvas) const;
    void Press(Vec2 canvas);
    void Drag(Vec2 canvas);
    void Release(Vec2 canvas);
    void Tap(Vec2 canvas);
    // A press and release on a control's centre.
    void Click(const Node& control);

    // Where the view of `card` lies on the canvas now; none without a view.
    std::optional<Vec2> CardOnCanvas(const Card& card);
    bool HumanTurnOpen();
    bool GameOver();
    // Makes the current person's move by touches and buttons only: lays a playable card (more
    // while a cover needs them, confirming a lead with the move button), or gives the trick up
    // with the discard button. False when no touch or button could make a move.
    bool PlayHumanMove();

private:
    bool LayCard(const Card& card);
    bool ClickIfShown(Button& button);

    GameWorld& world_;
};

}  // namespace torva::test

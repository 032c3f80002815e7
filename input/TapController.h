// The card table's touch area: turns a pointer press, its drags and its release into tap reports
// for the move input. While no human turn is open every touch reports nothing.
#pragma once

#include "engine/Event.h"
#include "engine/Geometry.h"

namespace torva {

class TapController {
public:
    enum class Type { Card = 0 };
    enum class Phase { Began = 0, Moved = 1, Ended = 2, Double = 3 };

    // The one report record, reused for every report.
    struct ResultatTurn {
        Phase phase = Phase::Began;
        Type type = Type::Card;
        Vec2 tappos;  // the tracked point, screen pixels divided by the scale factor
        bool WithOutMoved = true;
    };

    // A drag carrying the tracked point further than this from the finger follows the finger.
    static constexpr float kMaxOffset = 100;

    TapController() { resultatTurn.type = type; }

    // Pointer positions in screen pixels.
    void OnPress(Vec2 pointer);
    void OnDrag(Vec2 pointer);
    void OnRelease(Vec2 pointer);
    void UnTap() { isTap = false; }

    Type type = Type::Card;
    ResultatTurn resultatTurn;
    bool tapActive = false;
    bool isTap = false;
    Vec2 firsttap;
    Vec2 offsetdelta;
    float scalefactor = 1;
    // Every report: the result, or null when the touch is not accepted.
    Event<const ResultatTurn*> onCompletedEvent;

private:
    Vec2 Scaled(Vec2 point) const;
};

}  // namespace torva

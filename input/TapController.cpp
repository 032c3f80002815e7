// Pointer press, drag and release on the table into tap reports.
#include "input/TapController.h"

namespace torva {

namespace {

float SquaredDistance(Vec2 a, Vec2 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsZero(Vec2 v) {
    return v.x == 0 && v.y == 0;
}

}  // namespace

Vec2 TapController::Scaled(Vec2 point) const {
    // A scale factor of 0 (a damaged setting) would make every position infinite.
    if (scalefactor == 0) return point;
    return {point.x / scalefactor, point.y / scalefactor};
}

void TapController::OnPress(Vec2 pointer) {
    if (!tapActive) {
        onCompletedEvent.Invoke(nullptr);
        return;
    }
    offsetdelta = {};
    isTap = true;
    resultatTurn.tappos = Scaled(pointer);
    firsttap = pointer;
    resultatTurn.phase = Phase::Began;
    resultatTurn.WithOutMoved = true;
    onCompletedEvent.Invoke(&resultatTurn);
}

void TapController::OnDrag(Vec2 pointer) {
    if (!tapActive || !isTap) {
        onCompletedEvent.Invoke(nullptr);
        return;
    }
    // The point first touched travels with the finger, so a card grabbed off its centre stays
    // the one under the finger.
    if (SquaredDistance(firsttap, pointer) >= 1e-10f && IsZero(offsetdelta)) {
        offsetdelta = {firsttap.x - pointer.x, firsttap.y - pointer.y};
    }
    Vec2 tracked{pointer.x + offsetdelta.x, pointer.y + offsetdelta.y};
    if (SquaredDistance(tracked, pointer) > kMaxOffset * kMaxOffset) {
        firsttap = pointer;
        tracked = pointer;
        offsetdelta = {};
    }
    resultatTurn.tappos = Scaled(tracked);
    resultatTurn.phase = Phase::Moved;
    resultatTurn.WithOutMoved = false;
    onCompletedEvent.Invoke(&resultatTurn);
}

void TapController::OnRelease(Vec2 pointer) {
    if (!tapActive || !isTap) {
        onCompletedEvent.Invoke(nullptr);
        return;
    }
    resultatTurn.tappos = Scaled(pointer);
    resultatTurn.phase = Phase::Ended;
    onCompletedEvent.Invoke(&resultatTurn);
    isTap = false;
}

}  // namespace torva

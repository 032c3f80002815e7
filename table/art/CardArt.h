// The game's pictures, drawn by our own code at start and registered with the painter by name:
// two sets of card faces, card backs, suit signs, the default user picture, the mascot and the
// parts of the players' places.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/sdl/ImageBuilder.h"
#include "engine/sdl/SdlPainter.h"
#include "table/CardNames.h"

namespace torva {

class CardArt : public CardNames {
public:
    static constexpr int kCardWidth = 240;
    static constexpr int kCardHeight = 360;

    static Color SuitColor(int suit);

    // The players' places: the turn ring around a picture and the disc of a small mark, both
    // white so that a tint colours them.
    static constexpr const char* kPlaceRing = "placering";
    static constexpr const char* kBadge = "badge";

    // The suit sign of `height` pixels centred at `center`, turned half round when `flipped`.
    static Shape SuitShape(int suit, Vec2 center, float height, bool flipped = false);

    // Makes and registers every picture; false when the painter refused one.
    static bool DrawAll(SdlPainter& painter);
};

}  // namespace torva

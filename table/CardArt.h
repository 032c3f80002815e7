// The game's pictures, drawn by our own code at start and registered with the painter by name:
// two sets of card faces, card backs, suit signs, the default user picture, the mascot and the
// parts of the players' places.
//
// Suit numbers: 0 spades ♠, 1 hearts ♥, 2 clubs ♣, 3 diamonds ♦ (hearts and diamonds red), so
// colours alternate in suit order. Face values run 6 ... 14 (11 jack, 12 queen, 13 king, 14 ace).
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/sdl/ImageBuilder.h"
#include "engine/sdl/SdlPainter.h"

namespace torva {

enum class CardSet { Russian, English };

class CardArt {
public:
    static constexpr int kSuits = 4;
    static constexpr int kLowestFace = 6;
    static constexpr int kHighestFace = 14;
    static constexpr int kBacks = 3;
    static constexpr int kPimmoFrames = 6;
    static constexpr int kCardWidth = 240;
    static constexpr int kCardHeight = 360;

    // 13 x suit + face - 2.
    static int CardIndex(int suit, int face) { return 13 * suit + face - 2; }
    static bool IsRed(int suit) { return suit == 1 || suit == 3; }
    static Color SuitColor(int suit);

    // "ImageCards/cardsfullhdrus/<cardindex>" or "ImageCards/cardsfullhdeng/<cardindex>".
    static std::string FaceName(CardSet set, int cardIndex);
    static std::string BackName(int back) { return "shirts/" + std::to_string(back); }
    static std::string SuitName(int suit) { return "ImageCards/suitcards/" + std::to_string(suit); }
    static std::string PimmoName(int frame) { return "pimmo/" + std::to_string(frame); }
    static constexpr const char* kUserEmpty = "userempty";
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

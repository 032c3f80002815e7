// The names under which the game's pictures are registered with the painter, and the card
// numbering they use; free of any drawing, so the table can name pictures without a screen.
//
// Suit numbers: 0 spades ♠, 1 hearts ♥, 2 clubs ♣, 3 diamonds ♦ (hearts and diamonds red), so
// colours alternate in suit order. Face values run 6 ... 14 (11 jack, 12 queen, 13 king, 14 ace).
#pragma once

#include <string>

namespace torva {

enum class CardSet { Russian, English };

struct CardNames {
    static constexpr int kSuits = 4;
    static constexpr int kLowestFace = 6;
    static constexpr int kHighestFace = 14;
    static constexpr int kBacks = 3;
    static constexpr int kPimmoFrames = 6;

    // 13 x suit + face - 2.
    static int CardIndex(int suit, int face) { return 13 * suit + face - 2; }
    static bool IsRed(int suit) { return suit == 1 || suit == 3; }

    // "ImageCards/cardsfullhdrus/<cardindex>" or "ImageCards/cardsfullhdeng/<cardindex>".
    static std::string FaceName(CardSet set, int cardIndex) {
        return std::string(set == CardSet::Russian ? "ImageCards/cardsfullhdrus/"
                                                   : "ImageCards/cardsfullhdeng/") +
               std::to_string(cardIndex);
    }
    static std::string BackName(int back) { return "shirts/" + std::to_string(back); }
    static std::string SuitName(int suit) { return "ImageCards/suitcards/" + std::to_string(suit); }
    static std::string PimmoName(int frame) { return "pimmo/" + std::to_string(frame); }
    static constexpr const char* kUserEmpty = "userempty";
    // The white card shape behind a card view, tinted to mark it.
    static constexpr const char* kCardShadow = "cardshadow";
};

}  // namespace torva

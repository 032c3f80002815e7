// The picture names of the cards that the head-up display chose for this game: one face per card
// index, one sign per suit, the card back and the default user picture. The table reads them.
#pragma once

#include <string>
#include <vector>

namespace torva {

struct CardImages {
    std::vector<std::string> faces;  // by card index, 52 entries
    std::vector<std::string> suits;  // by suit 0 ... 3
    std::string back;
    std::string userDefault;

    // "" for an index the lists do not hold (a damaged card draws as a plain rectangle).
    std::string Face(int cardindex) const { return At(faces, cardindex); }
    std::string Suit(int suit) const { return At(suits, suit); }

private:
    static std::string At(const std::vector<std::string>& names, int index) {
        if (index < 0 || index >= static_cast<int>(names.size())) return {};
        return names[static_cast<size_t>(index)];
    }
};

}  // namespace torva

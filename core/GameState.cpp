// The small operations that the game records carry themselves.
#include "core/GameState.h"

#include "core/GameVariant.h"

namespace torva {

// Finds and moves cards by cardindex alone, and turns the indexes stored in the settings into real
// values. TakeCardFrom relies on GetAnyListWhereCard to pick the source list, so the search order
// there decides which copy moves if an identity occurs twice. Clearing the field always leaves one
// empty line ready for play.
int Cards::Find(const Card& card) const {
    for (size_t i = 0; i < cardslist.size(); ++i) {
        if (cardslist[i].SameCard(card)) return static_cast<int>(i);
    }
    return -1;
}

bool Cards::Remove(const Card& card) {
    const int position = Find(card);
    if (position < 0) return false;
    cardslist.erase(cardslist.begin() + position);
    return true;
}

bool Cards::TakeCardFrom(CardsOnField& cardsOnField, const Card& card) {
    Cards* source = cardsOnField.GetAnyListWhereCard(card);
    if (source == nullptr) return false;
    // Copied before the removal, since the argument may refer to an element of the very list being
    // erased from. The stored card moves, not the caller's version of it.
    const Card moved = source->cardslist[static_cast<size_t>(source->Find(card))];
    source->Remove(moved);
    cardslist.push_back(moved);
    return true;
}

void CardsOnField::PrepareFieldlist() {
    fieldlist.clear();
    throwline = 0;
    coverline = 1;
    AddFieldlistLine();
}

void CardsOnField::ClearCardsPlayers() {
    cardshandlist.clear();
    cardstricklist.clear();
}

void CardsOnField::ClearAll() {
    deck.cardslist.clear();
    beatoff.cardslist.clear();
    trumplist.cardslist.clear();
    PrepareFieldlist();
    ClearCardsPlayers();
}

Cards* CardsOnField::GetAnyListWhereCard(const Card& card) {
    if (deck.Find(card) >= 0) return &deck;
    if (beatoff.Find(card) >= 0) return &beatoff;
    for (auto* lists : {&cardshandlist, &cardstricklist, &fieldlist}) {
        for (Cards& list : *lists) {
            if (list.Find(card) >= 0) return &list;
        }
    }
    return nullptr;
}

bool Players::Remove(const Player& player) {
    for (auto it = playerslist.begin(); it != playerslist.end(); ++it) {
        // Compares addresses, so a copy with equal fields is not found. Erasing shifts later
        // players down one seat and invalidates pointers to them.
        if (&*it == &player) {
            playerslist.erase(it);
            return true;
        }
    }
    return false;
}

bool Players::Remove(int index) {
    if (At(index) == nullptr) return false;
    playerslist.erase(playerslist.begin() + index);
    return true;
}

int GameSettings::MaxPenalytScore() const {
    // Reads the Krevel table whatever game is set; the default index 2 gives 12.
    return VariantOf(GameName::Krevel).Length(indexpenaltyscore);
}

int GameSettings::MaxRubber() const {
    return VariantOf(GameName::Torva).Length(indexrubber);
}

int GameSettings::CountTimer() const {
    // Index 3 gives 45 seconds; an index outside the table gives 0, meaning no limit.
    if (indextimerstarted < 0 || indextimerstarted >= static_cast<int>(kTimerList.size())) return 0;
    return kTimerList[static_cast<size_t>(indextimerstarted)];
}

int GameSettings::LevelBot() const {
    constexpr std::array<int, 4> levels = {0, 4, 5, 10};
    if (indexlevelbot < 0 || indexlevelbot >= static_cast<int>(levels.size())) return 0;
    return levels[static_cast<size_t>(indexlevelbot)];
}

int GameSettings::FieldSize() const {
    return ToInt(indexgamename) + kCoefficientField;
}

}  // namespace torva

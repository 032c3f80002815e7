// The one tree of game records rooted at GameState: players, cards and where they lie, the game's
// settings and the progress of the turn. Plain records; their JSON keys are their field names.
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/DateTime.h"
#include "engine/FieldList.h"

namespace torva {

// A checked element access for lists that come from untrusted records: none when out of range.
template <class T>
T* ElementAt(std::vector<T>& list, long long index) {
    if (index < 0 || index >= static_cast<long long>(list.size())) return nullptr;
    return &list[static_cast<size_t>(index)];
}
template <class T>
const T* ElementAt(const std::vector<T>& list, long long index) {
    if (index < 0 || index >= static_cast<long long>(list.size())) return nullptr;
    return &list[static_cast<size_t>(index)];
}

// One playing card; its identity is `cardindex`.
struct Card {
    int cardindex = 0;
    int rank = 0;
    int suit = 0;
    int price = 0;

    // The face value 2 ... 14. Computed wide, as a damaged card may hold any rank and price; its
    // face then lies outside 2 ... 14 but within int.
    int FaceValue() const {
        const long long face = static_cast<long long>(rank) - price;
        return static_cast<int>(std::clamp<long long>(face, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    }
    bool SameCard(const Card& other) const { return cardindex == other.cardindex; }

    TORVA_FIELDS(Card, cardindex, rank, suit, price)
};

struct CardsOnField;

// A pile or a line of cards.
struct Cards {
    int flag = 0;
    std::vector<Card> cardslist;

    // Moves `card` from whichever place of the field holds it to the end of this list; false (and
    // nothing moved) when no place holds it.
    bool TakeCardFrom(CardsOnField& cardsOnField, const Card& card);
    void MarkDrop() { flag = 1; }
    // The position of the card with the same identity, or -1.
    int Find(const Card& card) const;
    bool Remove(const Card& card);

    TORVA_FIELDS(Cards, flag, cardslist)
};

// Where every card of the game lies.
struct CardsOnField {
    int throwline = 0;
    int coverline = 1;
    Cards deck;
    std::vector<Cards> fieldlist;
    Cards beatoff;
    std::vector<Cards> cardshandlist;
    std::vector<Cards> cardstricklist;
    Cards trumplist;

    void PrepareFieldlist();
    void AddFieldlistLine() { fieldlist.emplace_back(); }
    void ClearCardsPlayers();
    void ClearAll();
    // The list that holds a card of the same identity: deck, beaten-off pile, hands, trick piles,
    // field lines, in that order; none when no list holds it. The trump list is not searched.
    Cards* GetAnyListWhereCard(const Card& card);

    Cards* Line(long long index) { return ElementAt(fieldlist, index); }
    Cards* Hand(long long seat) { return ElementAt(cardshandlist, seat); }
    Cards* Trick(long long seat) { return ElementAt(cardstricklist, seat); }

    TORVA_FIELDS(CardsOnField, throwline, coverline, deck, fieldlist, beatoff, cardshandlist,
                 cardstricklist, trumplist)
};

struct DataPlayer {
    int playerindex = -1;
    PlayerType playertype = PlayerType{-1};  // none yet
    std::string playername;

    TORVA_FIELDS(DataPlayer, playerindex, playertype, playername)
};

struct DataGameScore {
    std::string date = datetime::NowText();
    int score = 0;
    int subscore = 0;
    ScoreResultat resultat = ScoreResultat{-1};                  // none yet
    GameHistoryEnyEvent messageevent = GameHistoryEnyEvent{-1};  // no combination to show
    int combocount = 0;

    TORVA_FIELDS(DataGameScore, date, score, subscore, resultat, messageevent, combocount)
};

// One entry of a player's standing, per game variant.
struct Data {
    int lang = 0;
    int field = 0;
    int exp = 0;
    int win = 0;
    int lose = 0;
    float elo = 0;
    float rating = 0;
    std::string date = datetime::NowText();

    TORVA_FIELDS(Data, lang, field, exp, win, lose, elo, rating, date)
};

struct DataTopScore {
    std::vector<Data> datalist;

    TORVA_FIELDS(DataTopScore, datalist)
};

struct NetDataLogin {
    std::optional<std::string> error;
    std::string gametoken;
    std::string regtoken;
    std::string netindex;
    PlayerNetStatus status = PlayerNetStatus::ingame;

    TORVA_FIELDS(NetDataLogin, error, gametoken, regtoken, netindex, status)
};

struct NetParameters {
    int turnir = 0;
    int verify = 0;
    int activation = 0;
    std::vector<int> friendslistindex;
    std::vector<int> likerslistindex;

    TORVA_FIELDS(NetParameters, turnir, verify, activation, friendslistindex, likerslistindex)
};

struct Player {
    DataPlayer dataplayer;
    DataGameScore datagamescore;
    DataTopScore datatopscore;
    NetDataLogin netdatalogin;
    NetParameters netparameters;

    bool IsOutGame() const { return datagamescore.resultat == ScoreResultat::outgame; }
    bool HasLeftGame() const { return netdatalogin.status == PlayerNetStatus::leftgame; }

    TORVA_FIELDS(Player, dataplayer, datagamescore, datatopscore, netdatalogin, netparameters)
};

struct Players {
    std::vector<Player> playerslist;

    Player& AddNew() { return playerslist.emplace_back(); }
    void RemoveAll() { playerslist.clear(); }
    // Removes that very player (by identity); false when it is not in the list.
    bool Remove(const Player& player);
    bool Remove(int index);
    Player* At(long long seat) { return ElementAt(playerslist, seat); }
    int Count() const { return static_cast<int>(playerslist.size()); }

    TORVA_FIELDS(Players, playerslist)
};

// Seconds per move that a game may choose; 0 = no limit.
inline constexpr std::array<int, 10> kTimerList = {0, 15, 30, 45, 60, 90, 120, 180, 240, 300};
// Offset added to the variant number under which online scores are filed.
inline constexpr int kCoefficientField = 0;
// The most seats a game can have (the 36 cards dealt three to a hand); a damaged settings record
// asking for more gets this many, so preparing a game never allocates without bound.
inline constexpr int kSeatLimit = 12;

struct GameSettings {
    int version = 0;
    bool onlyfriends = false;
    GameType indexgametype = GameType::Single;
    int indexlanguage = 0;
    int indexlevelbot = 0;
    int indexmaxplayers = 0;
    int indextimerstarted = 0;
    int indexrubber = 0;
    int indexpenaltyscore = 2;
    int maxscore = 31;
    int maxcardsindeck = 36;
    int maxcardsinhand = 3;
    int maxcardsdistribution = 1;
    int trumpcount = 1;
    GameName indexgamename = GameName::Torva;

    // Derived values, computed on every read. A stored index outside its table gives the nearest
    // entry of the table, so a damaged record never reads out of range.
    long long MaxPlayers() const { return static_cast<long long>(indexmaxplayers) + 2; }
    int MaxPenalytScore() const;
    int MaxRubber() const;
    int CountTimer() const;
    int LevelBot() const;
    int FieldSize() const;

    TORVA_FIELDS(GameSettings, version, onlyfriends, indexgametype, indexlanguage, indexlevelbot,
                 indexmaxplayers, indextimerstarted, indexrubber, indexpenaltyscore, maxscore,
                 maxcardsindeck, maxcardsinhand, maxcardsdistribution, trumpcount, indexgamename)
};

struct GameMessage {
    std::string netindex;
    std::string text;
    std::string fromindex;

    TORVA_FIELDS(GameMessage, netindex, text, fromindex)
};

struct GameHistory {
    int playerindex = 0;
    GameHistoryEnyEvent anyevent = GameHistoryEnyEvent::none;
    GameHistoryEnyEvent anyeventcards = GameHistoryEnyEvent::none;
    int card = -1;

    TORVA_FIELDS(GameHistory, playerindex, anyevent, anyeventcards, card)
};

struct GameFinishStatus {
    int finishgame = 0;

    TORVA_FIELDS(GameFinishStatus, finishgame)
};

struct TurnPlayers {
    PlayerTurnType turntype = PlayerTurnType{-1};     // none yet
    PlayerTurnEvent turnevent = PlayerTurnEvent{-1};  // none yet
    bool isturn = true;

    TORVA_FIELDS(TurnPlayers, turntype, turnevent, isturn)
};

struct GameTurn {
    std::optional<std::string> netindex;
    int playerturnindex = -1;
    int playertrickindex = -1;
    int rubber = 0;
    int gameturnindex = 0;
    GameTurnEvent gameturnevent = GameTurnEvent::turnplayers;
    int timestreamsecond = 0;
    std::optional<std::string> datetimestart;
    GameMessage gameMessage;
    GameHistory gameHistory;
    GameFinishStatus gameFinishStatus;
    std::vector<TurnPlayers> turnPlayers;

    TurnPlayers* Turn(long long seat) { return ElementAt(turnPlayers, seat); }

    TORVA_FIELDS(GameTurn, netindex, playerturnindex, playertrickindex, rubber, gameturnindex,
                 gameturnevent, timestreamsecond, datetimestart, gameMessage, gameHistory,
                 gameFinishStatus, turnPlayers)
};

struct GameState {
    Players players;
    CardsOnField cardsonfield;
    GameSettings gameSettings;
    GameTurn gameTurn;

    TORVA_FIELDS(GameState, players, cardsonfield, gameSettings, gameTurn)
};

}  // namespace torva

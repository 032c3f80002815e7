// The enumerations of the game records. Records hold them as these types and store them as their
// integer values; a stored or received record may hold any int, named here or not.
#pragma once

namespace torva {

enum class PlayerTurnType : int { Cover = 0, Throw = 1 };
enum class PlayerTurnEvent : int { Turn = 0, Pass = 1, Trick = 2, Out = 3 };
enum class PlayerType : int { CPU = 0, Human = 1, Online = 2, Tutorial = 3 };
enum class GameType : int { Single = 0, Friend = 1, Net = 2, Tutorial = 3 };
enum class GameTurnEvent : int {
    turnplayers = 0,
    endcircle = 1,
    dealcards = 2,
    preparecards = 3,
    preturn = 4,
    trick = 5,
    firstturn = 6
};
enum class GameEndGame : int { none = 0, torva31 = 1, robber = 2 };
enum class GameName : int { Torva = 0, Krevel = 1 };
enum class GameHistoryEnyEvent : int {
    none = 0,
    torva = 1,
    moskva = 2,
    smallmoskva = 3,
    molodka = 4,
    fourends = 5,
    noscore = 6,
    fourforehead = 7,
    prepare = 8,
    point31 = 9
};
enum class GameSortPlayerCards : int { suitincrease = 0, suitdecrease = 1 };
// How long the table lets a person follow each step: Relaxed for reading, Fast for the quick.
enum class GameSpeed : int { Relaxed = 0, Fast = 1 };
enum class PlayerNetStatus : int { leftgame = 0, ingame = 1 };
enum class ScoreResultat : int {
    win = 0,
    lose = 1,
    draw = 2,
    endgame = 3,
    ingame = 4,
    outgame = 5
};

// The stored integer of an enumeration value.
template <class E>
constexpr int ToInt(E value) {
    return static_cast<int>(value);
}

}  // namespace torva

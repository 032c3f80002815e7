// How a counted game moves a player's standing: Elo and the rating shown on the score board.
#pragma once

#include "core/Enums.h"

namespace torva::server {

struct Standing {
    long long exp = 0;
    long long win = 0;
    long long lose = 0;
    double elo = 1000;
    double rating = 0;
};

class StandingRules {
public:
    static constexpr double kStartElo = 1000;
    static constexpr double kEloFactor = 32;
    // Counted games added to the denominator of the rating, so a few lucky wins do not top the
    // board.
    static constexpr double kRatingPatience = 10;

    // What a result is worth against the others: win 1, draw (and a first place worth nothing) 0.5,
    // a lost game or a game left 0.
    static double ResultValue(ScoreResultat resultat);
    // Whether the result counts as one lost game: lost, or left before the end.
    static bool CountsAsLose(ScoreResultat resultat);

    // Elo with K = 32 against the mean Elo of the other seats of the game.
    static double NextElo(double elo, double othersMeanElo, double resultValue);
    // 100 * win / (win + lose + 10): a share of games won that needs games to grow.
    static double Rating(long long win, long long lose);

    // The standing after one counted game.
    static Standing After(const Standing& before, ScoreResultat resultat, int exp, int win,
                          double othersMeanElo);
};

}  // namespace torva::server

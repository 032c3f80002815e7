// Elo and rating arithmetic.
#include "server/services/StandingRules.h"

#include <cmath>

#include "core/Enums.h"

namespace torva::server {

// Turns one counted game into a player's new standing. After copies the old standing, adds the
// gains and recomputes Elo and rating; the other functions do its arithmetic and keep no state.
double StandingRules::ResultValue(ScoreResultat resultat) {
    if (resultat == ScoreResultat::win) return 1.0;
    if (resultat == ScoreResultat::draw || resultat == ScoreResultat::endgame) return 0.5;
    return 0.0;
}

bool StandingRules::CountsAsLose(ScoreResultat resultat) {
    return resultat == ScoreResultat::lose || resultat == ScoreResultat::outgame;
}

double StandingRules::NextElo(double elo, double othersMeanElo, double resultValue) {
    // Equal Elos expect 0.5, so at 1000 against 1000 a win gives 1016 and a loss 984.
    const double expected = 1.0 / (1.0 + std::pow(10.0, (othersMeanElo - elo) / 400.0));
    return elo + kEloFactor * (resultValue - expected);
}

double StandingRules::Rating(long long win, long long lose) {
    return 100.0 * static_cast<double>(win) / (static_cast<double>(win + lose) + kRatingPatience);
}

Standing StandingRules::After(const Standing& before, ScoreResultat resultat, int exp, int win,
                              double othersMeanElo) {
    Standing after = before;
    after.exp += exp;
    after.win += win;
    if (CountsAsLose(resultat)) ++after.lose;
    // The rating needs the updated totals, so it is worked out last: 10 wins and 0 losses give 50.
    after.elo = NextElo(before.elo, othersMeanElo, ResultValue(resultat));
    after.rating = Rating(after.win, after.lose);
    return after;
}

}  // namespace torva::server

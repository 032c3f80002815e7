// Parsing of the self-play command line: every value checked, every mistake named.
#include "tools/SimOptions.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

#include "core/GameVariant.h"

namespace torva {

namespace {

constexpr int kMaxGames = 10'000'000;

// A whole decimal number within [low, high], nothing else in the text.
template <class T>
std::optional<T> Number(std::string_view text, T low, T high) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading space or plus sign and reports overflow through ec. The ptr test
    // refuses trailing text: for "12x" it stops at the x, short of end. "-1" parses as an int and
    // fails on the low bound, while for the unsigned seed it already fails in ec.
    if (text.empty() || ec != std::errc{} || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::string Bad(const std::string& option, const std::string& value, const std::string& want) {
    return "bad value '" + value + "' for " + option + ": expected " + want;
}

// Splits "--name=value" and "--name value" into pairs; the first problem found is the error.
std::optional<std::string> Collect(const std::vector<std::string>& args,
                                   std::map<std::string, std::string>& values, bool& help) {
    // The names that take a value. The two flags are matched before this list is consulted, so
    // "--join=1" is looked up here, is not found and is reported as unknown.
    static const std::vector<std::string> known = {"--variant", "--players", "--length", "--games",
                                                   "--seed",    "--states",  "--online", "--seats"};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        if (name == "--help" || name == "-h") {
            // Help ends the scan, so mistakes after it go unnoticed, while a mistake before it is
            // still returned as the error.
            help = true;
            return std::nullopt;
        }
        if (name == "--join" || name == "--wait-for-games") {
            // A flag is stored with an empty value, as later code asks only whether the key
            // exists. emplace leaves an existing key alone and answers false, which is how a
            // repeat is caught.
            if (!values.emplace(name, "").second) return name + " given more than once";
            continue;
        }
        std::optional<std::string> value;
        // The first equals sign splits, so "--states=a=b" gives the value "a=b". "--states=" gives
        // an empty value rather than none, so the next argument is not taken. The value is cut out
        // before name is shortened, since both come from the same string.
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            return "unknown argument '" + args[i] + "'";
        }
        if (!value) {
            if (i + 1 >= args.size()) return "missing value for " + name;
            // The next argument is taken whatever it looks like: in "--games --seed" the value of
            // --games is "--seed", which the number check later refuses. The increment keeps the
            // loop from reading the value as an option.
            value = args[++i];
        }
        if (!values.emplace(name, *value).second) return name + " given more than once";
    }
    return std::nullopt;
}

// "0, 1 or 2": the length indexes a variant offers.
std::string IndexList(const GameVariant& variant) {
    const int count = static_cast<int>(variant.lengths.size());
    std::string list;
    for (int i = 0; i < count; ++i) {
        // With three lengths, i = 1 adds ", " and i = 2 adds " or "; with two, the result is "0 or
        // 1".
        if (i > 0) list += i + 1 == count ? " or " : ", ";
        list += std::to_string(i);
    }
    return list;
}

// "torva or krevel".
std::string VariantChoice() {
    const auto& variants = GameVariants();
    std::string list;
    for (size_t i = 0; i < variants.size(); ++i) {
        if (i > 0) list += i + 1 == variants.size() ? " or " : ", ";
        list += VariantWord(variants[i].id);
    }
    return list;
}

std::string LengthWant(const GameVariant& variant) {
    const char* index =
        variant.lengthKind == LengthKind::DealsWon ? "rubber index" : "penalty score index";
    return IndexList(variant) + " (" + index + ") for " + VariantWord(variant.id);
}

}  // namespace

// Lower-cases ASCII letters only, whatever the locale; other bytes pass unchanged. ParseSimOptions
// compares with this word and VariantChoice prints it, so the accepted and the advertised spelling
// agree.
std::string VariantWord(GameName variant) {
    std::string word(VariantOf(variant).title);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return word;
}

// Works in stages on one map of texts: collect, fill in the online defaults, refuse options of the
// other mode, look for missing ones, then convert. Defaults go through the same checks as typed
// values. The first problem returns at once, so a caller finds options set only when there is
// neither an error nor a help request.
SimParse ParseSimOptions(const std::vector<std::string>& args) {
    SimParse result;
    std::map<std::string, std::string> values;
    if (auto error = Collect(args, values, result.help)) {
        result.error = *error;
        return result;
    }
    if (result.help) return result;
    const bool online = values.contains("--online");
    const bool waiting = values.contains("--wait-for-games");
    // Must be read before the defaults are filled in: afterwards --variant and --games are present
    // in every online run, and an omitted one could not be told from a typed one.
    const bool anyVariant = waiting && !values.contains("--variant");
    const bool endless = waiting && !values.contains("--games");
    if (online) {
        // Online the robots' defaults: one Torva game of the shortest length, seed 1.
        values.try_emplace("--variant", "torva");
        values.try_emplace("--length", "0");
        values.try_emplace("--games", "1");
        values.try_emplace("--seed", "1");
        // Has to come before --players gets its default below, or every online run would be
        // refused here.
        for (const char* offlineOnly : {"--players", "--states"}) {
            if (values.contains(offlineOnly)) {
                result.error = std::string(offlineOnly) + " is for offline play (online: --seats)";
                return result;
            }
        }
        // Satisfies the required-option and range checks that both modes share; online, the seat
        // count comes from --seats.
        values.try_emplace("--players", "2");
        if (!values.contains("--seats")) {
            result.error = "missing --seats";
            return result;
        }
    } else {
        for (const char* onlineOnly : {"--seats", "--join", "--wait-for-games"}) {
            if (values.contains(onlineOnly)) {
                result.error = std::string(onlineOnly) + " needs --online";
                return result;
            }
        }
    }
    for (const char* required : {"--variant", "--players", "--length", "--games", "--seed"}) {
        if (!values.contains(required)) {
            result.error = std::string("missing ") + required;
            return result;
        }
    }
    SimOptions options;
    const std::string& word = values["--variant"];
    const auto& variants = GameVariants();
    const auto named = std::find_if(variants.begin(), variants.end(), [&](const GameVariant& v) {
        return VariantWord(v.id) == word;
    });
    if (named == variants.end()) {
        result.error = Bad("--variant", word, VariantChoice());
        return result;
    }
    options.variant = named->id;
    const auto players = Number(values["--players"], 2, 6);
    if (!players) {
        result.error = Bad("--players", values["--players"], "2 to 6");
        return result;
    }
    // The range depends on the variant, so that has to be settled first: a variant with two
    // lengths gives 1, and --length 2 is then refused.
    const int maxLength = static_cast<int>(named->lengths.size()) - 1;
    const auto length = Number(values["--length"], 0, maxLength);
    if (!length) {
        result.error = Bad("--length", values["--length"], LengthWant(*named));
        return result;
    }
    const auto games = Number(values["--games"], 1, kMaxGames);
    if (!games) {
        result.error = Bad("--games", values["--games"], "1 to " + std::to_string(kMaxGames));
        return result;
    }
    // T is spelled out because 0 and UINT64_MAX have different types, from which it could not be
    // deduced.
    const auto seed = Number<std::uint64_t>(values["--seed"], 0, UINT64_MAX);
    if (!seed) {
        result.error = Bad("--seed", values["--seed"], "a whole number from 0");
        return result;
    }
    // An empty statesFile means that no states are written, so "--states=" would otherwise drop
    // the request without a word. The same holds for --online below, where an empty name stands
    // for offline play.
    if (values.contains("--states") && values["--states"].empty()) {
        result.error = "missing file name for --states";
        return result;
    }
    if (online) {
        if (values["--online"].empty()) {
            result.error = "missing file name for --online";
            return result;
        }
        const auto seats = Number(values["--seats"], 1, 6);
        if (!seats) {
            result.error = Bad("--seats", values["--seats"], "1 to 6");
            return result;
        }
        options.onlineFile = values["--online"];
        options.seats = *seats;
        // Waiting counts as joining even without --join, which also lifts the two-seat minimum
        // below: --seats 1 passes with either flag and is refused without one.
        options.join = values.contains("--join") || waiting;
        options.waitForGames = waiting;
        options.anyVariant = anyVariant;
        if (!options.join && options.seats < 2) {
            result.error =
                Bad("--seats", values["--seats"], "2 to 6 when the robots make the game");
            return result;
        }
    }
    options.players = *players;
    options.length = *length;
    // Zero cannot be typed, since --games starts at 1, so it is free to mean "until stopped". The
    // default of "1" only carried an endless run through the range check.
    options.games = endless ? 0 : *games;
    options.seed = *seed;
    options.statesFile = values.contains("--states") ? values["--states"] : "";
    result.options = options;
    return result;
}

// Variant names and length values are written out by hand here, while ParseSimOptions takes them
// from GameVariants(); a change there has to be repeated in this text.
std::string SimUsage() {
    return "Usage: torva-sim --variant torva|krevel --players N --length I --games G --seed S\n"
           "                 [--states FILE]\n"
           "       torva-sim --online FILE --seats N [--join | --wait-for-games] [--games G]\n"
           "                 [--variant torva|krevel] [--length I] [--seed S]\n"
           "\n"
           "Plays whole games with every seat a robot, without a window and on a virtual clock,\n"
           "checks after every committed step that the state is playable (seats, indexes, all 36\n"
           "cards in play exactly once), and prints a summary.\n"
           "\n"
           "  --variant torva|krevel  the game to play\n"
           "  --players N             seats at the table, 2 to 6\n"
           "  --length I              how long a game runs: for torva the rubber index (0 = 11,\n"
           "                          1 = 21), for krevel the penalty score index (0 = 6, 1 = 8,\n"
           "                          2 = 12)\n"
           "  --games G               games to play, 1 or more\n"
           "  --seed S                seed of the deals; each game's source follows from S and\n"
           "                          the game's number, so the same command plays the same games\n"
           "  --states FILE           write every committed game state to FILE as one JSON line,\n"
           "                          in commit order (each game starts at gameturnindex 1)\n"
           "  --online FILE           play online instead: N robot seats sign in as guests on the\n"
           "                          server of the online settings FILE (the client.conf that\n"
           "                          torva-server init writes); the first makes a game for N\n"
           "                          players, the others join it from the lobby; G games, each\n"
           "                          printed with its seats, winner, scores, steps and seconds\n"
           "  --seats N               robot seats online, 2 to 6 (1 to 6 with --join)\n"
           "  --join                  the robots join the first open game of the variant instead\n"
           "                          (a person makes a game for more players in the game)\n"
           "  --wait-for-games        each robot waits in the lobby for a game someone else\n"
           "                          made, joins it while it has a free seat, plays it to the\n"
           "                          end and waits for the next, until SIGTERM or Ctrl-C (or G\n"
           "                          games with --games); every variant unless --variant\n"
           "  --help                  show this text\n"
           "\n"
           "Exit codes: 0 all games ended with every state playable; 1 a state was impossible\n"
           "or a game got stuck (online: a game did not end on every seat with the same result);\n"
           "2 a bad command line or an unwritable FILE.\n";
}

}  // namespace torva

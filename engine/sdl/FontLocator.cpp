// Font search through fontconfig: DejaVu Sans first, then any sans font covering the characters
// the game shows (Russian text and ♠♥♦♣).
#include "engine/sdl/FontLocator.h"

#include <filesystem>
#include <memory>

#include <fontconfig/fontconfig.h>

namespace torva {
namespace {

// Loads one fontconfig configuration and one set of needed characters, then asks the same matching
// function for a regular and a bold file of each family in turn. That function answers with an
// empty path for any refusal, so the caller only tests for emptiness. The first family with a
// usable regular file ends the search. The fontconfig objects sit in owning pointers with these
// deleters, so early returns release them and only path strings leave.
struct ConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Russian letters (upper and lower case, Ё) and the suit signs U+2660 ... U+2667.
std::unique_ptr<FcCharSet, CharSetDeleter> NeededCharacters() {
    std::unique_ptr<FcCharSet, CharSetDeleter> set(FcCharSetCreate());
    for (FcChar32 c = 0x0410; c <= 0x044F; ++c) FcCharSetAddChar(set.get(), c);
    // Ё and ё lie outside the unbroken run from А to я, so the loop above does not reach them.
    FcCharSetAddChar(set.get(), 0x0401);
    FcCharSetAddChar(set.get(), 0x0451);
    for (FcChar32 c = 0x2660; c <= 0x2667; ++c) FcCharSetAddChar(set.get(), c);
    return set;
}

// The file of the best match for `family` at `weight`, or empty when it lacks a needed character.
std::string MatchFile(FcConfig* config, const char* family, int weight, const FcCharSet* needed) {
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, const_cast<FcCharSet*>(needed));
    FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    // Both substitutions must come before the match: the first applies the configuration's rules
    // and aliases, the second fills in properties still unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // Fontconfig answers with the closest font it has, which may be of another family or lack
    // characters, so the result is checked below.
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match || result != FcResultMatch) return {};
    // These two will point into `match`, which keeps ownership: they must not be freed, and the
    // path is copied into a string before `match` goes.
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int gotWeight = 0;
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &gotWeight) != FcResultMatch) {
        return {};
    }
    if (!FcCharSetIsSubset(needed, has)) return {};
    // A bold request answered with a light face is no bold face.
    if (weight >= FC_WEIGHT_BOLD && gotWeight < FC_WEIGHT_DEMIBOLD) return {};
    std::error_code error;
    const std::string path(reinterpret_cast<const char*>(file));
    // With the error code passed, a file that is gone or unreadable gives false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, error)) return {};
    return path;
}

}  // namespace

FontSearch LocateFonts() {
    FontSearch search;
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (config) {
        const auto needed = NeededCharacters();
        for (const char* family : {"DejaVu Sans", "sans-serif"}) {
            search.files.regular = MatchFile(config.get(), family, FC_WEIGHT_REGULAR, needed.get());
            if (search.files.regular.empty()) continue;
            search.files.bold = MatchFile(config.get(), family, FC_WEIGHT_BOLD, needed.get());
            if (search.files.bold.empty()) search.files.bold = search.files.regular;
            search.found = true;
            return search;
        }
    }
    // Reached when the configuration did not load or neither family gave a regular file.
    search.files = {};
    search.message = std::string("No font with Russian letters and card suit signs was found. ") +
                     "Install the Debian package " + kFontPackage + " (sudo apt-get install " +
                     kFontPackage + ") and start the game again.";
    return search;
}

}  // namespace torva

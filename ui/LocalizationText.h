// The bilingual text table: one operation per text key, the code mappings and the chat phrases.
// Every call looks the text up in the language of that moment; nothing is cached, so a language
// change shows at the next call.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "engine/Version.h"
#include "ui/Language.h"

namespace torva {

// Every key with a fixed pair of texts; each becomes a parameterless operation of
// LocalizationText. The texts themselves are in LocalizationText.cpp, one row per key.
// clang-format off
#define TORVA_LOCALIZATION_KEYS(X) \
    X(index1) X(index2) X(index12) X(index14) X(index15) X(index16) X(index17) X(index21) \
    X(index23) X(index23_1) X(index24) X(index25) X(index26) X(index30) X(index31) X(index32) \
    X(index33) X(index34) X(index37) X(index41) X(index43) X(index45) X(index46) X(index47) \
    X(index48) X(index49) X(index50) X(index51) X(index52) X(index50_1) X(index50_3) X(index53) \
    X(index54) X(index55) X(index56) X(index57) X(index58) X(index61) X(index65) X(index66) \
    X(index68) X(index69) X(index70) X(index76) X(index86) X(index92) X(index93) X(index94) \
    X(index94_1) X(index96) X(index96_1) X(index96_2) X(index96_2_1) X(index96_3) X(index96_4) \
    X(index96_6) X(index96_7) X(index97_0) X(index97_1) X(index97_2) X(index97_3) X(index97_4) \
    X(index97_5) X(index97_6) X(index101) X(index204) X(index205) X(index206) X(index208) \
    X(index209) X(index210) X(index211)
// clang-format on

class LocalizationText {
public:
    // One row of the table.
    struct Entry {
        std::string_view key;
        std::string_view ru;
        std::string_view en;
    };

    explicit LocalizationText(const Language& language, std::string version = kVersionText);

#define TORVA_DECLARE_TEXT(key) std::string key() const;
    TORVA_LOCALIZATION_KEYS(TORVA_DECLARE_TEXT)
#undef TORVA_DECLARE_TEXT

    // "This <version> version is not supported! ..." with the application's version.
    std::string index42() const;
    // The chat phrases in the current language, in the order of MessageText().
    std::vector<std::string> index100() const;
    // The chat phrases as pairs.
    static std::vector<TextPair> MessageText();

    // A DataGameScore.resultat code (ScoreResultat) → its word; unknown → "".
    std::string ResultLabel(ScoreResultat resultat) const;
    // A stored variant number (indexgamename) → the variant's name; unknown → "".
    std::string GameLabel(GameName game) const;
    // ConfigSystem.indexlevelbot → the robot level's name; unknown (0 too) → "Auto".
    std::string GetLevelName(int level) const;
    // A GameHistoryEnyEvent code → the combination's name ("31" for point31); others → "".
    std::string GetEventCombo(GameHistoryEnyEvent anyevent) const;

    // text[selectlang]; a language other than English reads the Russian text.
    static std::string localization(const TextPair& text, int selectlang);
    std::string localization(const TextPair& text) const;

    // The text of a key of the table in the current language; "" for a key it does not hold.
    std::string ByKey(std::string_view key) const;

    // All rows of the table (the keys above, in order).
    static std::span<const Entry> Table();

private:
    std::string Pick(const Entry& entry) const;

    const Language& language_;
    std::string version_;
};

}  // namespace torva

// The world's current language and the event that tells the screens it changed.
#pragma once

#include <array>
#include <string>

#include "engine/Event.h"

namespace torva {

// A text in both languages, Russian first.
using TextPair = std::array<std::string, 2>;

class Language {
public:
    static constexpr int kRussian = 0;
    static constexpr int kEnglish = 1;

    // 0 Russian, 1 English; Russian until the configuration is loaded.
    int selectlang() const { return selectlang_; }

    // Sets the language without telling anyone (the configuration raises the event itself
    // once it has applied everything else). A stored value may be anything: unknown → Russian.
    void SetSelectLang(int lang);
    // Sets the language and raises GlobalChangeLang.
    void SetLanguage(int lang);

    // Raised whenever the language is set; the label components listen to it.
    Event<> GlobalChangeLang;

private:
    int selectlang_ = kRussian;
};

}  // namespace torva

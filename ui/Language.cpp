// The world's current language.
#include "ui/Language.h"

namespace torva {

void Language::SetSelectLang(int lang) {
    selectlang_ = lang == kEnglish ? kEnglish : kRussian;
}

void Language::SetLanguage(int lang) {
    SetSelectLang(lang);
    GlobalChangeLang.Invoke();
}

}  // namespace torva

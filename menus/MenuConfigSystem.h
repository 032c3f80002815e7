// The configuration screen's start-up: default names for the seats that have none stored and, at
// the very first start, the language of the device. The configuration panels come later.
#pragma once

#include <functional>
#include <string>

namespace torva {

class CoreController;
class Language;

class MenuConfigSystem {
public:
    // Reads an environment variable; "" when it is not set.
    using Environment = std::function<std::string(const char* name)>;

    // `environment` answers the locale variables; the process environment by default.
    MenuConfigSystem(CoreController& core, Language& language,
                     Environment environment = ProcessEnvironment);

    // The start-up: the stored record with a name for every seat, then the language (the
    // device's at the first start, else the stored one), announced to the screens.
    void Start();
    // Loads the stored record and gives every seat up to `limitplayers` a name, saving when one
    // was added.
    void SetLocalPlayersName();
    // Applies a language (0 Russian, 1 English), announces it and stores it.
    void AskSelectLang(int indexbutton);

    // The device's language from its locale: Russian when the first set of LC_ALL, LC_MESSAGES
    // and LANG starts with "ru", else English.
    static int DeviceLanguage(const Environment& environment);
    // "№" and the seat counted from 1.
    static std::string DefaultPlayerName(int seat);
    static std::string ProcessEnvironment(const char* name);

    CoreController& coreController;

private:
    Language& language_;
    Environment environment_;
};

}  // namespace torva

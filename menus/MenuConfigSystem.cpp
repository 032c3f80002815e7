// The configuration screen's start-up.
#include "menus/MenuConfigSystem.h"

#include <algorithm>
#include <cstdlib>

#include "core/CoreController.h"
#include "menus/Language.h"

namespace torva {

MenuConfigSystem::MenuConfigSystem(CoreController& core, Language& language,
                                   Environment environment)
    : coreController(core), language_(language), environment_(std::move(environment)) {}

std::string MenuConfigSystem::ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

int MenuConfigSystem::DeviceLanguage(const Environment& environment) {
    if (!environment) return Language::kEnglish;
    // The order in which the C library itself chooses the language of messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = environment(name);
        if (value.empty()) continue;
        return value.starts_with("ru") ? Language::kRussian : Language::kEnglish;
    }
    return Language::kEnglish;
}

std::string MenuConfigSystem::DefaultPlayerName(int seat) {
    return "\xE2\x84\x96" + std::to_string(seat + 1);  // №
}

void MenuConfigSystem::Start() {
    SetLocalPlayersName();
    ConfigSystem& config = coreController.configSystem;
    language_.SetSelectLang(config.systemlanguage);
    if (config.startselectlang) {
        config.startselectlang = false;
        coreController.saveController.ConfigSave();
        AskSelectLang(DeviceLanguage(environment_));
    } else {
        language_.GlobalChangeLang.Invoke();
    }
}

void MenuConfigSystem::SetLocalPlayersName() {
    coreController.saveController.ConfigLoad();
    ConfigSystem& config = coreController.configSystem;
    // The count comes from the store: never more rows than a device keeps names for.
    const auto wanted =
        static_cast<size_t>(std::clamp(config.limitplayers, 0, CoreController::limitplayers));
    if (config.playernames.size() >= wanted) return;
    while (config.playernames.size() < wanted) {
        config.playernames.push_back(
            DefaultPlayerName(static_cast<int>(config.playernames.size())));
    }
    coreController.saveController.ConfigSave();
}

void MenuConfigSystem::AskSelectLang(int indexbutton) {
    ConfigSystem& config = coreController.configSystem;
    config.systemlanguage =
        indexbutton == Language::kEnglish ? Language::kEnglish : Language::kRussian;
    language_.SetLanguage(config.systemlanguage);
    coreController.saveController.ConfigSave();
}

}  // namespace torva

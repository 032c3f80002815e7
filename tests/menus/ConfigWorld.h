// A headless menu world with the configuration panels built: the real store and flow of the menu
// world, the notices, and the table's card back and face choices recorded as they arrive.
#pragma once

#include <memory>
#include <vector>

#include "engine/CheckBox.h"
#include "engine/ScrollList.h"
#include "engine/TextInput.h"
#include "menus/ConfigPanel.h"
#include "menus/PlayerNamePanel.h"
#include "menus/SubmenuPanel.h"
#include "tests/menus/MenuWorld.h"
#include "ui/PopupMessage.h"
#include "ui/SelectedScroll.h"

namespace torva::test {

class ConfigWorld : public MenuWorld {
public:
    // `panelsLocale` is the device's locale as the panels' start-up sees it.
    explicit ConfigWorld(MenuConfigSystem::Environment environment = NoLocale,
                         MenuConfigSystem::Environment panelsLocale = RussianLocale)
        : MenuWorld(std::move(environment)) {
        notices.Stretch();
        popup = std::make_unique<PopupMessage>(
            core(), notices, notices, [](int) { return std::nullopt; }, popupDestroy, [] {});
        panels = std::make_unique<MenuConfigSystem>(
            core(), language,
            MenuConfigSystem::Screens{menus,
                                      *audio,
                                      *popup,
                                      *ask,
                                      texts,
                                      screenTexts,
                                      *menu,
                                      [this](int i) { shirts.push_back(i); },
                                      [this](int i) { faces.push_back(i); },
                                      [this] { ++leaves; },
                                      {}},
            std::move(panelsLocale));
    }
    ~ConfigWorld() {
        panels.reset();
        popup.reset();
    }

    void Start() {
        panels->Start();
        menu->Start();
    }
    ConfigPanel& config() { return panels->configPanel(); }
    PlayerNamePanel& names() { return panels->namesPanel(); }
    SubmenuPanel& submenu() { return panels->submenu(); }
    const ConfigSystem& stored() {
        storedCopy = Stored<ConfigSystem>("configsystem").value_or(ConfigSystem{});
        return storedCopy;
    }
    // The text of the separate notice and of the newest queued one ("" when none).
    std::string OnceNotice() { return NoticeText(popup->Once()); }
    std::string LastNotice() {
        const auto list = popup->messagelist();
        return list.empty() ? std::string() : NoticeText(list.back());
    }
    static std::string NoticeText(Node* view) {
        if (view == nullptr) return {};
        auto* notice = view->GetComponent<PopupNotice>();
        return notice != nullptr ? notice->text.text : std::string();
    }
    // Types `text` into a names row and ends the edit there.
    void EditName(int row, const std::string& text) {
        TextInput& input = *names().prefPlayerNamescorelist()[static_cast<size_t>(row)].InputField;
        Tap(input);
        input.SetText(text);
        scene.Submit();
    }
    std::vector<std::string> RowTexts() {
        std::vector<std::string> shown;
        for (const auto& row : names().prefPlayerNamescorelist()) {
            shown.push_back(row.InputField->text());
        }
        return shown;
    }

    Node& notices = scene.Root().Add<Node>("notices");
    Event<Node*> popupDestroy;
    std::unique_ptr<PopupMessage> popup;
    std::unique_ptr<MenuConfigSystem> panels;
    std::vector<int> shirts;
    std::vector<int> faces;
    int leaves = 0;
    ConfigSystem storedCopy;
};

}  // namespace torva::test

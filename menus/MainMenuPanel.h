// The main menu's panel: the game's title and a fan of aces, the variant selector (Torva or
// Krevel), the three mode buttons (online closed, with a note, until online play is configured)
// and the version.
// It only builds and labels the controls; MenuController gives them their actions.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torva {

class Button;
class Image;
class Label;
class Language;
class LocalizationText;
class Node;
class Panel;
class ScreenTexts;
class TogglesController;

class MainMenuPanel {
public:
    // Builds the panel inside `parent`, stretched over it; every button plays `sound` when
    // pressed.
    MainMenuPanel(Node& parent, const LocalizationText& texts, const ScreenTexts& screenTexts,
                  const Language& language, std::function<void()> sound);

    // Writes every text in the current language.
    void RefreshTexts();
    // A button to another screen in the rows under the modes (up to six), labelled by the
    // screens' text `key`.
    Button& AddExtra(const std::string& name, const std::string& key, std::function<void()> sound);
    // Whether the world has an online client: the online button opens and its note goes;
    // otherwise it stays closed and the note tells how to configure online play.
    void SetOnlineConfigured(bool configured);

    Panel& root() const { return *root_; }
    TogglesController& ToggleSelectGame() const { return *toggleSelectGame_; }
    Button& ButSingle() const { return *single_; }
    Button& ButFriend() const { return *friend_; }
    Button& ButNet() const { return *net_; }
    Label& netNote() const { return *netNote_; }
    Label& versionthis() const { return *version_; }
    Label& title() const { return *title_; }

private:
    struct Extra {
        Button* button;
        std::string key;
    };
    static constexpr float kExtraTextSize = 30;
    static constexpr float kExtraTextInset = 16;

    void PlaceExtras();
    void BuildTitle(Node& column);
    void BuildLogo(Node& column);
    void BuildVariantSelector(Node& column, const std::function<void()>& sound);
    void BuildModes(Node& column, const std::function<void()>& sound);

    const LocalizationText& texts_;
    const ScreenTexts& screenTexts_;
    const Language& language_;
    Panel* root_;
    Label* title_ = nullptr;
    Label* subtitle_ = nullptr;
    std::vector<Image*> logoCards_;
    Label* variantCaption_ = nullptr;
    std::vector<Button*> variants_;
    TogglesController* toggleSelectGame_ = nullptr;
    Button* single_ = nullptr;
    Button* friend_ = nullptr;
    Button* net_ = nullptr;
    Label* netNote_ = nullptr;
    Label* version_ = nullptr;
    Node* column_ = nullptr;
    std::vector<Extra> extras_;
};

}  // namespace torva

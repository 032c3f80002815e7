// The login panel.
#include "online/LoginPanel.h"

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/TextInput.h"
#include "menus/MenuLook.h"
#include "online/NetController.h"
#include "table/PlayerIconGUI.h"
#include "ui/Awaiting.h"
#include "ui/LocalizationText.h"
#include "ui/NoticeColour.h"
#include "ui/PopupMessage.h"
#include "ui/ScreenTexts.h"
#include "ui/UIOnClick.h"

namespace torva {

namespace {

using namespace menulook;

// The window is 80 units wider than a field, so a centred field keeps a margin of 40 on each side.
constexpr float kWindowWidth = 660;
constexpr float kFieldWidth = 580;
constexpr float kFieldHeight = 84;
// Longer than any address or password a person types; a pasted page stops here.
constexpr int kFieldLimit = 128;

Label& MakeCaption(Node& window, const std::string& name, float top) {
    Label& caption = MakeLabel(window, name, kCaptionSize, kCream);
    PlaceTop(caption, top, {kFieldWidth, 48});
    caption.halign = HAlign::Left;
    return caption;
}

TextInput& MakeField(Node& window, const std::string& name, float top, bool masked) {
    TextInput& input = window.Add<TextInput>(name, masked);
    PlaceTop(input, top, {kFieldWidth, kFieldHeight});
    input.color = kCardStock;
    input.characterLimit = kFieldLimit;
    // A long address runs under the frame's edge instead of over the window.
    input.clipChildren = true;
    // The text node is looked up by name and cast; if there is none, or it is not a label, the
    // field keeps its own font size.
    if (auto* text = dynamic_cast<Label*>(input.Find("text"))) text->fontSize = kCaptionSize;
    return input;
}

}  // namespace

LoginPanel::LoginPanel(Node& parent, Parts parts) : parts_(std::move(parts)) {
    // A dimmed screen under a window: taps beside the window do nothing.
    root_ = &parent.Add<Panel>("PanelLogin", Color{0, 0, 0, 0.6f});
    root_->Stretch();
    Node& column = MakeColumn(*root_, "column");
    Panel& window = column.Add<Panel>("window", kCloth);
    PlaceTop(window, 70, {kWindowWidth, 1140});
    title_ = &MakeLabel(window, "title", kHeadingSize - 12, kCream);
    title_->bold = true;
    // With wrapping off, a longer translation has to fit one line, so it may shrink as far as the
    // caption size.
    title_->wrap = false;
    title_->minFontSize = kCaptionSize;
    PlaceTop(*title_, 28, {kFieldWidth - 80, 76});
    BuildFields(window);
    BuildButtons(window);
    // Must follow both builders: it writes through the caption and button pointers, which stay
    // null until those have run.
    RefreshTexts();
    root_->SetActive(false);
}

void LoginPanel::BuildFields(Node& window) {
    emailCaption_ = &MakeCaption(window, "emailCaption", 120);
    loginInput_ = &MakeField(window, "LoginInput", 170, false);
    loginInput_->placeholder = "name@example.com";
    // Runs when the text is changed by typing. ActionInputLogin writes the text back without
    // notifying, so the handler does not call itself again.
    loginInput_->onValueChanged.Add([this](const std::string& text) { ActionInputLogin(text); });
    passwordCaption_ = &MakeCaption(window, "passwordCaption", 272);
    passwordInput_ = &MakeField(window, "PasswordInput", 322, true);
    passwordInput_->onValueChanged.Add(
        [this](const std::string& text) { ActionInputPassword(text); });
    resetHint_ = &MakeLabel(window, "resetHint", kNoteSize - 4, kCream);
    PlaceTop(*resetHint_, 414, {kFieldWidth, 44});
    resetHint_->wrap = false;
    resetHint_->minFontSize = kNoteSize - 8;
    info_ = &MakeLabel(window, "Logininfo", kNoteSize, kGold);
    PlaceTop(*info_, 470, {kFieldWidth, 150});
    Image& spinner = window.Add<Image>("spinner", PlayerIconGUI::kRingPicture);
    // Beside the title: the information text stays readable while the spinner turns.
    PlaceTop(spinner, 30, {72, 72}, 254);
    // A quarter of the ring is left open, so that its turning can be seen.
    spinner.fillAmount = 0.75f;
    spinner.color = kCream;
    spinner.AddComponent<Awaiting>();
    spinner.SetActive(false);
    spinner_ = &spinner;
}

void LoginPanel::BuildButtons(Node& window) {
    // The three request buttons share this parent, which lets SetBusy disable and dim them in one
    // step.
    actions_ = &window.Add<Node>("actions");
    actions_->Stretch();
    auto button = [&](const char* name, float top) -> Button& {
        Button& made = MakeButton(*actions_, name, parts_.sound);
        PlaceTop(made, top, {kFieldWidth, kButtonHeight - 8});
        made.label().sizeDelta = {-32, 0};
        made.label().wrap = false;
        made.label().minFontSize = kButtonTextSize - 8;
        return made;
    };
    enter_ = &button("ButEnter", 640);
    enter_->color = kGold;
    enter_->onClick.Add([this] { ButtonTryEnter(); });
    registration_ = &button("ButRegistration", 748);
    registration_->onClick.Add([this] { ButtonTryRegistration(); });
    dropPassword_ = &button("ButDropPassword", 856);
    dropPassword_->onClick.Add([this] { ButtonDropPassword(); });
    // Built on the window and not under actions_, so the panel can still be closed while SetBusy
    // holds the other buttons.
    close_ = &MakeCloseButton(window, "ButClose");
    close_->AddComponent<UIOnClick>(parts_.sound);
    close_->onClick.Add([this] { ActionHidePanelLogin(); });
}

void LoginPanel::RefreshTexts() {
    const ScreenTexts& labels = parts_.labels;
    title_->text = labels.Get("login_title");
    emailCaption_->text = labels.Get("login_email");
    passwordCaption_->text = labels.Get("login_password");
    resetHint_->text = labels.Get("login_reset_hint");
    enter_->label().text = labels.Get("login_enter");
    registration_->label().text = labels.Get("login_register");
    dropPassword_->label().text = labels.Get("login_reset");
    close_->label().text = labels.Get("close");
}

// Looks at the whole chain of parents: a login panel left switched on inside a hidden online panel
// does not count as shown.
bool LoginPanel::shown() const {
    return root_->activeInHierarchy();
}

void LoginPanel::ActionShowPanelLogin() {
    ShowStored();
    info_->text.clear();
    RefreshTexts();
    root_->SetActive(true);
}

void LoginPanel::ActionHidePanelLogin() {
    root_->SetActive(false);
}

// Goes the same way as typing, so putting the stored values back also saves the configuration,
// once for each field.
void LoginPanel::ShowStored() {
    ActionInputLogin(parts_.core.configSystem.login);
    ActionInputPassword(parts_.core.configSystem.password);
}

void LoginPanel::ActionInputLogin(const std::string& _str) {
    loginInput_->SetTextWithoutNotify(_str);
    // Reads the text back from the field, so the configuration holds what the field kept and not
    // the raw argument. ShowStored passes in this very string; that works because `_str` is no
    // longer needed once the field is set.
    parts_.core.configSystem.login = loginInput_->text();
    parts_.core.saveController.ConfigSave();
}

void LoginPanel::ActionInputPassword(const std::string& _str) {
    passwordInput_->SetTextWithoutNotify(_str);
    // Saved with the configuration into the credential store, never into the preference store.
    parts_.core.configSystem.password = passwordInput_->text();
    parts_.core.saveController.ConfigSave();
}

bool LoginPanel::EnteredValid() {
    // Both conditions must hold: a good address with an empty password fails just as a bad address
    // does, and both give the same notice.
    if (parts_.net.CheckEmail(loginInput_->text()) && !passwordInput_->text().empty()) return true;
    parts_.popup.SetOnceFastText(parts_.texts.index47(), NoticeColour::White);
    return false;
}

void LoginPanel::ButtonTryEnter() {
    if (!EnteredValid()) return;
    // The cover goes up before the request starts, so that a quick answer finds it there to take
    // down. Raising it also brings on SetBusy through the watch that MenuOnline puts on it. An
    // empty hook is skipped.
    if (parts_.showBlock) parts_.showBlock();
    // Nothing is passed along, because each change of a field has already put its text into the
    // configuration, where the request reads it.
    parts_.net.ActionTryEnter();
}

void LoginPanel::ButtonTryRegistration() {
    if (!EnteredValid()) return;
    // Does not call showBlock, unlike entering; the outcome is read in the information text.
    parts_.net.ActionTryRegistration();
}

void LoginPanel::ButtonDropPassword() {
    if (!EnteredValid()) return;
    parts_.net.ActionDropPassword();
}

void LoginPanel::SetInfoLogin(const std::string& _str) {
    // Hidden and shown again, so that a repeated answer is seen to come anew.
    info_->SetActive(false);
    info_->text = _str;
    info_->SetActive(true);
}

void LoginPanel::SetBusy(bool busy) {
    // Set on the common parent, so the buttons' own states stay untouched and come back as they
    // were.
    actions_->interactable = !busy;
    actions_->alpha = busy ? 0.5f : 1;
    spinner_->SetActive(busy);
}

}  // namespace torva

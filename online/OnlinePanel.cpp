// The online panel's view.
#include "online/OnlinePanel.h"

#include <string>
#include <vector>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/MenuLook.h"
#include "menus/PlayerGUITable.h"
#include "table/PlayerIconGUI.h"
#include "ui/Awaiting.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

using namespace menulook;

// Builds the online screen as a fixed stack of controls, all placed by hand from the top of a
// 680-wide column. The constructor runs the builders in turn; each stores pointers to its
// controls, and the text and link steps then read those pointers, so these come after the
// builders. Nodes added to the root later lie over earlier ones, which gives content, waiting
// layer, footer and login layer from back to front. Account area, waiting layer and connection
// note start hidden, and other code switches them.
constexpr float kAccountTop = 256;
constexpr float kAccountHeight = 96;
// The blocks below depend on each other: the list ends at 484 + 500 = 984, the note starts at 996
// and takes 48, the links run from 1052 to 1120, and the exit button starts at 1146. Moving one
// means moving those under it.
constexpr float kListTop = 484;
constexpr float kListHeight = 500;
constexpr float kConnectionTop = 996;
constexpr float kLinksTop = 1052;
constexpr float kLinksHeight = 68;
constexpr float kLinksGap = 12;
constexpr float kLinkTextSize = 28;
constexpr float kExitTop = 1146;
constexpr Color kWarning{1.0f, 0.62f, 0.55f, 1};

// A button of the account area that a longer text shrinks on rather than wraps.
Button& MakeAreaButton(Node& parent, const std::string& name, const std::function<void()>& sound,
                       float width, float dx) {
    Button& button = MakeButton(parent, name, sound, kCaptionSize);
    PlaceTop(button, 0, {width, kAccountHeight}, dx);
    // The text keeps 32 units less than the button's width, and may shrink by at most 6 from the
    // caption size before it no longer fits.
    button.label().sizeDelta = {-32, 0};
    button.label().wrap = false;
    button.label().minFontSize = kCaptionSize - 6;
    return button;
}

}  // namespace

// `labels` is kept by reference and read again at each RefreshTexts, so it must outlive the panel.
OnlinePanel::OnlinePanel(Node& parent, CoreController& core, LocalizationText& texts,
                         const ScreenTexts& labels, std::function<void()> sound)
    : labels_(labels) {
    root_ = &parent.Add<Panel>("PanelOnline", kCloth);
    root_->Stretch();
    Node& column = MakeColumn(*root_, "column");
    BuildContent(column, core, texts, sound);
    BuildBlock();
    BuildFooter(sound);
    loginLayer_ = &root_->Add<Node>("loginLayer");
    loginLayer_->Stretch();
    // Writes through the controls' pointers, so every builder must have run; before that they are
    // null.
    RefreshTexts();
    root_->SetActive(false);
}

void OnlinePanel::BuildContent(Node& column, CoreController& core, LocalizationText& texts,
                               const std::function<void()>& sound) {
    title_ = &MakeLabel(column, "title", kHeadingSize, kCream);
    title_->bold = true;
    PlaceTop(*title_, 36, {680, 88});
    localPlayer_ = &prefPlayerGUITable(column, core, texts, core.random());
    PlaceTop(localPlayer_->node(), 134, PlayerGUITable::kSize);
    // The row's light texts on a dark plate.
    localPlayer_->bgimage.color = kClothDark;
    // The area takes 256 to 352, between the player's row and the make-game button at 368. It
    // keeps its room while hidden, since nothing here moves up.
    BuildAccount(column, sound);
    makeGame_ = &MakeButton(column, "ButMakeGame", sound);
    PlaceTop(*makeGame_, 368, {580, kButtonHeight});
    makeGame_->color = kGold;
    Image& plate = column.Add<Image>("listPlate");
    PlaceTop(plate, kListTop, {680, kListHeight});
    plate.color = kClothDark;
    listArea_ = &plate.Add<Node>("listArea");
    listArea_->Stretch();
}

// The login button and PanelLogout share one strip and would overlap if shown together. Neither is
// switched off here; the whole area is, so the caller must pick one of the two before showing it.
void OnlinePanel::BuildAccount(Node& column, const std::function<void()>& sound) {
    account_ = &column.Add<Node>("AccountPanel");
    PlaceTop(*account_, kAccountTop, {680, kAccountHeight});
    login_ = &MakeAreaButton(*account_, "ButLogin", sound, 580, 0);
    logoutArea_ = &account_->Add<Node>("PanelLogout");
    logoutArea_->Stretch();
    // Two buttons of 330 centred at -175 and 175 cover -340 to -10 and 10 to 340: the full 680
    // with a gap of 20.
    logout_ = &MakeAreaButton(*logoutArea_, "ButLogout", sound, 330, -175);
    cabinet_ = &MakeAreaButton(*logoutArea_, "ButCabinet", sound, 330, 175);
    account_->SetActive(false);
}

void OnlinePanel::BuildBlock() {
    // Over the content, under the footer: the way back stays open while the server is silent.
    Panel& block = root_->Add<Panel>("blockcontent", Color{0, 0, 0, 0.55f});
    block.Stretch();
    block_ = &block;
    Node& column = MakeColumn(block, "column");
    Image& spinner = column.Add<Image>("spinner", PlayerIconGUI::kRingPicture);
    PlaceTop(spinner, 560, {120, 120});
    // A full ring would look the same at every angle; with a quarter left out its turning can be
    // seen.
    spinner.fillAmount = 0.75f;
    spinner.color = kCream;
    spinner.AddComponent<Awaiting>();
    waiting_ = &MakeLabel(column, "waiting", kCaptionSize, kCream);
    PlaceTop(*waiting_, 700, {640, 56});
    block.SetActive(false);
}

void OnlinePanel::BuildFooter(const std::function<void()>& sound) {
    Node& footer = MakeColumn(*root_, "footer");
    connection_ = &MakeLabel(footer, "connectionNote", kNoteSize, kWarning);
    PlaceTop(*connection_, kConnectionTop, {680, 48});
    // The note has a height for one line only, so a longer text shrinks instead of wrapping into
    // the links.
    connection_->wrap = false;
    connection_->minFontSize = kNoteSize - 6;
    connection_->SetActive(false);
    links_ = &footer.Add<Node>("links");
    PlaceTop(*links_, kLinksTop, {680, kLinksHeight});
    auto link = [&](const char* name) -> Button& {
        Button& button = MakeButton(*links_, name, sound, kLinkTextSize);
        button.label().bold = false;
        button.label().wrap = false;
        // Clear of the edges on a small screen too: a longer word gets smaller.
        button.label().sizeDelta = {-40, 0};
        button.label().minFontSize = kLinkTextSize - 6;
        return button;
    };
    eula_ = &link("ButEULA");
    privacy_ = &link("ButPrivacy");
    site_ = &link("ButSite");
    exit_ = &MakeButton(footer, "ButExit", sound);
    PlaceTop(*exit_, kExitTop, {580, kButtonHeight});
    // The link buttons have no place until this call; SetLinks repeats it whenever the choice
    // changes.
    LayOutLinks();
}

void OnlinePanel::SetLinks(bool eula, bool privacy, bool site) {
    eula_->SetActive(eula);
    privacy_->SetActive(privacy);
    site_->SetActive(site);
    LayOutLinks();
}

// Shares the row's 680 units equally among the links that are switched on, keeping their order, so
// a hidden one leaves no hole.
void OnlinePanel::LayOutLinks() {
    std::vector<Button*> shown;
    for (Button* button : {eula_, privacy_, site_}) {
        if (button->activeSelf()) shown.push_back(button);
    }
    // With no link shown the count is 0 and there is no width to work out.
    if (shown.empty()) return;
    const auto count = static_cast<float>(shown.size());
    const float width = (680 - kLinksGap * (count - 1)) / count;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Offsets count from the row's centre, so its left edge is -340. Two links get (680 - 12)
        // / 2 = 334 each, at -173 and 173; a single one gets 680 at 0.
        const float dx = -340 + width / 2 + static_cast<float>(i) * (width + kLinksGap);
        PlaceTop(*shown[i], 0, {width, kLinksHeight}, dx);
    }
}

// Covers hidden controls too, so they show the right language when they appear. The player's row
// is not written here.
void OnlinePanel::RefreshTexts() {
    title_->text = labels_.Get("online_title");
    login_->label().text = labels_.Get("online_login");
    logout_->label().text = labels_.Get("online_logout");
    cabinet_->label().text = labels_.Get("online_cabinet");
    makeGame_->label().text = labels_.Get("online_make_game");
    waiting_->text = labels_.Get("online_waiting");
    connection_->text = labels_.Get("online_no_connection");
    eula_->label().text = labels_.Get("link_eula");
    privacy_->label().text = labels_.Get("link_privacy");
    site_->label().text = labels_.Get("link_site");
    exit_->label().text = labels_.Get("to_menu");
}

}  // namespace torva

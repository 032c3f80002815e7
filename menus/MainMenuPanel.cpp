// The main menu's panel.
#include "menus/MainMenuPanel.h"

#include <algorithm>
#include <string>

#include "core/GameVariant.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "menus/MenuLook.h"
#include "ui/Language.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"
#include "ui/ToggleSingle.h"
#include "ui/TogglesController.h"

namespace torva {

namespace {

using namespace menulook;

// Builds the main menu as one column: title, fan of aces, variant selector, mode buttons, extra
// buttons and a version line. The constructor creates the fixed parts and keeps pointers to them,
// and RefreshTexts then writes their captions, so it can be run again after a language change.
// Extra buttons are added later through AddExtra, which lays all of them out anew.
// SetOnlineConfigured switches the online mode button and its note, which are opposites: the note
// shows only while the button is disabled.
constexpr float kLogoBase = 424;  // where the fan's cards meet, from the column's top
constexpr Vec2 kLogoCard{120, 180};
constexpr int kAce = 14;
constexpr float kGroupWidth = 640;  // the variant buttons' row
constexpr float kVariantGap = 20;

// The face of a card in the set of the language: Russian letters or English ones.
std::string AceName(int suit, int lang) {
    const char* set =
        lang == Language::kEnglish ? "ImageCards/cardsfullhdeng/" : "ImageCards/cardsfullhdrus/";
    // Pictures are numbered through the suits, 13 to each, with rank 2 at the start of a suit. The
    // aces of suits 0 to 3 are therefore 12, 25, 38 and 51.
    return set + std::to_string(13 * suit + kAce - 2);
}

}  // namespace

MainMenuPanel::MainMenuPanel(Node& parent, const LocalizationText& texts,
                             const ScreenTexts& screenTexts, const Language& language,
                             std::function<void()> sound)
    : texts_(texts), screenTexts_(screenTexts), language_(language) {
    root_ = &parent.Add<Panel>("PanelGUIMenu", kCloth);
    root_->Stretch();
    Node& column = MakeColumn(*root_, "column");
    column_ = &column;
    BuildTitle(column);
    BuildLogo(column);
    BuildVariantSelector(column, sound);
    BuildModes(column, sound);
    version_ = &MakeLabel(column, "versionthis", kNoteSize, {kCream.r, kCream.g, kCream.b, 0.7f});
    PlaceTop(*version_, 1238, {680, 40});
    // Has to come after all the Build calls and the pointers they set, because it writes through
    // them without checking. The version label gets no text here.
    RefreshTexts();
}

void MainMenuPanel::BuildTitle(Node& column) {
    title_ = &MakeLabel(column, "title", kTitleSize, kCream);
    title_->bold = true;
    PlaceTop(*title_, 56, {680, 120});
    subtitle_ = &MakeLabel(column, "subtitle", 34, {kCream.r, kCream.g, kCream.b, 0.85f});
    PlaceTop(*subtitle_, 176, {680, 48});
}

void MainMenuPanel::BuildLogo(Node& column) {
    // Four aces fanned out from one point, as a hand is held.
    constexpr float kAngles[] = {-30, -10, 10, 30};  // clockwise
    constexpr float kShifts[] = {-30, -10, 10, 30};
    for (int suit = 0; suit < 4; ++suit) {
        Image& card = column.Add<Image>("logo" + std::to_string(suit));
        PlaceTop(card, kLogoBase, kLogoCard, kShifts[suit]);
        // An upright card 180 high standing on 424 reaches up to 244, just under the subtitle,
        // which ends at 224.
        card.pivot = {0.5f, 0};  // turned about its bottom edge
        card.rotation.z = kAngles[suit];
        logoCards_.push_back(&card);
    }
}

void MainMenuPanel::BuildVariantSelector(Node& column, const std::function<void()>& sound) {
    variantCaption_ = &MakeLabel(column, "variantCaption", kCaptionSize, kCream);
    PlaceTop(*variantCaption_, 450, {680, 48});
    Node& group = column.Add<Node>("ToggleSelectGame");
    PlaceTop(group, 500, {kGroupWidth, 100});
    std::vector<ToggleSingle*> toggles;
    // One button per variant, side by side across the group, in the order of their numbers: the
    // toggle's value is the variant's number.
    const auto count = static_cast<float>(GameVariants().size());
    // The gaps are taken off first and the rest is shared equally: two variants get (640 - 20) / 2
    // = 310 each, three get 200.
    const float width = (kGroupWidth - kVariantGap * (count - 1)) / count;
    for (size_t i = 0; i < GameVariants().size(); ++i) {
        Button& button = MakeButton(group, "variant" + std::to_string(i), sound);
        button.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        button.sizeDelta = {width, 100};
        // Positions are measured from the group's centre, so the first button starts at the left
        // edge, -320. With two variants the centres are -165 and 165.
        button.anchoredPosition = {
            -kGroupWidth / 2 + width / 2 + static_cast<float>(i) * (width + kVariantGap), 0};
        auto& toggle = button.AddComponent<ToggleSingle>();
        toggle.checkmark->color = kGold;
        Label& tick = toggle.checkmark->Add<Label>("tick", "\xE2\x9C\x93", kButtonTextSize);  // ✓
        // Anchored to the left edge over the full height of the checkmark, so the tick is a strip
        // 56 wide, set in by 10, whatever width the button has.
        tick.SetAnchors({0, 0}, {0, 1});
        tick.pivot = {0, 0.5f};
        tick.sizeDelta = {56, 0};
        tick.anchoredPosition = {10, 0};
        tick.bold = true;
        tick.color = kInk;
        toggles.push_back(&toggle);
        variants_.push_back(&button);
    }
    // The toggles are handed over in the order they were made; adding them in another order would
    // break the match between a toggle's value and its variant number.
    toggleSelectGame_ = &group.AddComponent<TogglesController>(std::move(toggles));
}

void MainMenuPanel::BuildModes(Node& column, const std::function<void()>& sound) {
    auto mode = [&](const char* name, float top) -> Button& {
        Button& button = MakeButton(column, name, sound);
        PlaceTop(button, top, {580, kButtonHeight});
        return button;
    };
    single_ = &mode("ButSingle", 640);
    friend_ = &mode("ButFriend", 756);
    net_ = &mode("ButNet", 872);
    // The online mode starts out disabled with its note showing, until SetOnlineConfigured(true)
    // is called.
    Disable(*net_);
    netNote_ = &MakeLabel(column, "netNote", kNoteSize, kCream);
    // One line: a longer note gets smaller rather than run into the buttons under it.
    netNote_->wrap = false;
    netNote_->minFontSize = kNoteSize - 8;
    PlaceTop(*netNote_, 980, {680, 44});
}

void MainMenuPanel::RefreshTexts() {
    title_->text = screenTexts_.Get("app_title");
    subtitle_->text = screenTexts_.Get("app_subtitle");
    // The card faces carry letters, so the pictures change with the language just as the captions
    // do.
    for (size_t suit = 0; suit < logoCards_.size(); ++suit) {
        logoCards_[suit]->sprite = AceName(static_cast<int>(suit), language_.selectlang());
    }
    variantCaption_->text = screenTexts_.Get("game_variant");
    // variants_ was filled from GameVariants() in the same order, so one index serves both lists.
    for (size_t i = 0; i < variants_.size(); ++i) {
        variants_[i]->label().text = texts_.ByKey(GameVariants()[i].nameKey);
    }
    single_->label().text = screenTexts_.Get("mode_single");
    friend_->label().text = screenTexts_.Get("mode_friend");
    net_->label().text = screenTexts_.Get("mode_net");
    netNote_->text = screenTexts_.Get("net_not_configured");
    for (const Extra& extra : extras_) extra.button->label().text = screenTexts_.Get(extra.key);
}

void MainMenuPanel::SetOnlineConfigured(bool configured) {
    if (configured) {
        Enable(*net_);
    } else {
        Disable(*net_);
    }
    // Hiding the note leaves its place empty; the buttons below have fixed positions and do not
    // move up.
    netNote_->SetActive(!configured);
    RefreshTexts();
}

// Adds a button below the modes and returns it so that the caller can attach its action. The text
// key is stored with the button, because RefreshTexts needs it to rewrite the caption later.
Button& MainMenuPanel::AddExtra(const std::string& name, const std::string& key,
                                std::function<void()> sound) {
    Button& button = MakeButton(*column_, name, std::move(sound), kExtraTextSize);
    // Half a row each: a longer text gets smaller rather than a second line, clear of the edges.
    Label& label = button.label();
    // A negative width on the stretched label insets it by kExtraTextInset on each side.
    label.sizeDelta = {-2 * kExtraTextInset, 0};
    label.wrap = false;
    label.minFontSize = kExtraTextSize - 6;
    extras_.push_back({&button, key});
    // Places every extra again, not just the new one, since the width and the row split depend on
    // the count: going from three to four widens them all and moves the third to the second row.
    PlaceExtras();
    button.label().text = screenTexts_.Get(key);
    return button;
}

void MainMenuPanel::PlaceExtras() {
    // Two rows under the modes, each centred: three a row, or two when there are four.
    constexpr float kTop = 1032;
    constexpr float kHeight = 88;
    constexpr float kGap = 10;
    const int count = static_cast<int>(extras_.size());
    // Four make two rows of two, while five or six use three a row. Six is the most that two rows
    // hold.
    const int kPerRow = count == 4 || count <= 2 ? 2 : 3;
    // Two a row gives a width of (640 - 10) / 2 = 315; three a row gives (640 - 20) / 3, about
    // 206.7.
    const float kWidth =
        (640 - static_cast<float>(kPerRow - 1) * kGap) / static_cast<float>(kPerRow);
    for (int i = 0; i < count; ++i) {
        const int row = i / kPerRow;
        // The last row may be shorter: with five extras the second row holds 5 - 3 = 2.
        const int inRow = std::min(kPerRow, count - row * kPerRow);
        const int column = i % kPerRow;
        // Offsets are counted from the middle of the row's own buttons. Two of them sit half a
        // step either side of the centre, -162.5 and 162.5 at width 315, and a single one sits at
        // 0.
        const float dx =
            (static_cast<float>(column) - static_cast<float>(inRow - 1) / 2) * (kWidth + kGap);
        // The second row starts at 1032 + 98 = 1130 and ends at 1218, above the version line at
        // 1238.
        PlaceTop(*extras_[static_cast<size_t>(i)].button,
                 kTop + static_cast<float>(row) * (kHeight + kGap), {kWidth, kHeight}, dx);
    }
}

}  // namespace torva

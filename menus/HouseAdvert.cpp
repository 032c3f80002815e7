// The game's own rewarded advert.
#include "menus/HouseAdvert.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "menus/MenuLook.h"
#include "table/CardNames.h"
#include "table/PlayerIconGUI.h"
#include "ui/AudioController.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

using namespace menulook;

// Runs a full-screen rewarded advert made of the game's own texts and card suits. Start and
// RequestAd begin a short timed load, and Loaded then announces through AdElementRewardCallBack
// that an advert can be shown. ShowRewardedAd uses up that loaded advert and starts a per-frame
// watch, which refreshes the countdown until the viewing time is reached. Close hides the panel,
// pays the reward if the time was reached, and starts the next load, so the cycle repeats.
constexpr Color kBurgundy{0.30f, 0.06f, 0.11f, 1};

Panel& MakePanel(Node& parent) {
    Panel& panel = parent.Add<Panel>("HouseAdvert", kBurgundy);
    panel.Stretch();
    return panel;
}

Label& MakeText(Node& column, const char* name, float top, Vec2 size, float fontSize, Color color) {
    Label& label = MakeLabel(column, name, fontSize, color);
    PlaceTop(label, top, size);
    return label;
}

// Four suit signs on cream discs: the deck the game is played with.
void MakeSuits(Node& column) {
    Node& row = column.Add<Node>("suits");
    PlaceTop(row, 420, {640, 160});
    for (int suit = 0; suit < CardNames::kSuits; ++suit) {
        Image& disc = row.Add<Image>("disc" + std::to_string(suit), PlayerIconGUI::kBadgePicture);
        disc.sizeDelta = {150, 150};
        // The centres fall at -240, -80, 80 and 240; discs 150 wide leave gaps of 10 and span 630
        // of the row's 640.
        disc.anchoredPosition = {-240.0f + 160.0f * static_cast<float>(suit), 0};
        disc.color = kCream;
        Image& sign = disc.Add<Image>("suit", CardNames::SuitName(suit));
        sign.sizeDelta = {96, 96};
    }
}

Button& MakeClose(Node& column, AudioController& audio) {
    Button& close = MakeButton(column, "close", [&audio] { audio.PlayButton(); });
    PlaceTop(close, 1110, {420, kButtonHeight});
    return close;
}

}  // namespace

// The initialisers depend on their order: title_ creates the column, and slogan_, countdown_ and
// close_ join it through title_.parent(), so title_ has to be built before them.
HouseAdvert::HouseAdvert(Node& parent, AudioController& audio, const ScreenTexts& labels)
    : RewardedAdvert(audio),
      labels_(labels),
      scheduler_(parent.scene().scheduler()),
      panel_(MakePanel(parent)),
      title_(
          MakeText(MakeColumn(panel_, "column"), "title", 150, {680, 140}, kTitleSize + 16, kGold)),
      slogan_(MakeText(*title_.parent(), "slogan", 680, {640, 200}, kCaptionSize + 4, kCream)),
      countdown_(MakeText(*title_.parent(), "countdown", 950, {640, 110}, kNoteSize, kCream)),
      close_(MakeClose(*title_.parent(), audio)) {
    title_.bold = true;
    tag_ = &MakeText(*title_.parent(), "tag", 40, {200, 48}, kNoteSize, kCream);
    tag_->halign = HAlign::Left;
    tag_->anchoredPosition.x = -230;
    MakeSuits(*title_.parent());
    close_.onClick.Add([this] { Close(); });
    panel_.SetActive(false);
}

// Both tasks capture this, so neither may run once the object is gone.
HouseAdvert::~HouseAdvert() {
    load_.Cancel();
    watch_.Cancel();
}

bool HouseAdvert::shown() const {
    return panel_.activeSelf();
}

void HouseAdvert::Start() {
    RequestAd();
}

// Cancels a load still under way, so a repeated request restarts the wait instead of leaving two
// timers. Listeners hear false first and true only from Loaded.
void HouseAdvert::RequestAd() {
    loaded_ = false;
    load_.Cancel();
    AdElementRewardCallBack.Invoke(false);
    load_ = scheduler_.After(kLoadSeconds, [this] { Loaded(); });
}

void HouseAdvert::Loaded() {
    loaded_ = true;
    AdElementRewardCallBack.Invoke(true);
}

// Does nothing while an advert is open. With none loaded it only asks for one; the panel does not
// open by itself when that load ends.
void HouseAdvert::ShowRewardedAd() {
    if (shown()) return;
    if (!loaded_) {
        RequestAd();
        return;
    }
    loaded_ = false;  // an advert is shown once
    watched_ = false;
    shownAt_ = scheduler_.Now();
    ShowTexts();
    panel_.SetSiblingIndex(-1);
    panel_.SetActive(true);
    ReportOnScreen(true);
    watch_ = scheduler_.EveryFrame([this](float) { return Watch(); }, &panel_);
}

bool HouseAdvert::Watch() {
    // The small tolerance keeps a rounding error in the clock from costing an extra frame at the
    // five-second mark.
    watched_ = scheduler_.Now() - shownAt_ >= kWatchSeconds - 1e-9;
    ShowTexts();
    return !watched_;
}

void HouseAdvert::ShowTexts() {
    // Every text in the language of the moment the advert opens, the tag too.
    tag_->text = labels_.Get("advert_tag");
    title_.text = labels_.Get("app_title");
    slogan_.text = labels_.Get("advert_slogan");
    close_.label().text = labels_.Get("close");
    close_.color = watched_ ? kGold : kCardStock;
    if (watched_) {
        countdown_.text = labels_.Get("advert_done");
        return;
    }
    // Rounds up, so 1.2 seconds in, the 3.8 left read as 4; the floor of 1 keeps the wait text
    // from showing zero.
    const double left = std::ceil(kWatchSeconds - (scheduler_.Now() - shownAt_) - 1e-9);
    countdown_.text = labels_.Get("advert_wait") + " " +
                      std::to_string(static_cast<int>(std::max(left, 1.0))) + " " +
                      labels_.Get("seconds_short");
}

void HouseAdvert::Close() {
    if (!shown()) return;
    watch_.Cancel();
    // The result is copied and the state reset before any callback runs, so listeners find the
    // advert already closed, and a second Close returns early without paying again.
    const bool earned = watched_;
    watched_ = false;
    panel_.SetActive(false);
    ReportOnScreen(false);
    if (earned) UserEarnedRewardCallBack.Invoke();
    RequestAd();
}

}  // namespace torva

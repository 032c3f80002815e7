// The help viewer.
#include "menus/Tutorial.h"

#include <algorithm>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "menus/MenuLook.h"
#include "menus/PlaceIconLegend.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

using namespace menulook;

// Shows a help topic as a list of pages in one panel. ViewTutorByIndex loads the list and starts
// at page 0, and ActionNext advances currentshow until it passes the end, which closes the viewer.
// Both use ShowPage, which writes the text and button caption, lets FitContent size the scrolled
// area and then activates the panel; WriteCounter follows. The widgets are created in the
// constructor's initialiser list, where later ones rely on earlier ones.
constexpr float kSheetTop = 40;
constexpr float kSheetHeight = 1040;
constexpr float kMargin = 24;
constexpr float kTextSize = 30;
constexpr float kRowTop = 1130;
constexpr float kBarWidth = 6;
constexpr float kBarRoom = 20;  // between the text and the bar
constexpr float kLegendGap = 24;
constexpr Color kBar{0.35f, 0.28f, 0.20f, 0.7f};

Node& MakeColumnOf(Node& panel) {
    return MakeColumn(panel, "column");
}

// The sheet of light paper the text is printed on.
Node& MakeSub(Node& column) {
    Image& sheet = column.Add<Image>("Sub");
    PlaceTop(sheet, kSheetTop, {680, kSheetHeight});
    sheet.color = kCardStock;
    return sheet;
}

ScrollList& MakeScroll(Node& sub) {
    ScrollList& scroll = sub.Add<ScrollList>("scroll");
    scroll.Stretch();
    // On a stretched node a negative size delta is an inset: 24 on each side here.
    scroll.sizeDelta = {-2 * kMargin, -2 * kMargin};
    scroll.AddBar(kBar, kBarWidth);
    return scroll;
}

// Spans the content's width and hangs from its top. Narrowing by 20 and shifting left by 10 keeps
// the left edge in place and frees the whole 20 on the right for the bar. The height stays 0 until
// FitContent measures the text.
Label& MakeInfo(ScrollList& scroll) {
    Label& info = MakeLabel(scroll.content(), "info", kTextSize, kInk);
    info.SetAnchors({0, 1}, {1, 1});
    info.pivot = {0.5f, 1};
    info.sizeDelta = {-kBarRoom, 0};
    info.anchoredPosition = {-kBarRoom / 2, 0};
    info.halign = HAlign::Left;
    info.valign = VAlign::Top;
    return info;
}

Label& MakePage(Node& column) {
    Label& page = MakeLabel(column, "page", kCaptionSize, kCream);
    // The counter is 180 wide around -240 and the next button 440 wide around 110, so together
    // they span -330 to 330 with 40 between them.
    PlaceTop(page, kRowTop, {180, kButtonHeight}, -240);
    page.bold = true;
    return page;
}

Button& MakeNext(Node& column, std::function<void()> sound) {
    Button& next = MakeButton(column, "next", std::move(sound));
    PlaceTop(next, kRowTop, {440, kButtonHeight}, 110);
    next.color = kGold;
    return next;
}

}  // namespace

// Members are initialised in the header's order, not the order written here. The scroll list is
// created while info is initialised, and scroll_ later finds it by the name "scroll", so info must
// stay declared before scroll_, and scroll_ before legend_.
Tutorial::Tutorial(CoreController& core, Node& panel, const LocalizationText& texts,
                   const ScreenTexts& labels, std::function<void()> sound)
    : coreController(core),
      Sub(MakeSub(MakeColumnOf(panel))),
      info(MakeInfo(MakeScroll(Sub))),
      page(MakePage(*Sub.parent())),
      next(MakeNext(*Sub.parent(), sound)),
      panel_(panel),
      scroll_(*dynamic_cast<ScrollList*>(Sub.Find("scroll"))),
      texts_(texts),
      labels_(labels),
      legend_(std::make_unique<PlaceIconLegend>(scroll_.content(), core.random(), labels, sound)) {
    next.onClick.Add([this] { ActionNext(); });
    panel_.SetActive(false);
}

Tutorial::~Tutorial() = default;

bool Tutorial::shown() const {
    return panel_.activeSelf();
}

// The texts are read each time a topic is opened, so an open topic keeps its language until it is
// opened again. Among the rules pages only the last one carries the legend.
std::vector<Tutorial::TutorialInfo> Tutorial::TopicPages(int index) const {
    switch (index) {
        case kRegistration:
            return {{texts_.index204()}};
        case kPasswordReset:
            return {{texts_.index205()}};
        case kSocial:
            return {{texts_.index206()}};
        case kRules:
            return {{texts_.index208()},
                    {texts_.index209()},
                    {texts_.index210()},
                    {texts_.index211(), true}};
        default:
            return {};
    }
}

void Tutorial::ViewTutorByIndex(int index) {
    isSingle = true;
    tutorialInfo = TopicPages(index);
    currentshow = 0;
    // ShowPage indexes the list without a check, so an index that is no topic has to be caught
    // here.
    if (tutorialInfo.empty()) {
        HideTutorial();
    } else {
        ShowPage();
    }
    WriteCounter();
}

// With the four rules pages, three presses lead to page index 3 and the fourth makes currentshow
// 4, which equals the size and closes the viewer.
void Tutorial::ActionNext() {
    ++currentshow;
    if (currentshow >= 0 && currentshow < static_cast<int>(tutorialInfo.size())) {
        // Hidden first, so the page appears afresh.
        HideTutorial();
        ShowPage();
    } else {
        HideTutorial();
    }
    WriteCounter();
    if (!isSingle) TutorialPage.Invoke(currentshow);
}

void Tutorial::HideTutorial() {
    panel_.SetActive(false);
}

// Requires currentshow to be a valid index. The sheet is switched off while its text changes.
void Tutorial::ShowPage() {
    Sub.SetActive(false);
    const TutorialInfo& shown = tutorialInfo[static_cast<size_t>(currentshow)];
    info.text = shown.info;
    const bool last = currentshow + 1 >= static_cast<int>(tutorialInfo.size());
    next.label().text = labels_.Get(last ? "close" : "next");
    // A page without text leaves the sheet off and the panel in the state it had.
    if (info.text.empty()) return;
    FitContent(shown.legend);
    Sub.SetActive(true);
    panel_.SetSiblingIndex(-1);
    panel_.SetActive(true);
}

// The text must be set before this runs, as its height is measured here. A text 500 high puts the
// legend at -524, and the content then covers text, gap and legend.
void Tutorial::FitContent(bool legend) {
    info.sizeDelta.y = info.PreferredHeight();
    float height = info.sizeDelta.y;
    legend_->root().SetActive(legend);
    if (legend) {
        legend_->RefreshTexts();
        legend_->root().anchoredPosition.y = -(height + kLegendGap);
        height += kLegendGap + legend_->Height();
    }
    // At least as high as the view, so a short page still fills it.
    scroll_.content().sizeDelta.y = std::max(height, scroll_.Size().y);
    scroll_.ScrollTo(0);
}

void Tutorial::WriteCounter() {
    page.text = std::to_string(currentshow + 1) + "/" + std::to_string(tutorialInfo.size());
}

}  // namespace torva

// The horizontal picker.
#include "ui/SelectedScroll.h"

#include <algorithm>

#include "engine/Button.h"
#include "engine/Image.h"
#include "ui/HScrollView.h"

namespace torva {

namespace {

// How far the marker sticks out on each side of its item. It is smaller than kGap, so the marker
// ends inside the gap: the first item starts at x = 10 and its marker at 4.
constexpr float kMarkerMargin = 6;

}  // namespace

SelectedScroll::SelectedScroll(Node& node) : Component(node) {
    Scroll = &node.Add<HScrollView>("Scroll");
    Scroll->Stretch();
    Node& content = Scroll->content();
    // Added before Buttlayer so that the marker is drawn under the buttons. Its anchors and pivot
    // match those Make gives the items, which lets it reuse their anchoredPosition.
    Checker = &content.Add<Image>("Checker");
    Checker->SetAnchors({0, 0.5f}, {0, 0.5f});
    Checker->pivot = {0, 0.5f};
    Checker->SetActive(false);
    Buttlayer = &content.Add<Node>("Buttlayer");
    Buttlayer->Stretch();
}

float SelectedScroll::ItemWidth(const Node& item) {
    return item.Size().x * item.scale.x;
}

void SelectedScroll::Make() {
    wired_.clear();
    itemlist.clear();
    float right = 0;
    for (const auto& child : Buttlayer->children()) {
        auto* item = dynamic_cast<Button*>(child.get());
        if (item == nullptr || item->destroyed()) continue;
        // Taken before the push, so skipped children leave no holes in the numbering.
        const int index = Count();
        itemlist.push_back(item);
        wired_.push_back(item->onClick.Subscribe([this, index] { Selecter(index); }));
        item->SetAnchors({0, 0.5f}, {0, 0.5f});
        item->pivot = {0, 0.5f};
        // Items 100 wide land at x = 10, 120 and 230, and right ends at 340.
        item->anchoredPosition.x = (ItemWidth(*item) + kGap) * static_cast<float>(index) + kGap;
        right = item->anchoredPosition.x + ItemWidth(*item) + kGap;
    }
    Node& content = Scroll->content();
    // The content is never narrower than the view, even when the row is short or empty.
    content.sizeDelta.x = std::max(Scroll->Size().x, right);
}

Button* SelectedScroll::GetItem(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return itemlist[static_cast<size_t>(i)];
}

// Listeners run first and get `i` unchecked; during the call selected() still names the previous
// item.
void SelectedScroll::Selecter(int i) {
    onSelected.Invoke(i);
    SelecterOnWithoutNotify(i);
}

void SelectedScroll::SelecterOnWithoutNotify(int i) {
    Button* item = GetItem(i);
    if (item == nullptr) {
        i = 0;
        item = GetItem(0);
    }
    if (item == nullptr) return;  // an empty picker has nothing to mark
    selected_ = i;
    const float width = ItemWidth(*item);
    Checker->anchoredPosition = {item->anchoredPosition.x - kMarkerMargin,
                                 item->anchoredPosition.y};
    Checker->sizeDelta = {width + 2 * kMarkerMargin,
                          item->Size().y * item->scale.y + 2 * kMarkerMargin};
    // Switched off and on so that the marker is enabled anew even when it was already showing.
    Checker->SetActive(false);
    Checker->SetActive(true);
    // In a view 500 wide, an item 100 wide at x = 10 gives 250 - 60 = 190, which the clamp turns
    // into 0, so the row's left end does not leave the view's edge.
    const float centred = Scroll->Size().x / 2 - (item->anchoredPosition.x + width / 2);
    target_ = {std::clamp(centred, Scroll->MinX(), 0.0f), Scroll->content().anchoredPosition.y};
    ScrollToTarget();
}

void SelectedScroll::ScrollToTarget() {
    glide_.Cancel();
    Node& content = Scroll->content();
    // A hidden picker jumps straight to its target, with no glide.
    if (!node().activeInHierarchy()) {
        content.anchoredPosition = target_;
        return;
    }
    // Shared so that the count lives as long as the frame callback that adds to it.
    auto elapsed = std::make_shared<double>(0);
    glide_ = scheduler().EveryFrame(
        [this, elapsed](float dt) {
            Node& moving = Scroll->content();
            *elapsed += dt;
            if (*elapsed >= kScrollSeconds) {
                moving.anchoredPosition = target_;
                return false;
            }
            const auto part = static_cast<float>(*elapsed / kScrollSeconds);
            // Covers a growing share of the distance left: with 0.05 s frames, 100 units shrink to
            // 75, 37.5 and 9.375, and the fourth frame snaps to the target.
            moving.anchoredPosition.x += (target_.x - moving.anchoredPosition.x) * part;
            return true;
        },
        &node());
}

// Finishes a cut-off glide at once, so the picker does not reappear halfway.
void SelectedScroll::OnDisable() {
    glide_.Cancel();
    if (Scroll != nullptr) Scroll->content().anchoredPosition = target_;
}

}  // namespace torva

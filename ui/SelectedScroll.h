// The horizontal picker: a row of image buttons in a scroll view with a marker on the chosen one.
// A tap on an item reports its index and marks it; marking centres the item with a short glide.
#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/Subscription.h"

namespace torva {

class Button;
class HScrollView;
class Image;

class SelectedScroll : public Component {
public:
    static constexpr float kGap = 10;
    static constexpr double kScrollSeconds = 0.2;

    // Builds the scroll view over the whole of `node`, the marker and the items' layer inside it.
    explicit SelectedScroll(Node& node);

    // Takes the buttons among the children of Buttlayer, in order, as the items, wires their taps
    // and lays them out in a row; may be run again after items were added.
    void Make();
    // The i-th item; null when there is none.
    Button* GetItem(int i) const;
    int Count() const { return static_cast<int>(itemlist.size()); }
    // Reports `i` to the listeners, then marks it.
    void Selecter(int i);
    // Marks item `i` (0 when it names no item) and scrolls it to the middle, telling no one.
    void SelecterOnWithoutNotify(int i);
    // The marked item, -1 before any.
    int selected() const { return selected_; }
    // Where the content is heading.
    float TargetX() const { return target_.x; }

    void OnDisable() override;

    Image* Checker = nullptr;
    HScrollView* Scroll = nullptr;
    Node* Buttlayer = nullptr;
    std::vector<Button*> itemlist;
    Event<int> onSelected;

private:
    void ScrollToTarget();
    static float ItemWidth(const Node& item);

    std::vector<Subscription> wired_;  // the items' taps
    Vec2 target_;
    TaskHandle glide_;
    int selected_ = -1;
};

}  // namespace torva

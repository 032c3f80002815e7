// The width of a bar of stars.
#include "ui/ratingstarcontroller.h"

#include <algorithm>

namespace torva {

// Sets the stars line's width to the rating's share of the node's current width, at once or over
// ScaleTimer seconds. Ratings are clamped, so 1.4 fills the bar and never overflows it.
float ratingstarcontroller::TargetWidth(float rating) {
    widthparent = node().Size().x;
    return std::clamp(rating, 0.0f, 1.0f) * widthparent;
}

void ratingstarcontroller::FillRatingFast(float _rating) {
    task_.Cancel();
    if (starsline == nullptr) return;
    starsline->sizeDelta = {TargetWidth(_rating), 0};
}

void ratingstarcontroller::FillRating(float _rating) {
    // An inactive node gets its final width immediately instead of an animation.
    if (!smoothfill || !node().activeInHierarchy()) {
        FillRatingFast(_rating);
        return;
    }
    task_.Cancel();
    if (starsline == nullptr) return;
    Node* bar = starsline;
    // Starting from the present width lets an interrupted fill continue without a jump.
    const Vec2 from = bar->sizeDelta;
    const Vec2 to{TargetWidth(_rating), 0};
    task_ = Sequence()
                .Over(ScaleTimer,
                      [bar, from, to](double f) {
                          bar->sizeDelta = from + (to - from) * static_cast<float>(f);
                      })
                .Start(scheduler(), &node());
}

}  // namespace torva

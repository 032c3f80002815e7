// A rating bar: the width of the stars line inside its node follows a rating of 0 to 1.
#pragma once

#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace torva {

class ratingstarcontroller : public Component {
public:
    explicit ratingstarcontroller(Node& node) : Component(node) {}

    Node* starsline = nullptr;
    float ScaleTimer = 0.3f;
    float widthparent = 0;  // the node's own width, taken at each fill
    bool smoothfill = true;

    void FillRating(float _rating);
    void FillRatingFast(float _rating);

private:
    float TargetWidth(float rating);

    TaskHandle task_;
};

}  // namespace torva

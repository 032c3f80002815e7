// Curve-driven moves of a node.
#include "ui/AnimeMoveGUI.h"

namespace torva {

AnimeMoveGUI::AnimeMoveGUI(Node& node)
    : Component(node), tween_([this](double fraction) { Step(fraction); }) {}

void AnimeMoveGUI::OnEnable() {
    if (FromCurentPosition) ToCurentPosition = false;
    if (AutoAnime) RunAnime();
}

Vec3 AnimeMoveGUI::CurrentPosition() const {
    const Node& n = node();
    if (anchored) return {n.anchoredPosition.x, n.anchoredPosition.y, 0};
    return n.WorldPosition();
}

void AnimeMoveGUI::Place(Vec3 position) {
    Node& n = node();
    if (anchored) {
        n.anchoredPosition = {position.x, position.y};
    } else {
        n.SetWorldPosition(position);
    }
}

void AnimeMoveGUI::RunAnimeTo(Vec3 _to) {
    To = _to;
    RunAnime();
}

void AnimeMoveGUI::RunAnime() {
    tween_.Cancel();
    if (!node().activeInHierarchy()) return;
    Vec3 start;
    if (continuemove) {
        start = CurrentPosition();
        start.z = 0;
    } else {
        if (ToCurentPosition) To = CurrentPosition();
        if (FromCurentPosition) {
            start = CurrentPosition();
            start.z = 0;
            To = To + start;
        } else {
            start = From;
            Place(start);
        }
    }
    start_ = start;
    // The physics step the move first waits for takes no time on this clock.
    tween_.Start(scheduler(), &node(), WaitBefore, Timer);
}

void AnimeMoveGUI::Step(double f) {
    const float t = animationCurve.Evaluate(static_cast<float>(f));
    if (f >= 1) {
        Finish();  // the last call: its fraction is exactly 1
    } else {
        Place(start_ + (To - start_) * t);
    }
}

void AnimeMoveGUI::Finish() {
    Place(To);
    // Hiding ends this task and destroying is deferred, so this component outlives both calls.
    if (HideAfter) node().SetActive(false);
    if (DestroyAfter) node().Destroy();
    anchored = true;
}

}  // namespace torva

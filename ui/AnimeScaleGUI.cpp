// Curve-driven scaling of a node.
#include "ui/AnimeScaleGUI.h"

namespace torva {

AnimeScaleGUI::AnimeScaleGUI(Node& node)
    : Component(node), tween_([this](double fraction) { Step(fraction); }) {}

void AnimeScaleGUI::OnEnable() {
    if (FromCurentScale) ToCurentScale = false;
    if (AutoAnime) RunAnime();
}

void AnimeScaleGUI::RunAnimeTo(Vec3 _to) {
    From = node().scale;
    To = _to;
    RunAnime();
}

void AnimeScaleGUI::RunAnime() {
    tween_.Cancel();
    Node& n = node();
    if (!n.activeInHierarchy()) return;
    if (ToCurentScale) To = n.scale;
    if (FromCurentScale) {
        start_ = n.scale;
        To = To + start_;
    } else {
        start_ = From;
        n.scale = From;
    }
    // The physics step the scaling first waits for takes no time on this clock.
    tween_.Start(scheduler(), &n, WaitBeforeScale, ScaleTimer);
}

void AnimeScaleGUI::Step(double f) {
    const float t = animationCurveScale.Evaluate(static_cast<float>(f));
    if (f >= 1) {
        Finish();  // the last call: its fraction is exactly 1
    } else {
        node().scale = start_ + (To - start_) * t;
    }
}

void AnimeScaleGUI::Finish() {
    Node& n = node();
    n.scale = To;
    if (HideAfterAnime) n.SetActive(false);
    if (DestroyAfter) n.Destroy();
}

}  // namespace torva

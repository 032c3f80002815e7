// Curve-driven scaling of a node.
#include "table/AnimeScaleGUI.h"

namespace torva {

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
    task_.Cancel();
    Node& n = node();
    if (!n.activeInHierarchy()) return;
    if (ToCurentScale) To = n.scale;
    Vec3 start;
    if (FromCurentScale) {
        start = n.scale;
        To = To + start;
    } else {
        start = From;
        n.scale = From;
    }
    // The physics step the scaling first waits for takes no time on this clock.
    task_ = Sequence()
                .Wait(WaitBeforeScale)
                .Over(ScaleTimer,
                      [this, &n, start](double f) {
                          const float t = animationCurveScale.Evaluate(static_cast<float>(f));
                          if (f >= 1) {
                              Finish();  // the last call: its fraction is exactly 1
                          } else {
                              n.scale = start + (To - start) * t;
                          }
                      })
                .Start(scheduler(), &n);
}

void AnimeScaleGUI::Finish() {
    Node& n = node();
    n.scale = To;
    if (HideAfterAnime) n.SetActive(false);
    if (DestroyAfter) n.Destroy();
}

}  // namespace torva

// Rotations that close in on a target angle.
#include "ui/AnimeRotateGUI.h"

#include <cmath>

namespace torva {

namespace {

// The difference to + 360 k nearest to zero, in (-180, 180].
float ShortestDelta(float from, float to) {
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta <= -180) delta += 360;
    return delta;
}

}  // namespace

AnimeRotateGUI::AnimeRotateGUI(Node& node)
    : Component(node), tween_([this](double fraction) { Step(fraction); }) {}

Vec3 AnimeRotateGUI::Blend(Vec3 from, Vec3 to, float t) {
    return {from.x + ShortestDelta(from.x, to.x) * t, from.y + ShortestDelta(from.y, to.y) * t,
            from.z + ShortestDelta(from.z, to.z) * t};
}

void AnimeRotateGUI::OnEnable() {
    if (!AutoAnime) return;
    node().rotation = From;
    RunAnime();
}

void AnimeRotateGUI::RunAnimeTo(Vec3 _to) {
    To = _to;
    RunAnime();
}

void AnimeRotateGUI::RunAnime() {
    tween_.Cancel();
    if (!node().activeInHierarchy()) return;
    // Blends from where the node is now each frame, not from a fixed start: it closes in faster.
    // The physics step the rotation first waits for takes no time on this clock.
    tween_.Start(scheduler(), &node(), WaitBefore, Timer);
}

void AnimeRotateGUI::Step(double f) {
    Node& n = node();
    const float t = animationCurve.Evaluate(static_cast<float>(f));
    // The last call (fraction exactly 1) lands on the target.
    n.rotation = f >= 1 ? To : Blend(n.rotation, To, t);
}

}  // namespace torva

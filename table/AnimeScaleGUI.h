// Scales its node from a start scale to `To` along a curve; a pulse is From -> To with the
// authored values.
#pragma once

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "table/AnimationCurve.h"

namespace torva {

class AnimeScaleGUI : public Component {
public:
    explicit AnimeScaleGUI(Node& node) : Component(node) {}

    bool AutoAnime = false;
    float WaitBeforeScale = 0;
    float ScaleTimer = 0;
    bool FromCurentScale = false;
    Vec3 From;
    bool ToCurentScale = false;
    Vec3 To;
    bool HideAfterAnime = false;
    bool DestroyAfter = false;
    AnimationCurve animationCurveScale;

    // Restart the scaling (nothing while the node is inactive).
    void RunAnime();
    // From the current scale to `_to`.
    void RunAnimeTo(Vec3 _to);

    void OnEnable() override;

private:
    void Finish();

    TaskHandle task_;
};

}  // namespace torva

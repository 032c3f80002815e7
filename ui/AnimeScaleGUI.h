// Scales its node from a start scale to `To` along a curve; a pulse is From -> To with the
// authored values.
#pragma once

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "ui/AnimationCurve.h"

namespace torva {

class AnimeScaleGUI : public Component {
public:
    explicit AnimeScaleGUI(Node& node);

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
    void Step(double fraction);
    void Finish();

    // The scale the running change started from.
    Vec3 start_;
    Tween tween_;
};

}  // namespace torva

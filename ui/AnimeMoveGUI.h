// Moves its node from a start position to `To` along a curve, in anchored layout units or world
// units.
#pragma once

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "ui/AnimationCurve.h"

namespace torva {

class AnimeMoveGUI : public Component {
public:
    explicit AnimeMoveGUI(Node& node);

    bool continuemove = false;
    bool AutoAnime = false;
    float WaitBefore = 0;
    float Timer = 0;
    bool FromCurentPosition = false;
    Vec3 From;
    bool ToCurentPosition = false;
    Vec3 To;
    bool HideAfter = false;
    bool DestroyAfter = false;
    bool anchored = true;
    AnimationCurve animationCurve;

    // Restart the move (nothing while the node is inactive).
    void RunAnime();
    void RunAnimeTo(Vec3 _to);

    void OnEnable() override;

    // The position the move works in: anchored (x, y, 0) or world (x, y, z).
    Vec3 CurrentPosition() const;

private:
    void Place(Vec3 position);
    void Step(double fraction);
    void Finish();

    // Where the running move started.
    Vec3 start_;
    Tween tween_;
};

}  // namespace torva

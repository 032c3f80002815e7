// Moves its node from a start position to `To` along a curve, in anchored layout units or world
// units.
#pragma once

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "table/AnimationCurve.h"

namespace torva {

class AnimeMoveGUI : public Component {
public:
    explicit AnimeMoveGUI(Node& node) : Component(node) {}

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
    void Finish();

    TaskHandle task_;
};

}  // namespace torva

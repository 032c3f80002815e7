// Turns its node towards the rotation `To`, closing in from wherever it is every frame.
#pragma once

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "ui/AnimationCurve.h"

namespace torva {

class AnimeRotateGUI : public Component {
public:
    explicit AnimeRotateGUI(Node& node);

    bool AutoAnime = false;
    float WaitBefore = 0;
    float Timer = 0;
    Vec3 From;  // degrees about x, y, z
    Vec3 To;
    AnimationCurve animationCurve;

    void RunAnime();
    void RunAnimeTo(Vec3 _to);

    void OnEnable() override;

    // Each angle moved by `t` of its shortest difference to `to` (t may pass 1).
    static Vec3 Blend(Vec3 from, Vec3 to, float t);

private:
    void Step(double fraction);

    Tween tween_;
};

}  // namespace torva

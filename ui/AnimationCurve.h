// A curve that maps the elapsed fraction of an animation (0 to 1) to its progress; linear by
// default.
#pragma once

#include <functional>
#include <utility>

namespace torva {

class AnimationCurve {
public:
    AnimationCurve() = default;  // the straight line: progress equals the fraction
    explicit AnimationCurve(std::function<float(float)> map) : map_(std::move(map)) {}

    float Evaluate(float fraction) const { return map_ ? map_(fraction) : fraction; }
    static AnimationCurve Linear() { return {}; }

private:
    std::function<float(float)> map_;
};

}  // namespace torva

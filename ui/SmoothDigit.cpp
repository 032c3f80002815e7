// A number that counts to its new value.
#include "ui/SmoothDigit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Label.h"

namespace torva {

SmoothDigit::SmoothDigit(Node& node) : Component(node), label_(dynamic_cast<Label*>(&node)) {}

void SmoothDigit::Show(int value) {
    if (label_ != nullptr) label_->text = std::to_string(value);
}

void SmoothDigit::OnDisable() {
    task_.Cancel();
    wasmoney = becomemoney;
    Show(becomemoney);
}

void SmoothDigit::SetSmooth(int _becomemoney, bool fast) {
    task_.Cancel();
    if (fast) becomemoney = wasmoney = _becomemoney;
    if (!node().activeInHierarchy()) {
        becomemoney = wasmoney = _becomemoney;
        Show(becomemoney);
        return;
    }
    wasmoney = becomemoney;
    becomemoney = _becomemoney;
    const double from = wasmoney;
    const double span = static_cast<double>(becomemoney) - from;
    // The physics step the count first waits for takes no time on this clock.
    task_ = Sequence()
                .Over(seconds,
                      [this, from, span](double f) {
                          // Frame times add up with rounding; a hair of slack keeps 14.999...
                          // at 15.
                          const double value = from + span * std::min(1.0, f);
                          Show(static_cast<int>(std::floor(value + 1e-6)));
                          if (f < 1) return;
                          wasmoney = becomemoney;
                          Show(becomemoney);
                      })
                .Start(scheduler(), &node());
}

}  // namespace torva

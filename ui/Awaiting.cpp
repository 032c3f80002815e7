// The waiting spinner.
#include "ui/Awaiting.h"

#include <cmath>

#include "engine/Scheduler.h"

namespace torva {

void Awaiting::OnEnable() {
    scheduler().EveryFrame(
        [this](float dt) {
            // Kept within one turn so the angle never loses precision on a long wait.
            node().rotation.z = std::fmod(node().rotation.z + degreesPerSecond * dt, 360.0f);
            return true;
        },
        &node());
}

}  // namespace torva

// A radio group: buttons of which one at a time carries the mark; a tap on one flashes it, reports
// its index and marks it.
#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"

namespace torva {

class ToggleSingle;

// A part of the node that holds the group's buttons, so the taps' handlers live exactly as long
// as the buttons.
class TogglesController : public Component {
public:
    // Wires each button's tap to ChangeValue(its index in `toggles`).
    TogglesController(Node& node, std::vector<ToggleSingle*> toggles);

    // Reports `index` to the listeners, then marks it; an index that names no button does nothing.
    void ChangeValue(int index);
    // Marks button `index` only (no button when it names none) without telling anyone.
    void SetValueWithoutNotify(int index);
    // The marked button's index, -1 when none is marked.
    int value() const;

    const std::vector<ToggleSingle*>& toggles() const { return toggles_; }
    Event<int> onValueChanged;

private:
    bool Valid(int index) const;

    std::vector<ToggleSingle*> toggles_;
};

}  // namespace torva

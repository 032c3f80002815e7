// The game type badge of an online game row: how many players, the game's length (rubbers or
// the penalty limit) and the variant's name.
#pragma once

#include "engine/Node.h"

namespace torva {

class Label;
class LocalizationText;
struct GameSettings;

class IconTypeGameController : public Component {
public:
    static constexpr Vec2 kSize{110, 100};

    IconTypeGameController(Node& node, LocalizationText& texts, Label& playercount, Label& gametime,
                           Label& fieldsize);

    Label& playercount;
    Label& gametime;
    Label& fieldsize;

    void UpdateIcons(const GameSettings& gameSettings);

private:
    LocalizationText& texts_;
};

// The badge template: builds the badge under `parent` and returns its controller.
IconTypeGameController& prefIconTypeGame(Node& parent, LocalizationText& texts);

}  // namespace torva

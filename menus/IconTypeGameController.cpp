// The game type badge.
#include "menus/IconTypeGameController.h"

#include <string>

#include "core/Enums.h"
#include "core/GameState.h"
#include "core/GameVariant.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "ui/LocalizationText.h"

namespace torva {

namespace {

// Builds a small badge of three stacked text lines and fills them from a game's settings.
// prefIconTypeGame creates the background and the lines through this helper, then hands them to
// the controller, which keeps references to them; UpdateIcons can be called again whenever the
// settings change.
Label& MakeLine(Node& badge, const char* name, float y, float font, bool bold) {
    Label& line = badge.Add<Label>(name, "", font);
    line.anchoredPosition = {0, y};
    line.sizeDelta = {IconTypeGameController::kSize.x - 8, 30};
    line.bold = bold;
    line.color = Color::White();
    line.wrap = false;
    return line;
}

}  // namespace

IconTypeGameController::IconTypeGameController(Node& node, LocalizationText& texts, Label& count,
                                               Label& time, Label& field)
    : Component(node), playercount(count), gametime(time), fieldsize(field), texts_(texts) {}

// Writes the full number of seats into playercount. GameGUITable::SetPlayers replaces that with
// taken/all seats, so it has to call this first or its text would be lost.
void IconTypeGameController::UpdateIcons(const GameSettings& gameSettings) {
    playercount.text = std::to_string(gameSettings.MaxPlayers());
    fieldsize.text = texts_.GameLabel(gameSettings.indexgamename);
    // A record naming no variant (an online row) shows its penalty limit.
    const GameVariant* variant = VariantOf(gameSettings);
    gametime.text = std::to_string(variant != nullptr ? variant->GameLength(gameSettings)
                                                      : gameSettings.MaxPenalytScore());
}

IconTypeGameController& prefIconTypeGame(Node& parent, LocalizationText& texts) {
    Image& badge = parent.Add<Image>("icontypegame");
    badge.sizeDelta = IconTypeGameController::kSize;
    badge.color = {0.16f, 0.36f, 0.52f, 1};
    Label& count = MakeLine(badge, "playercount", 30, 26, true);
    Label& time = MakeLine(badge, "gametime", 0, 22, false);
    Label& field = MakeLine(badge, "fieldsize", -30, 20, false);
    return badge.AddComponent<IconTypeGameController>(texts, count, time, field);
}

}  // namespace torva

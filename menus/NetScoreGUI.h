// The statistics card of one player: label and value lines (name; the result, big scores, trick
// points and combinations of the current game when the player has a result; the total experience
// and wins in the chosen variant) with alternate line backgrounds; the card's height follows the
// number of lines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "engine/Node.h"

namespace torva {

class CoreController;
class LocalizationText;
class TextFieldResult;

class NetScoreGUI : public Component {
public:
    // `Container` (under `submenumulty`) is the parent of the lines and carries an AnimeFadeGroup.
    NetScoreGUI(Node& node, CoreController& core, LocalizationText& texts, Node& Container,
                Node& submenumulty);

    // Fills the card from `_player`, which is copied: the card outlives the lists it came from.
    void SetScore(const Player& _player);
    // The lines on screen, in order.
    std::vector<TextFieldResult*> textfieldresultlist() const;

    CoreController& coreController;
    // The line template.
    std::function<TextFieldResult&(Node&)> prefTextFieldResult;
    Node& Container;
    Node& submenumulty;
    std::optional<Player> player;
    bool showbg = false;

private:
    void ClearLines();
    void AddLine(const std::string& label, const std::string& value);
    void AddGameLines(const DataGameScore& score);
    void AddStandingLines(const std::vector<Data>& standing);
    void FitCard();

    LocalizationText& texts_;
    std::vector<NodeRef> lines_;
};

}  // namespace torva

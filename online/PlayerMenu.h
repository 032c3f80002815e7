// The menu a touch on another player's picture opens during an online game: the player's
// statistics card, the quick messages, and a friend request, a like and a complaint, each of the
// last three once per game. Elsewhere the touch shows the statistics card alone.
#pragma once

#include <string>
#include <vector>

namespace torva {

class AskPanel;
class CoreController;
class LocalizationText;
class MenuStatistics;
class NetController;
class PopupMessage;
struct Player;

class PlayerMenu {
public:
    enum class Choice { statistics, message, addfriend, like, complaint };

    PlayerMenu(CoreController& core, NetController& net, AskPanel& askPanel, PopupMessage& popup,
               LocalizationText& texts, MenuStatistics& statistics);
    PlayerMenu(const PlayerMenu&) = delete;
    PlayerMenu& operator=(const PlayerMenu&) = delete;

    // The player menu of `player` when the game allows one, else the player's statistics card;
    // none does nothing.
    void ActionSendMessage(const Player* player);
    // Whether a touch on `player` opens the menu: another person's seat, still in a game that runs.
    bool Opens(const Player& player) const;
    // The menu's buttons for `player`, in their order.
    std::vector<Choice> Choices(const Player& player) const;

private:
    void ShowMenu(const Player& player);
    std::string Caption(Choice choice) const;
    // The actions keep a copy: the touched record is replaced by the next board state.
    void Run(Choice choice, const Player& player);
    void AskQuickMessage(const std::string& tonetindex);
    void SendAddFriend(const std::string& tonetindex);
    void SendLike(const std::string& tonetindex);
    void AskComplaint(const std::string& tonetindex);
    // The social actions are for activated accounts on both sides.
    bool BothActivated(const Player& player) const;
    // Whether the local player's net index is among `netindexes`.
    bool LocalIn(const std::vector<int>& netindexes) const;

    CoreController& core_;
    NetController& net_;
    AskPanel& askPanel_;
    PopupMessage& popup_;
    LocalizationText& texts_;
    MenuStatistics& statistics_;
};

}  // namespace torva

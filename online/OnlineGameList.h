// The list of open online games: one row per game of the lobby that passes the friends tests, in
// the lobby's order, with its countdown; a touch on a row joins that game and opens the waiting
// question. It redraws itself from every lobby reply of the client.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"
#include "engine/Subscription.h"

namespace torva {

class AskPanel;
class CoreController;
class GameGUITable;
class Label;
class LocalizationText;
class NetController;
class Random;
class ScreenTexts;
class ScrollList;
struct NetGame;
struct NetGameLobby;

class OnlineGameList {
public:
    // A lobby may list any number of games; more rows than this would only slow every frame.
    static constexpr int kMaxRows = 100;
    // The seconds a listed game waits before it starts.
    static constexpr int kCountdownSeconds = 20;
    // Free room under the last row.
    static constexpr float kTailRoom = 100;

    // Builds the list stretched over `parent` and listens to the client's lobby replies.
    OnlineGameList(Node& parent, CoreController& core, NetController& net, AskPanel& askPanel,
                   LocalizationText& texts, const ScreenTexts& labels, Random& random);
    ~OnlineGameList();
    OnlineGameList(const OnlineGameList&) = delete;
    OnlineGameList& operator=(const OnlineGameList&) = delete;

    // Redraws the rows from a lobby reply: gone games lose their rows, kept ones keep their
    // order, new ones are appended (up to kMaxRows).
    void UpdateOnlineGameList(const NetGameLobby& netgamelobby);
    void ClearGameList();
    // A touch on the row of game `id`: joins it and waits in the waiting question.
    void ElementClick(const std::string& id);
    // Passes when `onlyfriends` is off, else exactly when `friendslist` holds `index` read as a
    // whole number (0 when it is not one).
    static bool Checkonlyfriends(const std::string& index, const std::vector<int>& friendslist,
                                 bool onlyfriends);

    // The rows in display order.
    const std::vector<GameGUITable*>& rows() const { return plsgamelist_; }
    ScrollList& list() const { return *list_; }
    Node& ContentPlayersList() const;
    Label& emptyText() const { return *emptyText_; }

private:
    // Both friends tests between the game's host and the local player.
    bool FriendsAllow(const NetGame& game) const;
    void RemoveStale(const NetGameLobby& lobby);
    GameGUITable& MakeRow(const std::string& id);
    void FillRow(GameGUITable& row, const NetGame& game) const;
    void LayOut();
    void OnMessage(const std::string& code);

    CoreController& core_;
    NetController& net_;
    AskPanel& askPanel_;
    LocalizationText& texts_;
    const ScreenTexts& labels_;
    Random& random_;
    ScrollList* list_;
    NodeRef listRef_;
    Label* emptyText_;
    std::vector<GameGUITable*> plsgamelist_;
    // The rows by their game's id, so a lobby of many games finds its rows at once.
    std::unordered_map<std::string, GameGUITable*> byId_;
    // The waiting question of a join from this list is open.
    bool joinWaiting_ = false;
    Subscription lobbyListener_;
    Subscription messageListener_;
};

}  // namespace torva

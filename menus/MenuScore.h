// The score screens: the results panel shown when a game ends (a title, the results table and a
// close button) and the best-players board of the chosen game variant (ranked rows in a scrolling
// list, a text when the list is empty, a cover while an online table is awaited; with online play,
// tabs between the device's table and the server's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ScoreController.h"
#include "engine/Event.h"
#include "engine/Node.h"

namespace torva {

class Button;
class CoreController;
class GUIPlacePlayers;
class Label;
class LocalizationText;
class Panel;
class PlayerGUITable;
class ResultGame;
class ScreenTexts;
class ScrollList;
class TogglesController;
struct Player;

// Asks for the online table of the variant chosen in the menu; the reply gets it (none for an
// empty answer) and may never come.
using OnlineScoreReply = std::function<void(std::optional<BestPlayers>)>;
using OnlineScoreSource = std::function<void(OnlineScoreReply reply)>;
// Asks for a player's picture by net index; `done` gets the picture's name when one arrives,
// perhaps frames later.
using BoardPictureFetch = std::function<void(const std::string& netindex,
                                             std::function<void(const std::string& picture)> done)>;

class MenuScore {
public:
    static constexpr float kWindowWidth = 660;
    static constexpr float kWindowHeight = 1180;
    static constexpr float kBoardWidth = 700;
    static constexpr float kBoardHeight = 1220;
    static constexpr float kBoardFadeSeconds = 0.3f;
    static constexpr float kOddRowAlpha = 0.4f;
    // Room below the last row, so it can be scrolled clear of the list's lower edge.
    static constexpr float kListSpare = 100;
    // Characters of a name a row lays out (it shows what fits): a name from the network may be
    // a book.
    static constexpr std::size_t kNameCharacters = 64;

    // Builds both panels, hidden, over the whole of `parent`.
    MenuScore(CoreController& core, Node& parent, GUIPlacePlayers& places, LocalizationText& texts,
              const ScreenTexts& labels);
    MenuScore(const MenuScore&) = delete;
    MenuScore& operator=(const MenuScore&) = delete;

    // --- the results panel
    // Builds the results table of `playerslist` (in result order) and shows the panel.
    void ShowResult(const std::vector<Player*>& playerslist);
    // Shows the last table again (the table's results button); hides it.
    void ShowPanelResult();
    void HidePanelResult();

    // --- the best-players board
    // Opens the local board of the variant chosen in the configuration.
    void ActionShowBestScore();
    // Opens the online board: the cover stays until the server's table arrives.
    void ActionShowBestScoreOnline();
    // Where the online board comes from; with a source the board offers both tables as tabs.
    // Without one the online board waits under its cover.
    void SetOnlineSource(OnlineScoreSource source, BoardPictureFetch fetch);
    // Fills the board for `selectshowscoreboard`: 0 the local table; 1 waits for the online one.
    void ClickButfieldScore();
    void ActionCloseBestScore();
    // Empties the board and fades it in after `delay` seconds.
    void ShowPanelScoreBoard(float delay);
    // Builds the rows: `loadiconfrom` 0 for the local table, 2 for an online one (which starts
    // with the local player's own row).
    void UpdateScoreBoard(const BestPlayers& bestplayers, int loadiconfrom);
    // The rows on the board, in order.
    std::vector<PlayerGUITable*> plscorelist() const;

    CoreController& coreController;
    Panel& PanelResult;
    Label& title;
    Node& content;
    Button& close;
    ResultGame& resultGame;

    Panel& PanelResultScore;
    Label& ResultScoreText;
    ScrollList& scoreList;
    Label& emptyText;  // the first child of the list's content
    Node& blockcontentresscore;
    Button& closeScore;
    Label& expCaption;   // over the rows' experience
    Label& winsCaption;  // over their wins
    // The tabs "this device" (0) and "online" (1); shown once there is an online source.
    Node& boardTabs;
    Button& tabLocal;
    Button& tabOnline;
    // The row template.
    std::function<PlayerGUITable&(Node&)> prefPlayer;
    int selectshowscoreboard = 0;
    // Raised with the player whose picture on a board row was tapped (to open the statistics).
    Event<Player*> PlayerLogoClick;

private:
    PlayerGUITable& AddRow(const Player& player, int owner);
    // The person's own row that leads an online board.
    void AddOwnRow();
    void RequestOnlineTable();
    void OnlineTableArrived(const std::optional<BestPlayers>& reply);
    void FetchRowPicture(PlayerGUITable& row, const Player& player);
    void LayOutBoard(bool tabs);
    void ClearRows();
    void ShowBoardTexts();
    Player* RowOwner(int owner);

    // Whose mascot picture the robots' rows show.
    const GUIPlacePlayers& places_;
    LocalizationText& texts_;
    const ScreenTexts& labels_;
    // The records the rows show; a row's tap hands out its record from here.
    BestPlayers bestplayers_;
    std::vector<NodeRef> plscorelist_;
    OnlineScoreSource onlineSource_;
    BoardPictureFetch pictureFetch_;
    // Only the reply to the latest request fills the board.
    std::uint64_t onlineRequest_ = 0;
    // Replies check it: none reaches a board that is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace torva

// The list of open online games.
#include "online/OnlineGameList.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "core/CoreController.h"
#include "core/GameState.h"
#include "core/NetRecords.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "menus/GameGUITable.h"
#include "online/NetController.h"
#include "ui/AskPanel.h"
#include "ui/LocalizationText.h"
#include "ui/ScreenTexts.h"

namespace torva {

namespace {

// Shows the open online games as rows of a scroll list and joins the one that is touched. Each
// lobby message drops the rows no longer listed, then adds or refreshes the others and lays them
// out. `plsgamelist_` holds the rows in order and `byId_` finds them by game id, so both must
// change together. A touch sends the join, empties the list and puts up a waiting question, with
// `joinWaiting_` telling that the question belongs to this list.
constexpr float kRowHeight = GameGUITable::kSize.y;
// Every second row is a shade darker, so a row reads across its width on any panel.
constexpr Color kStripe{0, 0, 0, 0.22f};
constexpr Color kNoStripe{0, 0, 0, 0};

// A game without a net index yields a static empty string, so the returned reference stays valid
// and callers test for empty.
const std::string& IdOf(const NetGame& game) {
    static const std::string kNone;
    return game.gameTurn.netindex ? *game.gameTurn.netindex : kNone;
}

}  // namespace

OnlineGameList::OnlineGameList(Node& parent, CoreController& core, NetController& net,
                               AskPanel& askPanel, LocalizationText& texts,
                               const ScreenTexts& labels, Random& random)
    : core_(core), net_(net), askPanel_(askPanel), texts_(texts), labels_(labels), random_(random) {
    list_ = &parent.Add<ScrollList>("ContentPlayersList");
    list_->Stretch();
    list_->AddBar({1, 1, 1, 0.5f}, 6);
    // Tells later whether the node still exists, since `list_` itself is a plain pointer.
    listRef_ = list_->Ref();
    emptyText_ = &ContentPlayersList().Add<Label>("emptytext", std::string(), 30.0f);
    emptyText_->SetAnchors({0, 1}, {1, 1});
    emptyText_->pivot = {0.5f, 1};
    emptyText_->sizeDelta = {-40, 90};
    emptyText_->anchoredPosition = {0, -20};
    emptyText_->color = {1, 1, 1, 0.85f};
    LayOut();
    // Subscribed last, when the widgets that the handlers use are in place.
    lobbyListener_ = net_.NetActionLobby.Subscribe(
        [this](const NetGameLobby& lobby) { UpdateOnlineGameList(lobby); });
    messageListener_ =
        net_.NetActionMessage.Subscribe([this](const std::string& code) { OnMessage(code); });
}

OnlineGameList::~OnlineGameList() {
    // Both listeners go first, so no message reaches a list that is being taken down.
    lobbyListener_.Reset();
    messageListener_.Reset();
    // The waiting question's cancel points here; it may not outlive the list.
    if (joinWaiting_) askPanel_.Hide();
    if (Node* list = listRef_.get()) list->Destroy();
}

Node& OnlineGameList::ContentPlayersList() const {
    return list_->content();
}

bool OnlineGameList::Checkonlyfriends(const std::string& index, const std::vector<int>& friendslist,
                                      bool onlyfriends) {
    if (!onlyfriends) return true;
    int number = 0;
    const char* end = index.data() + index.size();
    const auto read = std::from_chars(index.data(), end, number);
    // The whole text must be a number: "15" gives 15, while "", "15a" or a number too large for
    // int gives 0, which passes only if the friends list holds a 0.
    if (read.ec != std::errc() || read.ptr != end) number = 0;
    return std::find(friendslist.begin(), friendslist.end(), number) != friendslist.end();
}

// Needs a game with at least one player, which the caller checks first. If the game is for friends
// only, the host must be in the local player's list; if the local settings are for friends only,
// the local player must be in the host's list.
bool OnlineGameList::FriendsAllow(const NetGame& game) const {
    const Player& host = game.players.playerslist.front();
    const Player& local = core_.localplayer;
    return Checkonlyfriends(host.netdatalogin.netindex, local.netparameters.friendslistindex,
                            game.gameSettings.onlyfriends) &&
           Checkonlyfriends(local.netdatalogin.netindex, host.netparameters.friendslistindex,
                            core_.gameState.gameSettings.onlyfriends);
}

void OnlineGameList::UpdateOnlineGameList(const NetGameLobby& netgamelobby) {
    if (!listRef_) return;
    if (netgamelobby.netgameslist.empty()) {
        ClearGameList();
        return;
    }
    // Done before any row is added, so the places it frees count under `kMaxRows` in this same
    // update.
    RemoveStale(netgamelobby);
    for (const NetGame& game : netgamelobby.netgameslist) {
        const std::string& id = IdOf(game);
        // A game without an id cannot be joined.
        if (game.players.playerslist.empty() || id.empty() || !FriendsAllow(game)) continue;
        const auto found = byId_.find(id);
        GameGUITable* row = found != byId_.end() ? found->second : nullptr;
        if (row == nullptr) {
            // Skips only this game: later ones in the lobby may already have a row that needs its
            // refresh.
            if (static_cast<int>(plsgamelist_.size()) >= kMaxRows) continue;
            row = &MakeRow(id);
        }
        FillRow(*row, game);
    }
    LayOut();
}

void OnlineGameList::RemoveStale(const NetGameLobby& lobby) {
    std::unordered_set<std::string> listed;
    listed.reserve(lobby.netgameslist.size());
    for (const NetGame& game : lobby.netgameslist) listed.insert(IdOf(game));
    // Backwards, because an erase moves the later rows down. Of four rows, erasing row 1 shifts
    // rows 2 and 3, which have been checked already.
    for (size_t i = plsgamelist_.size(); i-- > 0;) {
        GameGUITable* row = plsgamelist_[i];
        if (listed.count(row->netgameindex) > 0) continue;
        // The key is read from the row, so this comes before the row is destroyed.
        byId_.erase(row->netgameindex);
        row->node().Destroy();
        plsgamelist_.erase(plsgamelist_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

GameGUITable& OnlineGameList::MakeRow(const std::string& id) {
    GameGUITable& row = prefGameGUITable(ContentPlayersList(), texts_, random_);
    Node& node = row.node();
    node.SetAnchors({0.5f, 1}, {0.5f, 1});
    node.pivot = {0.5f, 1};
    row.netgameindex = id;
    // Over the whole row and its parts, so a touch anywhere on it joins.
    auto& touch = node.Add<Button>("touch");
    touch.Stretch();
    touch.color = {1, 1, 1, 0};
    // The id is captured as a copy: the reference passed in belongs to the lobby message, which a
    // touch may outlast.
    touch.onClick.Add([this, id] { ElementClick(id); });
    plsgamelist_.push_back(&row);
    byId_[id] = &row;
    return row;
}

void OnlineGameList::FillRow(GameGUITable& row, const NetGame& game) const {
    // Worked out wide: the seconds come from the network.
    const long long left =
        kCountdownSeconds - static_cast<long long>(game.gameTurn.timestreamsecond);
    row.SetPlayers(game);
    // A game listed for longer than the countdown shows 0, not a negative number.
    row.timer.text = std::to_string(std::max(0LL, left));
    // The countdown is what a listed game shows where the waiting room shows its waiting sign.
    row.timer.SetActive(true);
}

void OnlineGameList::LayOut() {
    for (size_t n = 0; n < plsgamelist_.size(); ++n) {
        GameGUITable& row = *plsgamelist_[n];
        // Rows hang from the top edge, so the third one (n = 2) lies two row heights down.
        row.node().anchoredPosition = {0, -kRowHeight * static_cast<float>(n)};
        row.bgimage.color = n % 2 == 0 ? kStripe : kNoStripe;
    }
    const auto count = static_cast<float>(plsgamelist_.size());
    ContentPlayersList().sizeDelta.y = kRowHeight * count + kTailRoom;
    // Looked up at every layout, so the text follows what `labels_` holds at that time.
    emptyText_->text = labels_.Get("online_no_games");
    emptyText_->SetActive(plsgamelist_.empty());
    list_->ScrollTo(list_->Offset());  // within the new height
}

void OnlineGameList::ClearGameList() {
    if (!listRef_) return;
    // The pointers in both containers die with the nodes, so the two are cleared together before
    // LayOut walks the rows.
    for (GameGUITable* row : plsgamelist_) row->node().Destroy();
    plsgamelist_.clear();
    byId_.clear();
    LayOut();
}

void OnlineGameList::ElementClick(const std::string& id) {
    // Sent before the list is cleared: `id` refers to the copy held by the touched row's button,
    // and ClearGameList destroys that row.
    net_.ButtonGameJoin(id);
    ClearGameList();
    askPanel_.SetAskPanel(
        nullptr,
        [this] {
            // Lowered first, so from here on neither OnMessage nor the destructor takes the panel
            // for this list's question.
            joinWaiting_ = false;
            net_.ButtonCloseGame();
            ClearGameList();
        },
        texts_.index21(), texts_.index1(), {}, AskPanel::BackdropTap::Ignored);
    askPanel_.ShowWithPlayers();
    joinWaiting_ = true;
}

void OnlineGameList::OnMessage(const std::string& code) {
    // The game filled between the list and the touch: the waiting question goes, the lobby
    // poll is back and the list fills again.
    if (code != "701" || !joinWaiting_) return;
    // Only the question goes here; no close is sent, unlike when the player cancels.
    joinWaiting_ = false;
    if (askPanel_.shown()) askPanel_.Hide();
}

}  // namespace torva

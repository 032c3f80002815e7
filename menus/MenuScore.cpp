// The score screens: the results panel and the best-players board.
#include "menus/MenuScore.h"

#include <algorithm>
#include <string>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "engine/TextInput.h"
#include "menus/MenuLook.h"
#include "menus/PlayerGUITable.h"
#include "menus/ResultGame.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerIconGUI.h"
#include "ui/AnimeFaderGUI.h"
#include "ui/Awaiting.h"
#include "ui/LocalizationText.h"
#include "ui/LongName.h"
#include "ui/ScreenTexts.h"
#include "ui/ToggleSingle.h"
#include "ui/TogglesController.h"

namespace torva {

namespace {

// Shows two windows over the table: the results of a game, filled by ResultGame, and a board of
// best players that lists either the local records or a table requested through the online source.
// Choosing a board sets the tab number, clears and fades in the panel, then fills it at once from
// local records or covers the list until a reply comes. Each request carries a number, and a reply
// is used only while that number is still the latest. Rows are rebuilt from the copy in
// bestplayers_, where a tap later finds its player by index.
constexpr Color kBackdrop{0, 0, 0, 0.55f};
// Opaque: the results are read over a busy table.
constexpr Color kWindow{0.10f, 0.15f, 0.22f, 1};
constexpr Color kCover{0, 0, 0, 0.45f};
// Opaque: the board is read over a busy table.
constexpr Color kBoardWindow{0.10f, 0.15f, 0.22f, 1};
// The board's layout from the top of its window.
constexpr float kBoardTitleTop = 24;
constexpr float kHeaderTop = 104;
constexpr float kListTop = 150;
// Room for the close button, which reaches 28 + 88 = 116 units above the window's edge; 24 remain
// between it and the list.
constexpr float kListBottom = 140;
// The tabs between the title and the column captions; what lies below moves down by their room.
constexpr float kTabsTop = 100;
constexpr float kTabsHeight = 76;
// The tabs end at 100 + 76 = 176. Moved down by this amount, the captions start at 104 + 96 = 200,
// which leaves 24 units between them.
constexpr float kTabsRoom = 96;
constexpr float kTabGap = 12;
constexpr float kSpinnerTop = 160;
constexpr float kSpinnerSize = 96;
// The local player's own row of an online board.
constexpr int kLocalRow = -1;

Panel& MakePanel(Node& parent) {
    Panel& panel = parent.Add<Panel>("PanelResult", kBackdrop);
    panel.Stretch();
    // The constructor finds this node by its name to put the other controls inside, so the name
    // must stay the same in both places.
    Image& window = panel.Add<Image>("window");
    window.sizeDelta = {MenuScore::kWindowWidth, MenuScore::kWindowHeight};
    window.color = kWindow;
    return panel;
}

Label& MakeTitle(Node& window) {
    Label& title = window.Add<Label>("title", "", 40);
    title.anchoredPosition = {0, MenuScore::kWindowHeight / 2 - 55};
    title.sizeDelta = {MenuScore::kWindowWidth - 40, 70};
    title.bold = true;
    title.color = Color::White();
    return title;
}

Node& MakeContent(Node& window) {
    Node& content = window.Add<Node>("content");
    // The content lies between the title and the button: being 250 lower than the window and
    // raised by 5, it leaves 120 units above and 130 below. The title ends 90 below the top edge
    // and the button 112 above the bottom one.
    content.anchoredPosition = {0, 5};
    content.sizeDelta = {MenuScore::kWindowWidth - 40, MenuScore::kWindowHeight - 250};
    return content;
}

Button& MakeClose(Node& window) {
    Button& close = window.Add<Button>("close");
    close.anchoredPosition = {0, -MenuScore::kWindowHeight / 2 + 70};
    close.sizeDelta = {320, 84};
    close.color = {1.0f, 0.80f, 0.10f, 1};
    close.label().bold = true;
    close.label().fontSize = 32;
    return close;
}

// --- the board

Panel& MakeBoard(Node& parent) {
    Panel& panel = parent.Add<Panel>("PanelResultScore", kBackdrop);
    panel.Stretch();
    panel.raycastTarget = true;  // nothing below takes touches while the board is up
    Image& window = panel.Add<Image>("window");
    window.sizeDelta = {MenuScore::kBoardWidth, MenuScore::kBoardHeight};
    window.color = kBoardWindow;
    // ShowPanelScoreBoard fetches this component and uses it without a check, so the board must
    // keep it.
    auto& fader = panel.AddComponent<AnimeFaderGUI>();
    fader.durationFadeIn = MenuScore::kBoardFadeSeconds;
    return panel;
}

Label& MakeBoardTitle(Node& window) {
    Label& title = menulook::MakeLabel(window, "ResultScoreText", 40, menulook::kCream);
    menulook::PlaceTop(title, kBoardTitleTop, {MenuScore::kBoardWidth - 40, 64});
    title.bold = true;
    title.wrap = false;
    // The online title with a long variant name is drawn smaller rather than cut.
    title.minFontSize = 28;
    return title;
}

// A column caption over the rows' column at `x`.
Label& MakeCaption(Node& window, const char* name, float x) {
    Label& caption = menulook::MakeLabel(window, name, 28, menulook::kCream);
    menulook::PlaceTop(caption, kHeaderTop, {PlayerGUITable::kColumnWidth, 40}, x);
    caption.wrap = false;
    return caption;
}

ScrollList& MakeList(Node& window) {
    ScrollList& list = window.Add<ScrollList>("scorelist");
    list.SetAnchors({0.5f, 0}, {0.5f, 1});
    list.pivot = {0.5f, 1};
    list.anchoredPosition = {0, -kListTop};
    // Stretched between the window's top and bottom, the list is 150 + 140 = 290 units lower than
    // the window. LayOutBoard changes this when the tabs appear.
    list.sizeDelta = {PlayerGUITable::kSize.x, -(kListTop + kListBottom)};
    return list;
}

Label& MakeEmptyText(ScrollList& list) {
    // Lies in the scrolled content next to the rows, yet survives every rebuild, because ClearRows
    // destroys only the nodes recorded in plscorelist_.
    Label& text =
        menulook::MakeLabel(list.content(), "empty", menulook::kNoteSize, menulook::kCream);
    menulook::PlaceTop(text, 60, {PlayerGUITable::kSize.x - 40, 120});
    return text;
}

Node& MakeTabs(Node& window) {
    Node& tabs = window.Add<Node>("boardtabs");
    menulook::PlaceTop(tabs, kTabsTop, {MenuScore::kBoardWidth - 60, kTabsHeight});
    // Hidden until SetOnlineSource brings a source; with local records alone there is nothing to
    // choose between.
    tabs.SetActive(false);
    return tabs;
}

// One of the two tabs: the left half of the row (0) or the right one (1).
Button& MakeTab(Node& tabs, const char* name, int half) {
    Button& tab = tabs.Add<Button>(name);
    // Half 1 spans the anchors 0.5 to 1. Each tab is narrowed by 12, 6 on either side, which makes
    // a gap of 12 between the two.
    const float left = 0.5f * static_cast<float>(half);
    tab.SetAnchors({left, 0}, {left + 0.5f, 1});
    tab.sizeDelta = {-kTabGap, 0};
    tab.color = menulook::kCardStock;
    tab.label().color = menulook::kInk;
    tab.label().fontSize = menulook::kNoteSize;
    tab.label().bold = true;
    tab.AddComponent<ToggleSingle>().checkmark->color = menulook::kGold;
    return tab;
}

Node& MakeCover(ScrollList& list) {
    // A sibling of the list and not its child, so it does not scroll away with the rows. The
    // geometry is copied just once here, which is why LayOutBoard has to move both.
    Image& cover = list.parent()->Add<Image>("blockcontentresscore");
    cover.SetAnchors(list.anchorMin, list.anchorMax);
    cover.pivot = list.pivot;
    cover.anchoredPosition = list.anchoredPosition;
    cover.sizeDelta = list.sizeDelta;
    cover.color = kCover;
    cover.raycastTarget = true;  // the rows below take no touches while covered
    // A three-quarter ring that turns while the table is awaited.
    Image& spinner = cover.Add<Image>("spinner", PlayerIconGUI::kRingPicture);
    spinner.SetAnchors({0.5f, 1}, {0.5f, 1});
    spinner.anchoredPosition = {0, -kSpinnerTop};
    spinner.sizeDelta = {kSpinnerSize, kSpinnerSize};
    spinner.fillAmount = 0.75f;
    spinner.color = menulook::kCream;
    spinner.AddComponent<Awaiting>();
    cover.SetActive(false);
    return cover;
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order of this list.
// Each one built from another, such as content from PanelResult or the tabs from boardTabs, must
// therefore be declared after it.
MenuScore::MenuScore(CoreController& core, Node& parent, GUIPlacePlayers& places,
                     LocalizationText& texts, const ScreenTexts& labels)
    : coreController(core),
      PanelResult(MakePanel(parent)),
      title(MakeTitle(*PanelResult.Find("window"))),
      content(MakeContent(*PanelResult.Find("window"))),
      close(MakeClose(*PanelResult.Find("window"))),
      resultGame(PanelResult.AddComponent<ResultGame>(content, places)),
      PanelResultScore(MakeBoard(parent)),
      ResultScoreText(MakeBoardTitle(*PanelResultScore.Find("window"))),
      scoreList(MakeList(*PanelResultScore.Find("window"))),
      emptyText(MakeEmptyText(scoreList)),
      blockcontentresscore(MakeCover(scoreList)),
      closeScore(menulook::MakeCloseButton(*PanelResultScore.Find("window"), "closescore")),
      expCaption(
          MakeCaption(*PanelResultScore.Find("window"), "header_exp", PlayerGUITable::kScoreX)),
      winsCaption(
          MakeCaption(*PanelResultScore.Find("window"), "header_wins", PlayerGUITable::kBestwordX)),
      boardTabs(MakeTabs(*PanelResultScore.Find("window"))),
      tabLocal(MakeTab(boardTabs, "tablocal", 0)),
      tabOnline(MakeTab(boardTabs, "tabonline", 1)),
      places_(places),
      texts_(texts),
      labels_(labels) {
    Random& random = places.services().random;
    // AddRow creates its rows through this function. It holds the core, the texts and the random
    // source by reference, so they must outlive every use of it.
    prefPlayer = [&core, &texts, &random](Node& list) -> PlayerGUITable& {
        return prefPlayerGUITable(list, core, texts, random);
    };
    close.onClick.Add([this] { HidePanelResult(); });
    closeScore.onClick.Add([this] { ActionCloseBestScore(); });
    // The position in this list is the tab's number: 0 local, 1 online, the same values
    // selectshowscoreboard holds.
    auto& tabs = boardTabs.AddComponent<TogglesController>(std::vector<ToggleSingle*>{
        tabLocal.GetComponent<ToggleSingle>(), tabOnline.GetComponent<ToggleSingle>()});
    tabs.onValueChanged.Add([this](int tab) {
        if (tab == 0) ActionShowBestScore();
        if (tab == 1) ActionShowBestScoreOnline();
    });
    PanelResult.SetActive(false);
    PanelResultScore.SetActive(false);
}

void MenuScore::ShowResult(const std::vector<Player*>& playerslist) {
    // The rows are made while the panel is still to be shown, so it never opens with the results
    // of an earlier game.
    resultGame.MakeResult(playerslist);
    ShowPanelResult();
}

void MenuScore::ShowPanelResult() {
    // Texts are read when shown, in the language of the moment.
    title.text = texts_.index23();
    close.label().text = labels_.Get("close");
    PanelResult.SetActive(true);
}

void MenuScore::HidePanelResult() {
    PanelResult.SetActive(false);
}

// --- the best-players board
// ------------------------------------------------------------------------

void MenuScore::ActionShowBestScore() {
    // Set first, because ClickButfieldScore picks the table by this number.
    selectshowscoreboard = 0;
    ShowPanelScoreBoard(0);
    ClickButfieldScore();
}

void MenuScore::ActionShowBestScoreOnline() {
    selectshowscoreboard = 1;
    ShowPanelScoreBoard(0);
    ClickButfieldScore();
}

void MenuScore::SetOnlineSource(OnlineScoreSource source, BoardPictureFetch fetch) {
    onlineSource_ = std::move(source);
    pictureFetch_ = std::move(fetch);
    // Tests the member and not the parameter, which has been moved from. An empty source hides the
    // tabs and closes the gap they left.
    LayOutBoard(static_cast<bool>(onlineSource_));
}

void MenuScore::LayOutBoard(bool tabs) {
    boardTabs.SetActive(tabs);
    const float shift = tabs ? kTabsRoom : 0;
    const Vec2 caption{PlayerGUITable::kColumnWidth, 40};
    menulook::PlaceTop(expCaption, kHeaderTop + shift, caption, PlayerGUITable::kScoreX);
    menulook::PlaceTop(winsCaption, kHeaderTop + shift, caption, PlayerGUITable::kBestwordX);
    // List and cover must stay congruent. With tabs both start at 150 + 96 = 246 and are 246 + 140
    // = 386 units lower than the window; only y is touched, so the width stays.
    for (Node* area : {static_cast<Node*>(&scoreList), &blockcontentresscore}) {
        area->anchoredPosition.y = -(kListTop + shift);
        area->sizeDelta.y = -(kListTop + shift + kListBottom);
    }
}

// Leaves the list without rows, so ClickButfieldScore has to follow to fill it.
void MenuScore::ShowPanelScoreBoard(float delay) {
    ClearRows();
    blockcontentresscore.SetActive(false);
    ShowBoardTexts();
    PanelResultScore.SetActive(true);
    auto* fader = PanelResultScore.GetComponent<AnimeFaderGUI>();
    fader->waitdelayfadein = delay;
    fader->FadeIn();
}

void MenuScore::ClickButfieldScore() {
    const std::string variant = texts_.GameLabel(coreController.configSystem.indexgamename);
    if (selectshowscoreboard == 0) {
        ResultScoreText.text = texts_.index30() + " " + variant;
        UpdateScoreBoard(coreController.scoreController.GetLocalBestPlayers(), 0);
        blockcontentresscore.SetActive(false);
    } else if (selectshowscoreboard == 1) {
        // Nothing is known of the table yet: it is not "empty".
        emptyText.SetActive(false);
        blockcontentresscore.SetActive(true);
        ResultScoreText.text = texts_.index53() + " " + variant;
    }
    // Without notifying, because the tab handler leads back to this method.
    boardTabs.GetComponent<TogglesController>()->SetValueWithoutNotify(selectshowscoreboard);
    // A reply to an earlier request (another tab, another variant) is not this board's.
    ++onlineRequest_;
    if (selectshowscoreboard == 1) RequestOnlineTable();
}

void MenuScore::ActionCloseBestScore() {
    // Makes the number of a pending request outdated, so its reply no longer touches the closed
    // board.
    ++onlineRequest_;
    PanelResultScore.SetActive(false);
}

void MenuScore::RequestOnlineTable() {
    if (!onlineSource_) return;
    onlineSource_([this, alive = std::weak_ptr<bool>(alive_),
                   request = onlineRequest_](std::optional<BestPlayers> reply) {
        // The weak pointer is tested first, since reading onlineRequest_ of a destroyed board
        // would be invalid. As an example, a request sent as number 5 is dropped once closing the
        // board or choosing a tab has raised the counter to 6.
        if (alive.expired() || request != onlineRequest_) return;
        OnlineTableArrived(reply);
    });
}

void MenuScore::OnlineTableArrived(const std::optional<BestPlayers>& reply) {
    if (selectshowscoreboard != 1 || !PanelResultScore.activeSelf()) return;
    // The server answered with nothing: a board of the person's own row.
    UpdateScoreBoard(reply.value_or(BestPlayers{}), 2);
    blockcontentresscore.SetActive(false);
}

void MenuScore::FetchRowPicture(PlayerGUITable& row, const Player& player) {
    // Robots, and all rows when no fetch is set, keep the picture AddRow gave them.
    if (!pictureFetch_ || player.dataplayer.playertype == PlayerType::CPU) return;
    pictureFetch_(player.netdatalogin.netindex,
                  [ref = row.node().Ref()](const std::string& picture) {
                      // The board may have been rebuilt while the picture came.
                      Node* node = ref.get();
                      if (node == nullptr || node->destroyed()) return;
                      if (auto* shown = node->GetComponent<PlayerGUITable>())
                          shown->playerIconGUI.SetIconTexture(picture, true);
                  });
}

void MenuScore::ShowBoardTexts() {
    emptyText.text = labels_.Get("board_empty");
    closeScore.label().text = labels_.Get("close");
    expCaption.text = labels_.Get("board_exp");
    winsCaption.text = labels_.Get("board_wins");
    tabLocal.label().text = labels_.Get("board_local");
    tabOnline.label().text = labels_.Get("board_online");
}

// Answers the rows from top to bottom, the person's own first on an online board, and leaves out
// nodes that are gone or being destroyed.
std::vector<PlayerGUITable*> MenuScore::plscorelist() const {
    std::vector<PlayerGUITable*> rows;
    for (const NodeRef& row : plscorelist_) {
        Node* node = row.get();
        if (node != nullptr && !node->destroyed())
            rows.push_back(node->GetComponent<PlayerGUITable>());
    }
    return rows;
}

void MenuScore::ClearRows() {
    for (const NodeRef& row : plscorelist_) {
        if (Node* node = row.get()) node->Destroy();
    }
    plscorelist_.clear();
}

// Rebuilds the whole list; a loadiconfrom of 2 marks an online table, which gets the person's own
// row on top and fetched pictures. The limit is applied before robots are skipped, so hidden
// robots still use up places within it.
void MenuScore::UpdateScoreBoard(const BestPlayers& bestplayers, int loadiconfrom) {
    ClearRows();
    bestplayers_ = bestplayers;  // a copy first: `bestplayers` may be the board's own records
    const bool online = loadiconfrom == 2;
    if (online) AddOwnRow();
    // A stored table is untrusted: never more rows than the table may hold.
    const int count =
        std::min(static_cast<int>(bestplayers_.players.size()), ScoreController::kBestPlayersLimit);
    int rank = 0;
    for (int index = 0; index < count; ++index) {
        const Player& player = bestplayers_.players[static_cast<size_t>(index)];
        const bool robot = player.dataplayer.playertype == PlayerType::CPU;
        if (robot && !coreController.configSystem.robotistopscore) continue;
        // The row remembers its index in the table, while the rank counts visible rows only. With
        // robots hidden, a person, a robot and a second person give ranks 1 and 2, but the second
        // person's row keeps index 2.
        PlayerGUITable& row = AddRow(player, index);
        row.SetPlace(++rank);
        if (online) FetchRowPicture(row, player);
    }
    // An online board always has the person's own row, so this text can appear only for local
    // records.
    emptyText.SetActive(plscorelist_.empty());
    const float height = PlayerGUITable::kSize.y;
    // The content must be as high as its rows for the list to scroll to the last one; the person's
    // own row counts too.
    scoreList.content().sizeDelta.y = height * static_cast<float>(plscorelist_.size()) + kListSpare;
    scoreList.ScrollTo(0);
}

void MenuScore::AddOwnRow() {
    PlayerGUITable& own = AddRow(coreController.localplayer, kLocalRow);
    own.place.text = texts_.index61();
    // Too long for the rank's column: said under the name, where the variant stands (the title
    // names it).
    own.place.anchoredPosition = own.otherinfo.anchoredPosition;
    own.place.sizeDelta = own.otherinfo.sizeDelta;
    own.place.halign = own.otherinfo.halign;
    own.place.fontSize = own.otherinfo.fontSize;
    own.place.color = menulook::kGold;
    // Both labels now occupy the same spot, so the variant has to go or the two texts would
    // overlap.
    own.otherinfo.text.clear();
    FetchRowPicture(own, coreController.localplayer);
}

PlayerGUITable& MenuScore::AddRow(const Player& player, int owner) {
    PlayerGUITable& row = prefPlayer(scoreList.content());
    Node& node = row.node();
    // The number of rows already present gives the position: the third row finds two and lies two
    // row heights down. The new row is therefore recorded only at the end.
    const auto n = static_cast<float>(plscorelist_.size());
    node.SetAnchors({0.5f, 1}, {0.5f, 1});
    node.pivot = {0.5f, 1};
    node.anchoredPosition = {0, -node.sizeDelta.y * n};
    // Every second row is tinted, starting with the second from the top.
    row.SetBGImageAlpha(plscorelist_.size() % 2 == 1 ? kOddRowAlpha : 0);
    // A robot has the mascot's picture, as at the table; still, as on the results.
    const bool robot = player.dataplayer.playertype == PlayerType::CPU;
    row.playerIconGUI.SetIconSprite(robot ? places_.pimmoLogo : std::string());
    row.playerIconGUI.ClearTurn();
    // Must come before the name is shortened, because the cut below works on the text the row
    // already shows.
    row.UpdateScore(player);
    // The whole name stays in the record; the row shows what fits its frame.
    row.nameplayer.text =
        LongName::CutToWidth(node.scene(), Utf8Prefix(row.nameplayer.text, kNameCharacters),
                             row.nameplayer.fontSize, row.nameplayer.bold, row.nameplayer.Size().x);
    // The handler keeps the index and not a pointer to the player: bestplayers_ is replaced with
    // each rebuild, which would leave a pointer dangling. The player is looked up at the moment of
    // the tap, and no event is sent when none is found.
    row.playerIconGUI.SetAction([this, owner] {
        if (Player* tapped = RowOwner(owner)) PlayerLogoClick.Invoke(tapped);
    });
    plscorelist_.push_back(node.Ref());
    return row;
}

Player* MenuScore::RowOwner(int owner) {
    // The own row's -1 is a marker and not a position, so it is handled before the table is
    // consulted.
    if (owner == kLocalRow) return &coreController.localplayer;
    return ElementAt(bestplayers_.players, owner);
}

}  // namespace torva

// The card table screen and the game flow behind it.
#include "app/GameScreen.h"

#include <string>

#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "flow/GameController.h"
#include "input/ActionController.h"
#include "input/ActionGUIButton.h"
#include "input/TapController.h"
#include "menus/GameGUITable.h"
#include "menus/IconTypeGameController.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuScore.h"
#include "menus/MenuStatistics.h"
#include "table/DealSummaryPanel.h"
#include "table/GUIField.h"
#include "table/GUIPlacePlayers.h"
#include "table/GuiController.h"
#include "table/HotSeatView.h"
#include "table/PassDevicePanel.h"
#include "table/PlayerGUI.h"
#include "table/PlayerIconGUI.h"
#include "ui/AnimeScaleGUI.h"
#include "ui/AskPanel.h"
#include "ui/AudioController.h"
#include "ui/DealSummaryText.h"
#include "ui/LocalizationText.h"
#include "ui/LongName.h"
#include "ui/PopupMessage.h"
#include "ui/ScreenTexts.h"
#include "ui/UIOnClick.h"

namespace torva {

namespace {

// The portrait table, in canvas units from the bottom edge (y up).
constexpr float kTopBar = 96;
constexpr Vec2 kFieldSize{500, 500};
// Measured from the bottom edge. A field 500 high around this centre covers 462 to 962, clear of
// the move buttons, whose top row ends at 188 + 32 = 220.
constexpr float kFieldCentreY = 712;
constexpr Vec2 kCentreSize{380, 500};
constexpr float kHandAbovePlace = 320;
constexpr float kHandsBelowPlaces = -250;
constexpr Vec2 kMoveButton{236, 64};
// Distance of each button column from the middle. Buttons 236 wide cover 96 to 332 on either side,
// which leaves 192 units free between the columns.
constexpr float kMoveColumnX = 214;
// Rows from top to bottom, 72 apart; with buttons 64 high this leaves gaps of 8, and the lowest
// row starts 12 above the edge.
constexpr float kMoveRowY[] = {188, 116, 44};
constexpr float kResultTextY = 520;
// The stock's count, under the stock at the field's left edge.
constexpr Vec2 kDeckCountAt{-kFieldSize.x / 2 - 27, -112};
constexpr Vec2 kDeckCountSize{96, 40};

const Color kButtonColour{0.93f, 0.89f, 0.78f, 1};
const Color kActionColour{0.98f, 0.78f, 0.25f, 1};
const Color kLabelInk{0.12f, 0.10f, 0.08f, 1};
const Color kHudInk{0.96f, 0.94f, 0.86f, 1};

// Gives the button its click sound as well as its look, so callers add only their own action. The
// sound callback holds `audio` by reference, which therefore has to outlive the button.
Button& MakeButton(Node& parent, const std::string& name, const std::string& caption, Vec2 size,
                   Color colour, AudioController& audio) {
    Button& button = parent.Add<Button>(name, caption);
    button.AddComponent<UIOnClick>([&audio] { audio.PlayButton(); });
    button.sizeDelta = size;
    button.color = colour;
    button.label().fontSize = 30;
    button.label().bold = true;
    button.label().color = kLabelInk;
    return button;
}

// The search goes on after the inserted text, so a replacement that itself contains `from` (a
// player called "{name}") is not replaced again and the loop ends. `from` must not be empty, since
// an empty text is found at every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

Label& MakeLabel(Node& parent, const std::string& name, float size, HAlign align) {
    Label& label = parent.Add<Label>(name, "", size);
    label.color = kHudInk;
    label.halign = align;
    label.bold = true;
    return label;
}

}  // namespace

// Carries the buttons from BuildMoveButtons to BuildControllers, which hands them to
// ActionGUIButton. The pointers are borrowed; dropping this struct deletes no button.
struct GameScreen::MoveButtons {
    Button* pass;
    Button* turn;
    Button* insuit;
    Button* purecards;
    Button* ret;
    Button* result;
    Button* cover;
};

// The views come first because the controllers take references to them. The calls after that need
// gui_ and buttons_, which BuildControllers makes.
GameScreen::GameScreen(const Parts& parts) : parts_(parts) {
    BuildViews(parts.parent);
    BuildControllers(parts.panels);
    gui_->SetBoardBGColor();
    gui_->SetPrepareBegin();
    // config_ is still null at this point, so this hides just the results button.
    HideEndControls();
}

// Defined here and not in the header, where the classes held by unique_ptr are only declared:
// deleting them needs their full definitions.
GameScreen::~GameScreen() = default;

// --- building -----------------------------------------------------------------------------------

void GameScreen::BuildViews(Node& parent) {
    root_ = &parent.Add<Node>("table");
    root_->Stretch();
    board_ = &root_->Add<Image>("board");
    board_->Stretch();

    // Anchored to all four sides but shorter by the height of the top bar. The pivot at the bottom
    // keeps the lower edge in place, so the missing part is at the top.
    placesPanel_ = &root_->Add<Node>("PanelPlayersIcons");
    placesPanel_->SetAnchors({0, 0}, {1, 1});
    placesPanel_->pivot = {0.5f, 0};
    placesPanel_->sizeDelta = {0, -kTopBar};

    fieldArea_ = &root_->Add<Node>("field");
    fieldArea_->SetAnchors({0.5f, 0}, {0.5f, 0});
    fieldArea_->anchoredPosition = {0, kFieldCentreY};
    fieldArea_->sizeDelta = kFieldSize;
    trumpImage_ = &fieldArea_->Add<Image>("TrumpImage");
    trumpImage_->anchoredPosition = {-kFieldSize.x / 2, 0};
    trumpImage_->sizeDelta = {72, 72};
    layerdeck_ = &fieldArea_->Add<Node>("layerdeck");
    layerdeck_->Stretch();
    layercenter_ = &fieldArea_->Add<Node>("layercenter");
    layercenter_->sizeDelta = kCentreSize;
    layerplayers_ = &fieldArea_->Add<Node>("layerplayers");
    layerplayers_->Stretch();
    deckCount_ = &MakeLabel(*fieldArea_, "deckcount", 30, HAlign::Center);
    deckCount_->anchoredPosition = kDeckCountAt;
    deckCount_->sizeDelta = kDeckCountSize;
    // Hidden until UpdateDeckCount finds cards in the stock.
    deckCount_->SetActive(false);

    BuildTopBar(*root_);
    BuildMoveButtons(*root_);
    // Over the whole table but its top bar, whose menu still leads out of the game.
    passDevice_ = std::make_unique<PassDevicePanel>(
        *root_, parts_.labels, [this] { parts_.audio.PlayButton(); },
        [this] {
            // hotSeat_ is made last in BuildControllers because it takes this panel by reference,
            // so it is null until then.
            if (hotSeat_) hotSeat_->Taken();
        });
    // The bar was built before the panel, so it is moved behind it in the order of siblings to
    // stay on top and keep its menu button in reach.
    topBar_->SetSiblingIndex(-1);
}

void GameScreen::BuildTopBar(Node& root) {
    Node& bar = root.Add<Image>("topbar");
    topBar_ = &bar;
    bar.SetAnchors({0, 1}, {1, 1});
    bar.pivot = {0.5f, 1};
    bar.sizeDelta = {0, kTopBar};
    bar.color = {0, 0, 0, 0.25f};

    menuButton_ = &MakeButton(bar, "ButGameMenu", parts_.labels.Get("game_menu_short"), {150, 64},
                              kButtonColour, parts_.audio);
    // The key is kept with the button so that RefreshTexts can write the caption again in another
    // language.
    labelled_.emplace_back(menuButton_, "game_menu_short");
    menuButton_->SetAnchors({0, 0.5f}, {0, 0.5f});
    // A margin of 16 plus half the button's width of 150 puts its left edge 16 units from the
    // side.
    menuButton_->anchoredPosition = {16 + 75, 0};
    menuButton_->onClick.Add([this] {
        // The summary lies over the menus' layer; the menu asked for goes first.
        if (dealSummary_) dealSummary_->Hide();
        // Checked at the time of the click, because SetConfig is called after this screen has been
        // built.
        if (config_ != nullptr) config_->SetActiveSubmenu(true);
    });

    gameName_ = &MakeLabel(bar, "countcards", 34, HAlign::Center);
    gameName_->sizeDelta = {300, 64};
    gameInfo_ = &MakeLabel(bar, "countrobber", 24, HAlign::Right);
    gameInfo_->SetAnchors({1, 0.5f}, {1, 0.5f});
    // The pivot on the right edge makes the offset of -16 a plain margin; the label covers 16 to
    // 216 units from the right side.
    gameInfo_->pivot = {1, 0.5f};
    gameInfo_->anchoredPosition = {-16, 0};
    gameInfo_->sizeDelta = {200, 80};
    auto& pulse = gameInfo_->AddComponent<AnimeScaleGUI>();
    pulse.From = {1.3f, 1.3f, 1};
    pulse.To = {1, 1, 1};
    pulse.ScaleTimer = 0.35f;

    // The network is lost: a red round sign with an exclamation mark, read at a glance.
    disconnect_ = &bar.Add<Image>("Disconnectimage", PlayerIconGUI::kBadgePicture);
    disconnect_->SetAnchors({1, 0.5f}, {1, 0.5f});
    // The centre is 240 from the right and the sign is 48 wide, so it covers 216 to 264 and ends
    // where the game info label begins.
    disconnect_->anchoredPosition = {-240, 0};
    disconnect_->sizeDelta = {48, 48};
    disconnect_->color = {0.9f, 0.2f, 0.2f, 1};
    Label& mark = disconnect_->Add<Label>("mark", "!", 36);
    mark.Stretch();
    mark.bold = true;
    mark.color = Color::White();

    // Added to the table and not to the bar, because its place is counted from the bottom edge.
    // ShowResultText uses the same label for the result of a game.
    timer_ = &MakeLabel(root, "timer", 40, HAlign::Center);
    timer_->SetAnchors({0.5f, 0}, {0.5f, 0});
    timer_->anchoredPosition = {0, kResultTextY};
    timer_->sizeDelta = {600, 64};
}

void GameScreen::BuildMoveButtons(Node& root) {
    const ScreenTexts& labels = parts_.labels;
    auto place = [&](const std::string& name, const std::string& key, float x, float y,
                     Color colour) {
        Button& button = MakeButton(root, name, labels.Get(key), kMoveButton, colour, parts_.audio);
        labelled_.emplace_back(&button, key);
        button.SetAnchors({0.5f, 0}, {0.5f, 0});
        button.anchoredPosition = {x, y};
        return &button;
    };
    moveButtons_ = std::make_unique<MoveButtons>();
    MoveButtons& b = *moveButtons_;
    b.pass = place("button_pass", "pass", -kMoveColumnX, kMoveRowY[0], kButtonColour);
    // Shares its spot with the pass button, at x -214 and y 188, so the two must not be shown at
    // the same time.
    b.purecards = place("button_purecards", "discard", -kMoveColumnX, kMoveRowY[0], kActionColour);
    b.cover = place("button_cover", "cover", -kMoveColumnX, kMoveRowY[1], kButtonColour);
    b.ret = place("button_return", "take_back", -kMoveColumnX, kMoveRowY[2], kButtonColour);
    b.turn = place("button_turn", "go", kMoveColumnX, kMoveRowY[0], kActionColour);
    b.insuit = place("button_insuit", "in_suit", kMoveColumnX, kMoveRowY[1], kButtonColour);
    b.result = place("button_result", "results", kMoveColumnX, kMoveRowY[2], kButtonColour);
}

// The order follows the references: the gui needs places and field; the action controller needs
// tap, game and field; the buttons need game and action; the hot seat view needs field, places and
// the panel from BuildViews. Moving a line up can dereference a pointer that is still null.
void GameScreen::BuildControllers(Node& panels) {
    CoreController& core = parts_.core;
    places_ = std::make_unique<GUIPlacePlayers>(core, *placesPanel_, parts_.texts, core.random());
    // The field asks for a seat's position through the callback, so it gets the place's position
    // at that moment and not one stored while building.
    field_ = std::make_unique<GUIField>(core, parts_.audio, *fieldArea_, *layerdeck_, *layercenter_,
                                        *layerplayers_, *trumpImage_, images_,
                                        [this](int seat) { return PlaceInField(seat); });
    // This table's own placing: the person's hand above its place (the place's picture takes
    // touches first, so no card may lie on it) with the trick pile tucked under the hand; the
    // robots' trick piles just below their places, their hands below the piles.
    field_->playeroffsetY = kHandAbovePlace;
    field_->otherplayeroffsetY = kHandsBelowPlaces;
    GuiController::Views views{*timer_, *gameName_, *gameInfo_, *board_, *disconnect_};
    // The hooks reach action_, tap_, buttons_ and hotSeat_ through `this`, and these are made
    // after gui_. None of the hooks may run before BuildControllers has finished.
    GuiController::Hooks hooks;
    hooks.closeInput = [this] {
        action_->PrepareAction();
        tap_->tapActive = false;
        buttons_->HideInGame();
    };
    hooks.hideAllButtons = [this] { buttons_->HideAll(); };
    hooks.refreshStatistics = [this] {
        if (statistics_ != nullptr) statistics_->UpdateScores();
    };
    // A new table clears what the last game or the menu left: the main menu and the end controls
    // go before the hot seat view starts on the new deal.
    hooks.tableSetUp = [this] {
        SetActiveMainMenuPanel(false);
        HideEndControls();
        hotSeat_->TableSetUp();
    };
    gui_ = std::make_unique<GuiController>(core, *field_, *places_, parts_.popup, parts_.askPanel,
                                           parts_.texts, parts_.audio, images_, views,
                                           std::move(hooks));
    // Light text on the board: the authored timer colour of this design.
    gui_->timerdefaultcolor = kHudInk;
    tap_ = std::make_unique<TapController>();
    // The screen passes itself as the observer while it is still half built. Most notifications
    // use members made further down, so the flow must not notify from its constructor.
    game_ = std::make_unique<GameController>(core, parts_.server, parts_.scene.scheduler(), *this);
    action_ = std::make_unique<ActionController>(core, *tap_, *game_, *field_, parts_.audio,
                                                 parts_.scene);
    menuScore_ = std::make_unique<MenuScore>(core, panels, *places_, parts_.texts, parts_.labels);
    dealSummaryText_ = std::make_unique<DealSummaryText>(parts_.labels, parts_.texts);
    dealSummary_ = std::make_unique<DealSummaryPanel>(parts_.scene, panels, *dealSummaryText_,
                                                      [this] { parts_.audio.PlayButton(); });
    MoveButtons& b = *moveButtons_;
    // The buttons are matched by position and all have the same type, so a swapped pair would
    // compile and give a button the wrong action. Keep the order of ActionGUIButton::Buttons.
    buttons_ = std::make_unique<ActionGUIButton>(
        core, *game_, *action_, *field_,
        ActionGUIButton::Buttons{*b.pass, *b.turn, *b.insuit, *b.purecards, *b.ret, *b.result,
                                 *b.cover},
        [this](int seat) {
            // A seat may have no place on the screen; such a seat is passed over here and in the
            // other lookups below.
            if (PlayerGUI* place = places_->GetPlayerGui(seat)) place->FreshGuiData();
        },
        [this] { menuScore_->ShowPanelResult(); });
    // The two controllers refer to each other. The buttons take the action controller when they
    // are made, so the other direction is set afterwards.
    action_->SetButtons(buttons_.get());
    // The view tells the flow when to hold the game and when to let it go on while the device
    // changes hands.
    hotSeat_ = std::make_unique<HotSeatView>(core, *field_, *places_, *passDevice_,
                                             [this](bool held) { game_->HoldForHandOver(held); });
}

void GameScreen::RefreshTexts() {
    for (auto& [button, key] : labelled_) button->label().text = parts_.labels.Get(key);
    passDevice_->RefreshTexts();
    // Before the first turn the game's name and info are left as they are; otherwise both are
    // written again in the new language.
    if (parts_.core.gameState.gameTurn.gameturnindex > 0) {
        gameName_->text = parts_.texts.GameLabel(parts_.core.gameState.gameSettings.indexgamename);
        gui_->UpdateGameInfo();
    }
}

void GameScreen::HideEndControls() {
    if (config_ != nullptr) config_->HideEndMenu();
    if (buttons_) buttons_->button_result.SetActive(false);
}

// --- places and touches -------------------------------------------------------------------------

std::optional<Vec2> GameScreen::PlaceOnCanvas(int seat) const {
    // places_ is null while the views are being built, and a seat without a place gives no
    // position either.
    PlayerGUI* place = places_ ? places_->GetPlayerGui(seat) : nullptr;
    if (place == nullptr) return std::nullopt;
    const Vec3 at = place->node().WorldPosition();
    return Vec2{at.x, at.y};
}

// The same point counted from the field's centre, as the field's own children are placed. A place
// at (360, 150) with the field's centre at (360, 712) gives (0, -562).
std::optional<Vec2> GameScreen::PlaceInField(int seat) const {
    const std::optional<Vec2> canvas = PlaceOnCanvas(seat);
    if (!canvas) return std::nullopt;
    const Vec3 centre = fieldArea_->WorldPosition();
    return Vec2{canvas->x - centre.x, canvas->y - centre.y};
}

void GameScreen::Pointer(const PointerEvent& event) {
    if (event.pointer != 0) return;  // one finger plays; a second one is ignored
    switch (event.phase) {
        case PointerPhase::Press:
            tap_->OnPress(event.position);
            break;
        case PointerPhase::Drag:
            tap_->OnDrag(event.position);
            break;
        case PointerPhase::Release: {
            // The upper limits lie outside: on a screen 720 wide, x = 719 still counts and x = 720
            // does not.
            const Vec2 screen = parts_.scene.ScreenSize();
            const Vec2 at = event.position;
            // Letting go outside the window plays nothing: the touch is dropped instead.
            if (at.x < 0 || at.y < 0 || at.x >= screen.x || at.y >= screen.y) {
                action_->CancelTouch();
                return;
            }
            tap_->OnRelease(event.position);
            break;
        }
    }
}

// --- what the flow tells the screen
// ---------------------------------------------------------------

void GameScreen::UpdateGameGUI() {
    gui_->UpdateGameGUI();
    // The count is read from the game state at each redraw, so it needs no separate notification
    // when a card is drawn.
    UpdateDeckCount();
}

void GameScreen::UpdateDeckCount() {
    const size_t left = parts_.core.gameState.cardsonfield.deck.cardslist.size();
    deckCount_->text = std::to_string(left);
    deckCount_->SetActive(left > 0);
}

void GameScreen::UpdatePlayers() {
    places_->UpdatePlayers();
    // A card shown follows the same records: the end of a game sets the results after the last
    // redraw of the table.
    if (statistics_ != nullptr) statistics_->UpdateScores();
}

// The places are called without the seat here, while TurnPassed names the next one; the hot seat
// view is told which seat has opened its turn.
void GameScreen::ShowTurnPlayer(int seat) {
    places_->ShowTurnPlayer();
    hotSeat_->TurnOpened(seat);
}

void GameScreen::TurnPassed(int next) {
    places_->ShowTurnPlayer(next);
    hotSeat_->TurnPassed();
}

// The list of playable cards is not used: the field is given just the seat.
void GameScreen::MarkerPlayerCards(int seat, const std::vector<Card>&) {
    field_->MarkerPlayerCards(seat);
}

void GameScreen::ToShortNameAnyBody() {
    if (PlayerGUI* place = places_->GetPlayerGui(places_->indexfirst)) {
        place->longName.Shorten();
    }
}

void GameScreen::PimmoSay(int) {
    gui_->PimmoSay();
}

void GameScreen::SetFillingTurn(int seat, float fraction) {
    if (PlayerGUI* place = places_->GetPlayerGui(seat))
        place->playerIconGUI.SetFillingTurn(fraction);
}

void GameScreen::ShowSecondsLeft(int seat, int seconds) {
    if (PlayerGUI* place = places_->GetPlayerGui(seat))
        place->playerIconGUI.ShowSecondsLeft(seconds);
}

void GameScreen::SetTapActive(bool active) {
    tap_->tapActive = active;
}

void GameScreen::PrepareAction() {
    action_->PrepareAction();
}

void GameScreen::OpenButtonPlayer(int) {
    buttons_->OpenButtonPlayer();
}

void GameScreen::HideInGame() {
    buttons_->HideInGame();
}

// The text comes from the screen's labels and the combination's name from the game texts. A seat
// without a player leaves {name} empty.
std::string GameScreen::ComboNotice(const std::string& key, int seat,
                                    GameHistoryEnyEvent comboname) const {
    const Player* player = parts_.core.gameState.players.At(seat);
    std::string text = parts_.labels.Get(key);
    ReplaceAll(text, "{name}", player != nullptr ? player->dataplayer.playername : "");
    ReplaceAll(text, "{combo}", parts_.texts.GetEventCombo(comboname));
    return text;
}

void GameScreen::ComboPlayed(int seat, GameHistoryEnyEvent comboname, const std::vector<Card>&) {
    parts_.popup.SetTextFast(ComboNotice("notice_combo", seat, comboname), NoticeColour::Yellow);
}

void GameScreen::SwapCardViews(int a, int b) {
    field_->SwapViews(a, b);
}

void GameScreen::ComboRedealt(int seat, GameHistoryEnyEvent comboname) {
    parts_.popup.SetTextFast(ComboNotice("notice_redeal", seat, comboname), NoticeColour::Cyan);
}

void GameScreen::ShowChatMessage(int seat, const std::string& text) {
    parts_.popup.SetNetMessage(text, seat, NoticeColour::Yellow);
}

// Changes that arrive while the room is hidden are dropped and not stored. Both calls read the
// whole current state, so the next update after it is shown brings it up to date.
void GameScreen::UpdateWaitingRoom() {
    if (waitingRoom_ == nullptr || !waitingRoom_->node().activeInHierarchy()) return;
    const GameState& state = parts_.core.gameState;
    waitingRoom_->iconTypeGameController.UpdateIcons(state.gameSettings);
    waitingRoom_->SetPlayers(state.players, state.gameSettings);
}

void GameScreen::SetTimerText(const std::string& text) {
    gui_->SetTimerText(text, gui_->timerdefaultcolor);
}

// `textkey` is looked up in the game texts, not in the screen labels that ComboNotice uses, so a
// key from the labels does not belong here.
void GameScreen::SetTextFast(const std::string& textkey, NoticeColour colour) {
    parts_.popup.SetTextFast(parts_.texts.ByKey(textkey), colour);
}

void GameScreen::FastClear() {
    parts_.popup.FastClear();
}

void GameScreen::DestroyAllPop() {
    parts_.popup.DestroyAllPop();
}

void GameScreen::AskLeaveGame(std::function<void()> answer) {
    const LocalizationText& texts = parts_.texts;
    // The callback owns `answer`, because the question stays open after this method returns. The
    // number it receives is ignored as there is one answer to choose; cancelling, also by a tap
    // beside the panel, does nothing.
    parts_.askPanel.SetAskPanel([answer = std::move(answer)](int) { answer(); }, [] {},
                                texts.index24(), texts.index1(), {texts.index2()},
                                AskPanel::BackdropTap::Cancels);
}

void GameScreen::ShowEndControls(bool playAgain) {
    if (config_ != nullptr) config_->ShowEndMenu(playAgain);
}

void GameScreen::ShowDealSummary(const DealSummary& summary) {
    dealSummary_->Show(summary);
}

void GameScreen::ShowResult(const std::vector<Player*>& order) {
    menuScore_->ShowResult(order);
}

void GameScreen::ShowResultText(ScoreResultat resultat) {
    gui_->SetTimerText(parts_.texts.ResultLabel(resultat), gui_->timerdefaultcolor);
    // The timer label may be hidden by now, so it is switched on after its text is set.
    timer_->SetActive(true);
}

void GameScreen::ShowEndMenu() {
    hotSeat_->Close();
    // Stays on until HideEndControls, which runs when the next table is set up or the main menu
    // returns.
    buttons_->button_result.SetActive(true);
    // Nobody's turn any more: no ring or glow is left over the results.
    for (int seat = 0; seat < parts_.core.gameState.players.Count(); ++seat) {
        if (PlayerGUI* place = places_->GetPlayerGui(seat)) place->TurnDisabled();
    }
}

void GameScreen::SetActiveMainMenuPanel(bool active) {
    if (menu_ != nullptr) menu_->SetActiveMainMenuPanel(active);
    // The in-game menu belongs to a running game.
    if (config_ != nullptr) config_->SetActiveSubmenu(false);
    // Clearing the results belongs to the way back to the menu. When a table is set up, `active`
    // is false and the tableSetUp hook hides the end controls itself.
    if (active) {
        // A game left once it had ended (its leave question outlasts the moves) leaves neither
        // its results nor its end controls over the menu.
        menuScore_->HidePanelResult();
        HideEndControls();
        dealSummary_->Hide();
        hotSeat_->Close();
    }
}

// The sound notifications from here on go straight to the audio controller and change nothing on
// the screen.
void GameScreen::NextPlayer() {
    parts_.audio.NextPlayer();
}

void GameScreen::PlayTimerDown() {
    parts_.audio.PlayTimerDown();
}

void GameScreen::PlayTimerEnd() {
    parts_.audio.PlayTimerEnd();
}

void GameScreen::PlayEndGame() {
    parts_.audio.PlayEndGame();
}

}  // namespace torva

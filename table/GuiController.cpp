// The head-up display of the game screen.
#include "table/GuiController.h"

#include <algorithm>
#include <memory>

#include "core/CoreController.h"
#include "core/GameVariant.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "table/CardNames.h"
#include "table/GUIField.h"
#include "table/GUIPlacePlayers.h"
#include "table/PlayerIconGUI.h"
#include "ui/AnimeScaleGUI.h"
#include "ui/AskPanel.h"
#include "ui/AudioController.h"
#include "ui/LocalizationText.h"
#include "ui/PopupMessage.h"

namespace torva {

namespace {

// Carries the game state to the table's views at every step. UpdateGameGUI is the way in: the
// first update after a turn has begun runs ActionSetGUIBeginGame, and each update then refreshes
// the places, sorts the local hand, redraws the field and announces the last event. The core's
// `guiready` flag decides whether the set-up is still due. Card pictures travel through the shared
// `images` set, which the remake methods rewrite before telling the field to refresh. The board
// colour goes from a stored index to `tocolor`, and from there to the board at once or through a
// scheduled fade.
constexpr float kBoardFadeSeconds = 0.5f;
constexpr int kFaceImagesPerSet = 52;
// Has to stay below the number of faces in a set, because ChangeQueen indexes with it unchecked.
constexpr int kQueenPreview = 23;

// Linear in each channel: red from 0.1 to 0.5 at t = 0.25 gives 0.2. The caller keeps t between 0
// and 1.
Color Mix(Color from, Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

// The board colours the player may choose: baize green, deep blue, burgundy, slate, walnut.
std::vector<Color> BoardColours() {
    // The configuration stores a position in this list, so reordering the entries changes what a
    // saved choice shows.
    return {{0.09f, 0.36f, 0.22f, 1},
            {0.10f, 0.22f, 0.40f, 1},
            {0.42f, 0.10f, 0.14f, 1},
            {0.22f, 0.25f, 0.28f, 1},
            {0.36f, 0.24f, 0.14f, 1}};
}

}  // namespace

// The field must be fully built beforehand, since both remake calls already ask it to refresh its
// pictures.
GuiController::GuiController(CoreController& core, GUIField& field, GUIPlacePlayers& places,
                             PopupMessage& popup, AskPanel& askPanel, const LocalizationText& texts,
                             AudioController& audio, CardImages& cardImages, const Views& views,
                             Hooks hooks)
    : images(cardImages),
      colorBG(BoardColours()),
      core_(core),
      field_(field),
      places_(places),
      popup_(popup),
      askPanel_(askPanel),
      texts_(texts),
      audio_(audio),
      views_(views),
      hooks_(std::move(hooks)) {
    for (int suit = 0; suit < CardNames::kSuits; ++suit)
        images.suits.push_back(CardNames::SuitName(suit));
    images.userDefault = CardNames::kUserEmpty;
    RemakeCardFace(core_.configSystem.selectface);
    RemakeShirtCards(core_.configSystem.selectshirt);
    // Only the target is set here; the board itself is not coloured until SetBoardBGColor runs.
    tocolor = BoardColorAt(core_.configSystem.boardbgcolor);
}

// Input is closed before anything is redrawn, so a selection made on the previous state is not
// carried into the new one.
void GuiController::UpdateGameGUI() {
    if (hooks_.closeInput) hooks_.closeInput();
    GameState& state = core_.gameState;
    // The flag is raised before the set-up runs, so an update triggered from inside the set-up
    // would not start a second one.
    if (state.gameTurn.gameturnindex > 0 && !core_.flagslocal.guiready) {
        core_.flagslocal.guiready = true;
        ActionSetGUIBeginGame();
    }
    places_.UpdatePlayers();
    // A local index of -1, meaning no seat, is read as seat 0.
    const int local = std::max(0, core_.localplayer.dataplayer.playerindex);
    if (Cards* hand = state.cardsonfield.Hand(local)) {
        const Card trump = core_.cardsController.GetTrump();
        // Sorts the hand in the game state itself, so it has to come before the redraw that shows
        // the cards. A negative trump suit means there is no trump to sort by.
        CardsController::GroupSuitSort(hand->cardslist,
                                       trump.suit >= 0 ? std::optional<Card>(trump) : std::nullopt);
    }
    if (state.gameTurn.gameturnindex > 0) {
        field_.NormShadowCard();
        UpdateGameInfo();
        field_.RedrawGUIField();
    }
    if (hooks_.refreshStatistics) hooks_.refreshStatistics();
    // Comes last, so on a game's first update its notice follows the one from the set-up.
    AnnounceLastEvent();
}

// Consumes the event: it is reset to none at the end, so an update without a new event stays
// silent. The range test relies on the order of the enum's values, so a new combination is heard
// only if it is declared between the two bounds.
void GuiController::AnnounceLastEvent() {
    GameHistory& history = core_.gameState.gameTurn.gameHistory;
    const GameHistoryEnyEvent event = history.anyevent;
    // Every combination, and a deal nobody scored.
    if (event >= GameHistoryEnyEvent::torva && event <= GameHistoryEnyEvent::fourforehead) {
        audio_.PlayCardsCombo();
    }
    if (event == GameHistoryEnyEvent::point31) audio_.PlayNextTurn();
    // A deal without score also lies in the range above, so it gets both the sound and this
    // notice.
    if (event == GameHistoryEnyEvent::noscore)
        popup_.SetTextFast(texts_.index96_7(), NoticeColour::Cyan);
    history.anyevent = GameHistoryEnyEvent::none;
}

// The order matters: the hook and the TableSetUp event run before the new places exist, so their
// listeners cannot reach them. Positions, pictures and the online fetch all need the places and
// therefore come after MakePlayers.
void GuiController::ActionSetGUIBeginGame() {
    askPanel_.Hide();
    if (hooks_.tableSetUp) hooks_.tableSetUp();
    popup_.CloseOnceMessage();
    SetBoardBGColor();
    TableSetUp.Invoke();
    SetTimerText("", Color{0, 0, 0, 0});
    views_.timer.SetActive(false);
    places_.MakePlayers();
    views_.countcards.text = texts_.GameLabel(core_.gameState.gameSettings.indexgamename);
    field_.MakesOnField();
    SetPrepareBegin();
    places_.SetPlacePlayers();
    // A Friend game takes neither branch, so its places keep the pictures they were made with and
    // no opening notice appears.
    if (core_.gameState.gameSettings.indexgametype == GameType::Single) {
        for (Player& player : core_.gameState.players.playerslist) {
            if (player.dataplayer.playertype == PlayerType::Human) {
                places_.SetPlayerLogo(player, images.userDefault);
            } else if (player.dataplayer.playertype == PlayerType::CPU) {
                places_.SetLogoPimmo(player);
            }
        }
        popup_.SetTextFast(texts_.index49(), NoticeColour::Cyan);
    } else if (core_.gameState.gameSettings.indexgametype == GameType::Net) {
        popup_.SetTextFast(texts_.index49(), NoticeColour::Cyan);
        FetchOnlinePictures();
    }
}

void GuiController::FetchOnlinePictures() {
    const std::vector<Player>& seats = core_.gameState.players.playerslist;
    for (size_t index = 0; index < seats.size(); ++index) {
        const Player& player = seats[index];
        // A copy, because the reply may arrive after the player's record has changed and has to be
        // compared with the index that was asked for.
        const std::string netindex = player.netdatalogin.netindex;
        core_.log().Write("player.netdatalogin.netindex " + netindex);
        const int seat = static_cast<int>(index);
        PlayerGUI* place = places_.GetPlayerGui(seat);
        if (!hooks_.fetchAvatar || place == nullptr || netindex == "none" ||
            player.dataplayer.playertype == PlayerType::CPU) {
            continue;
        }
        // The world's records outlive the screens, so the reply may look at them.
        hooks_.fetchAvatar(netindex, [&core = core_, ref = place->node().Ref(), seat,
                                      netindex](const std::string& picture) {
            Node* shown = ref.get();
            const Player* now = core.gameState.players.At(seat);
            // If seat 2 was asked for as "17" and is held by "40" when the reply comes, the
            // picture is dropped rather than shown on the wrong player.
            if (shown == nullptr || shown->destroyed() || now == nullptr ||
                now->netdatalogin.netindex != netindex) {
                return;
            }
            if (auto* again = shown->GetComponent<PlayerGUI>())
                again->playerIconGUI.SetIconTexture(picture, true);
        });
    }
}

// The second line reads reached/length: two deals won in a game of five give "2/5". Without a
// variant the text is empty, which clears the field.
void GuiController::UpdateGameInfo() {
    const GameState& state = core_.gameState;
    std::string text;
    if (const GameVariant* variant = VariantOf(state.gameSettings)) {
        // Deals won count up by the rubber; a penalty limit is watched by the highest penalty.
        const int reached = variant->lengthKind == LengthKind::DealsWon
                                ? state.gameTurn.rubber
                                : core_.scoreController.GetMaxPenaltyPlayers();
        text = texts_.ByKey(variant->lengthKey) + "\n" + std::to_string(reached) + "/" +
               std::to_string(variant->GameLength(state.gameSettings));
    }
    // Updates come at every step, so this return keeps the pulse for real changes of the text.
    if (views_.countrobber.text == text) return;
    views_.countrobber.text = text;
    if (auto* pulse = views_.countrobber.GetComponent<AnimeScaleGUI>()) pulse->RunAnime();
}

// Touches only text and colour; the label's visibility is separate, and the table set-up leaves it
// hidden.
void GuiController::SetTimerText(const std::string& text, Color color) {
    views_.timer.text = text == "0" ? "--:--" : text;
    views_.timer.color = color;
}

void GuiController::SetTimerText(Color color) {
    views_.timer.color = color;
}

// The upper bound of Range is exclusive, so an active mascot speaks about one time in three. The
// flag drops whether or not it spoke, so each activation allows a single try.
void GuiController::PimmoSay() {
    if (ActivePimmoVoice == 1 && core_.random().Range(0, 3) == 1) {
        // The mascot's phrases: the table holds one, drawn as from a list.
        const std::vector<std::string> phrases{texts_.index101()};
        if (!phrases.empty()) {
            const int pick = core_.random().Range(0, static_cast<int>(phrases.size()));
            popup_.SetNetMessage(phrases[static_cast<size_t>(pick)], 1, NoticeColour::Yellow);
        }
    }
    ActivePimmoVoice = 0;
}

void GuiController::SetPrepareBegin() {
    views_.Disconnectimage.SetActive(false);
    if (hooks_.hideAllButtons) hooks_.hideAllButtons();
}

// The image stays until SetPrepareBegin hides it, which the next table set-up does.
void GuiController::ShowDisconnect() {
    views_.Disconnectimage.SetActive(true);
}

// With five colours, index 5 or -1 gives the first one. An empty list gives the board's present
// colour, so applying the result changes nothing.
Color GuiController::BoardColorAt(int index) const {
    if (colorBG.empty()) return views_.board.color;
    if (index < 0 || index >= static_cast<int>(colorBG.size())) index = 0;
    return colorBG[static_cast<size_t>(index)];
}

void GuiController::SetBoardBGColor() {
    // A fade still running would overwrite the colour set below on its next frame.
    fade_.Cancel();
    tocolor = BoardColorAt(core_.configSystem.boardbgcolor);
    views_.board.color = tocolor;
}

// The index is stored as given, since BoardColorAt copes with one outside the list. `tocolor` has
// to be set before the fade starts, because StartSmoothColor copies it.
void GuiController::SetBoardBGColor(int colorindex) {
    core_.configSystem.boardbgcolor = colorindex;
    core_.saveController.ConfigSave();
    tocolor = BoardColorAt(colorindex);
    StartSmoothColor();
}

void GuiController::StartSmoothColor() {
    fade_.Cancel();
    // Starting from the colour now shown lets a choice made in mid-fade continue without a jump.
    const Color from = views_.board.color;
    const Color to = tocolor;
    // Shared, not captured by value: the scheduler may copy the step it runs.
    auto elapsed = std::make_shared<float>(0.0f);
    Image* board = &views_.board;
    fade_ = board->scene().scheduler().EveryFrame(
        [board, from, to, elapsed](float delta) {
            *elapsed += delta;
            // After 0.2 s of the 0.5 s fade t is 0.4. A frame that overshoots is clamped to 1,
            // where the exact target is assigned and the step returns false to end the task.
            const float t = std::clamp(*elapsed / kBoardFadeSeconds, 0.0f, 1.0f);
            board->color = t >= 1 ? to : Mix(from, to, t);
            return t < 1;
        },
        board);
}

// Any value other than 1 selects the Russian set. The list is emptied first because the names are
// appended, and the field refreshes last so that it reads the complete new set.
void GuiController::RemakeCardFace(int selectimageset) {
    const CardSet set = selectimageset == 1 ? CardSet::English : CardSet::Russian;
    images.faces.clear();
    for (int index = 0; index < kFaceImagesPerSet; ++index) {
        images.faces.push_back(CardNames::FaceName(set, index));
    }
    ChangeQueen();
    field_.RefreshPictures();
}

// Needs a filled face list, so it may run only after RemakeCardFace has built one.
void GuiController::ChangeQueen() {
    cardqueen = images.faces[kQueenPreview];
}

void GuiController::RemakeShirtCards(int back) {
    // An unknown back falls back to the first for display only; the stored setting is not changed.
    if (back < 0 || back >= CardNames::kBacks) back = 0;
    images.back = CardNames::BackName(back);
    field_.RefreshPictures();
}

}  // namespace torva

// Touches and presses on the headless table.
#include "tests/e2e/TableDriver.h"

#include "app/GameScreen.h"
#include "core/CoreController.h"
#include "engine/Button.h"
#include "engine/Scene.h"
#include "input/ActionGUIButton.h"
#include "input/TapController.h"
#include "table/DealSummaryPanel.h"
#include "table/GUIField.h"
#include "table/GuiCard.h"
#include "table/PassDevicePanel.h"

namespace torva::test {

namespace {

constexpr float kFrame = 1.0f / 30;

}  // namespace

GameWorldOptions HeadlessGame(const TempFolder& folder, std::uint64_t seed) {
    GameWorldOptions options;
    options.world.dataFolder = folder.path();
    options.world.seed = seed;
    options.world.echoLog = false;
    // The games' waits and step counts are those of the quick pace.
    options.gamespeed = GameSpeed::Fast;
    return options;
}

void TableDriver::Wait(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) world_.Frame(kFrame);
}

bool TableDriver::WaitForHumanTurn(double limitSeconds, bool takeDevice) {
    for (double t = 0; t < limitSeconds; t += kFrame) {
        if (GameOver() || HumanTurnOpen()) {
            Wait(0.5);  // the cards finish their travel before a finger finds them
            if (takeDevice && TakeDevice()) Wait(0.5);  // and turn face up
            return true;
        }
        world_.Frame(kFrame);
    }
    return false;
}

bool TableDriver::TakeDevice() {
    PassDevicePanel& panel = world_.table().passDevice();
    if (!panel.Shown()) return false;
    // The deal's summary lies over it: the first tap takes the summary away.
    if (world_.table().dealSummary().Shown()) Click(world_.table().dealSummary().plate());
    Click(panel.plate());
    return true;
}

Vec2 TableDriver::Pixels(Vec2 canvas) const {
    return world_.scene().CanvasToScreen(canvas);
}

void TableDriver::Press(Vec2 canvas) {
    world_.scene().Pointer({PointerPhase::Press, Pixels(canvas), 0});
}

void TableDriver::Drag(Vec2 canvas) {
    world_.scene().Pointer({PointerPhase::Drag, Pixels(canvas), 0});
}

void TableDriver::Release(Vec2 canvas) {
    world_.scene().Pointer({PointerPhase::Release, Pixels(canvas), 0});
}

void TableDriver::Tap(Vec2 canvas) {
    Press(canvas);
    Release(canvas);
}

void TableDriver::Click(const Node& control) {
    const Rect bounds = control.WorldBounds();
    Tap({bounds.x + bounds.w / 2, bounds.y + bounds.h / 2});
    world_.Frame(kFrame);
}

std::optional<Vec2> TableDriver::CardOnCanvas(const Card& card) {
    GuiCard* view = world_.table().field().GetGuiCard(card);
    if (view == nullptr) return std::nullopt;
    const Vec3 at = view->WorldPosition();
    return Vec2{at.x, at.y};
}

bool TableDriver::HumanTurnOpen() {
    return world_.table().tap().tapActive;
}

bool TableDriver::GameOver() {
    return world_.core().gameState.gameTurn.gameFinishStatus.finishgame > 0;
}

bool TableDriver::ClickIfShown(Button& button) {
    if (!button.activeInHierarchy()) return false;
    Click(button);
    return true;
}

bool TableDriver::LayCard(const Card& card) {
    const std::optional<Vec2> at = CardOnCanvas(card);
    if (!at) return false;
    const Cards* hand =
        world_.core().gameState.cardsonfield.Hand(world_.core().gameState.gameTurn.playerturnindex);
    if (hand == nullptr || hand->Find(card) < 0) return false;
    Tap(*at);
    world_.Frame(kFrame);
    return hand->Find(card) < 0;
}

bool TableDriver::PlayHumanMove() {
    CoreController& core = world_.core();
    ActionGUIButton& buttons = world_.table().buttons();
    // A person taps the deal's summary away before touching the cards under it.
    if (world_.table().dealSummary().Shown()) Click(world_.table().dealSummary().plate());
    if (TakeDevice()) Wait(0.5);
    const int seat = core.gameState.gameTurn.playerturnindex;
    for (int laid = 0;
         laid < 8 && HumanTurnOpen() && core.gameState.gameTurn.playerturnindex == seat; ++laid) {
        const TurnPlayers* entry = core.gameState.gameTurn.Turn(seat);
        const Player* player = core.gameState.players.At(seat);
        if (entry == nullptr || player == nullptr) return false;
        if (entry->turnevent == PlayerTurnEvent::Pass) {
            return ClickIfShown(buttons.button_purecards);
        }
        const std::vector<Card> playable = core.logic.GetThrowCardsByTurnType(*player);
        if (playable.empty()) {
            // Nothing beats the lead any more: take back what was laid and give the trick up.
            ClickIfShown(buttons.button_return);
            if (!ClickIfShown(buttons.button_pass)) return false;
            continue;
        }
        if (!LayCard(playable.front())) return false;
        if (entry->turntype == PlayerTurnType::Throw && HumanTurnOpen()) {
            // One card is the lead; the move button confirms it.
            return ClickIfShown(buttons.button_turn);
        }
    }
    return true;
}

}  // namespace torva::test

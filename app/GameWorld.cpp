// The application's composition without a window.
#include "app/GameWorld.h"

#include "app/GameScreen.h"
#include "app/ThemeDressing.h"
#include "engine/Button.h"
#include "engine/DeviceModel.h"
#include "engine/audio/RecordingSoundDevice.h"
#include "flow/GameController.h"
#include "flow/ServerController.h"
#include "menus/GameGUITable.h"
#include "menus/HouseAdvert.h"
#include "menus/MainMenuPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/MenuController.h"
#include "menus/MenuScore.h"
#include "menus/MenuShop.h"
#include "menus/MenuStatistics.h"
#include "menus/MenuThemes.h"
#include "menus/ResultGame.h"
#include "online/AvatarPictures.h"
#include "online/MenuOnline.h"
#include "online/NetController.h"
#include "online/OnlineClient.h"
#include "online/OnlineGameList.h"
#include "online/PlayerMenu.h"
#include "table/GUIPlacePlayers.h"
#include "table/GuiController.h"
#include "ui/AskPanel.h"
#include "ui/AudioController.h"
#include "ui/LocalizationText.h"
#include "ui/PopupMessage.h"
#include "ui/ScreenTexts.h"
#include "ui/ThemeController.h"
#include "ui/UIOnClick.h"

namespace torva {

namespace {

Node& Layer(Node& root, const std::string& name) {
    Node& layer = root.Add<Node>(name);
    layer.Stretch();
    return layer;
}

}  // namespace

GameWorld::GameWorld(GameWorldOptions options) : world_(std::make_unique<World>(options.world)) {
    CoreController& core = world_->core();
    // The configuration is loaded before anything reads it; its screens come with the menus.
    core.saveController.ConfigLoad();
    texts_ = std::make_unique<LocalizationText>(language_, core.versiontext());
    labels_ = std::make_unique<ScreenTexts>(language_);
    std::function<double()> now = [this] { return scheduler_.Now(); };
    std::unique_ptr<SoundDevice> sound =
        options.openSound ? options.openSound(world_->log(), now) : nullptr;
    if (!sound) sound = std::make_unique<RecordingSoundDevice>(now);
    audio_ = options.clips ? std::make_unique<AudioController>(core, std::move(sound),
                                                               std::move(*options.clips))
                           : std::make_unique<AudioController>(core, std::move(sound));
    scene_ = std::make_unique<Scene>(scheduler_);
    scene_->SetScreenSize(options.screenPixels);
    scene_->SetTextMeasure(options.textMeasure);
    server_ = std::make_unique<ServerController>(core);
    ReadOnline(options.onlineSettings);
    // Before the screens: the online screens are built only for a world that has a client.
    if (online_) {
        onlineClient_ = std::make_unique<OnlineClient>(
            *online_, OnlineClientParts{
                          core, *server_, scheduler_, world_->log(), world_->clock(),
                          options.deviceModel.empty() ? DeviceModel::Name() : options.deviceModel});
        // Before the screens: the online panel's own row shows an avatar too.
        avatars_ =
            std::make_unique<AvatarPictures>(onlineClient_->net(), scheduler_, options.pictures);
    }
    BuildScreens();
    if (onlineClient_) {
        ConnectOnlineScores();
        BuildPlayerMenu();
        BuildWaitingRoom();
    }
    // After every load of the configuration, which happen while the screens start.
    if (options.gamespeed) core.configSystem.gamespeed = *options.gamespeed;
}

GameWorld::~GameWorld() {
    senderCounterReset_ = {};
    playerMenu_.reset();
    // No reply may reach the flow or the screens once they are going.
    avatars_.reset();
    onlineClient_.reset();
    // The screens' objects go before the scene that holds their nodes.
    gameList_.reset();
    menuOnline_.reset();
    statistics_.reset();
    config_.reset();
    shop_.reset();
    advert_.reset();
    themes_.reset();
    theme_.reset();
    menu_.reset();
    table_.reset();
    askPanel_.reset();
    popup_.reset();
    scene_.reset();
}

void GameWorld::Quit() {
    if (onlineClient_) onlineClient_->net().ApplicationQuit();
}

void GameWorld::BuildWaitingRoom() {
    GameGUITable& players = prefGameGUITable(askPanel_->imageBG(), *texts_, core().random());
    // The row's texts are light; the question panel is not.
    players.bgimage.color = {0.10f, 0.27f, 0.18f, 1};
    askPanel_->SetPlayersTable(&players.node(), [&players] { players.Clear(); });
    table_->SetWaitingRoom(&players);
    // Added to the hooks already set, whoever sets the others.
    NetController& net = onlineClient_->net();
    MenuController::OnlineHooks hooks = menu_->onlineHooks();
    hooks.closeGame = [&net] { net.ButtonCloseGame(); };
    menu_->SetOnlineHooks(std::move(hooks));
    // A running online game that is left returns to the online panel, after the close.
    onlineGameLeft_ = server_->OnlineGameLeft.Subscribe(
        [this] { menu_->ActionPreparePanelStartSetting(GameType::Net); });
}

void GameWorld::ReadOnline(const std::filesystem::path& file) {
    if (file.empty()) return;
    std::string error;
    std::optional<OnlineSettings> settings = ReadOnlineSettings(file, error);
    if (!settings) {
        world_->log().Write("online play is off: " + error);
        return;
    }
    if (!settings->Usable()) {
        world_->log().Write("online play is off: " + file.string() + ": " + settings->Problem());
        return;
    }
    world_->log().Write("online settings from " + file.string() + " for " + settings->host);
    online_ = std::move(settings);
}

void GameWorld::BuildPlayerMenu() {
    NetController& net = onlineClient_->net();
    playerMenu_ = std::make_unique<PlayerMenu>(world_->core(), net, *askPanel_, *popup_, *texts_,
                                               *statistics_);
    senderCounterReset_ =
        table_->gui().TableSetUp.Subscribe([&net] { net.DropOnlineSenderCounter(); });
}

void GameWorld::ConnectOnlineScores() {
    table_->menuScore().SetOnlineSource(
        [this](OnlineScoreReply reply) {
            if (onlineClient_) onlineClient_->net().GetOnlineScore(std::move(reply));
        },
        avatars_->Fetcher());
    table_->gui().SetFetchAvatar(avatars_->Fetcher());
}

void GameWorld::BuildScreens() {
    CoreController& core = world_->core();
    Node& root = scene_->Root();
    // Layers in drawing order: the question panel under the notices, so a notice stays readable
    // over a question; the chat bubbles over everything.
    // The results and the score panels lie over the menus: the best-players board and a
    // player's card open from the main menu too.
    Node& tableLayer = Layer(root, "table");
    Node& menus = Layer(root, "menus");
    Node& results = Layer(root, "results");
    Node& questions = Layer(root, "questions");
    Node& notices = root.Add<Node>("notices");
    notices.SetAnchors({0, 1}, {1, 1});
    notices.pivot = {0.5f, 1};
    notices.sizeDelta = {0, 400};
    notices.anchoredPosition = {0, -110};
    Node& bubbles = Layer(root, "players");
    // A full-screen advert covers everything, the notices too.
    Node& advert = Layer(root, "advert");
    advert_ = std::make_unique<HouseAdvert>(advert, *audio_, *labels_);

    askPanel_ = std::make_unique<AskPanel>(questions, [this] { audio_->PlayButton(); });
    popup_ = std::make_unique<PopupMessage>(
        core, notices, bubbles,
        [this](int seat) { return table_ ? table_->PlaceOnCanvas(seat) : std::nullopt; },
        popupDestroy_, [this] { audio_->PlayMessage(); });
    table_ = std::make_unique<GameScreen>(GameScreen::Parts{core, *scene_, tableLayer, results,
                                                            *texts_, *labels_, *audio_, *popup_,
                                                            *askPanel_, *server_});
    menu_ = std::make_unique<MenuController>(core, *server_, *askPanel_, *texts_, *labels_,
                                             language_, *audio_, menus);
    menu_->SetGuiController(&table_->gui());
    table_->SetMenu(menu_.get());
    language_.GlobalChangeLang.Add([this] { table_->RefreshTexts(); });
    menu_->Start();
    theme_ = std::make_unique<ThemeController>(core, ThemeController::DefaultThemes());
    BuildMenuScreens(menus, results);
    DressMenus(*theme_, menus);
    DressMenus(*theme_, results);
    theme_->Start();
    scene_->SetBackgroundPointer([this](const PointerEvent& event) { table_->Pointer(event); });
}

void GameWorld::BuildMenuScreens(Node& menus, Node& results) {
    CoreController& core = world_->core();
    auto sound = [this] { audio_->PlayButton(); };
    GuiController& gui = table_->gui();
    MenuConfigSystem::Screens screens{menus,  *audio_, *popup_, *askPanel_, *texts_, *labels_,
                                      *menu_, {},      {},      {},         {}};
    screens.remakeShirtCards = [&gui](int back) { gui.RemakeShirtCards(back); };
    screens.remakeCardFace = [&gui](int face) { gui.RemakeCardFace(face); };
    screens.leaveGame = [this] { table_->game().ActionEndGame(); };
    // The last deal's summary, still shown for a moment, does not stay over the menu.
    screens.showMainMenu = [this] { table_->SetActiveMainMenuPanel(true); };
    config_ = std::make_unique<MenuConfigSystem>(core, language_, std::move(screens));
    // After the menu's own start: the first start's language from the device wins.
    config_->Start();
    table_->SetConfig(config_.get());
    // The move's clock waits while the person is in the in-game menu or the settings over it.
    config_->SubmenuActiveChanged.Add([this](bool shown) { table_->game().HoldMoveClock(shown); });
    menu_->mainMenu().AddExtra("ButConfig", "settings", sound).onClick.Add([this] {
        config_->ActionShowConfig();
    });
    themes_ = std::make_unique<MenuThemes>(
        menus, *theme_, *labels_, gui.colorBG, [&gui](int index) { gui.SetBoardBGColor(index); },
        [&core] { return core.configSystem.boardbgcolor; }, sound);
    menu_->mainMenu().AddExtra("ButLook", "menu_look", sound).onClick.Add([this] {
        themes_->Show();
    });
    shop_ =
        std::make_unique<MenuShop>(core, menus, *askPanel_, *audio_, *advert_, *texts_, *labels_);
    menu_->mainMenu().SetOnlineConfigured(onlineClient_ != nullptr);
    // The online topics follow the online button: offered once online play is open.
    shop_->SetOnlineHelp(menu_->mainMenu().ButNet().interactable);
    advert_->Start();
    shop_->Start();
    menu_->mainMenu().AddExtra("ButShop", "menu_shop", sound).onClick.Add([this] {
        shop_->ShowPanelShop(true);
    });

    MenuScore& scores = table_->menuScore();
    statistics_ = std::make_unique<MenuStatistics>(core, results, *texts_, *labels_);
    table_->SetStatistics(statistics_.get());
    auto showCard = [this](Player* player) { statistics_->PlayerLogoClickShowStatistics(player); };
    // In an online game the player menu decides; it falls back to the card itself.
    table_->places().GUIControllerOutPlayerLogoClick.Add([this, showCard](Player* player) {
        if (playerMenu_) {
            playerMenu_->ActionSendMessage(player);
        } else {
            showCard(player);
        }
    });
    scores.resultGame.PlayerLogoClick.Add(showCard);
    scores.PlayerLogoClick.Add(showCard);
    scores.closeScore.AddComponent<UIOnClick>(sound);
    scores.tabLocal.AddComponent<UIOnClick>(sound);
    scores.tabOnline.AddComponent<UIOnClick>(sound);
    scores.close.AddComponent<UIOnClick>(sound);
    statistics_->close.AddComponent<UIOnClick>(sound);
    menu_->mainMenu().AddExtra("ButBest", "menu_best", sound).onClick.Add([&scores] {
        scores.ActionShowBestScore();
    });
    BuildOnlineScreens();
}

void GameWorld::BuildOnlineScreens() {
    if (!onlineClient_) return;
    menuOnline_ = std::make_unique<MenuOnline>(
        MenuOnline::Parts{world_->core(), onlineClient_->net(), *menu_, table_->gui(), *statistics_,
                          *askPanel_, *popup_, *texts_, *labels_, language_,
                          [this] { audio_->PlayButton(); }, avatars_->Fetcher()});
    // Kept with whatever hooks others set.
    MenuController::OnlineHooks hooks = menu_->onlineHooks();
    hooks.showPanelOnline = [this] { menuOnline_->ActionShowPanelOnline(); };
    hooks.clearGameList = [this] { menuOnline_->ClearGameList(); };
    hooks.hideMakeGame = [this] { menuOnline_->ButMakeGame().SetActive(false); };
    hooks.hidePanelOnline = [this] { menuOnline_->HidePanelOnline(); };
    menu_->SetOnlineHooks(std::move(hooks));
    gameList_ = std::make_unique<OnlineGameList>(menuOnline_->listArea(), world_->core(),
                                                 onlineClient_->net(), *askPanel_, *texts_,
                                                 *labels_, world_->core().random());
    menuOnline_->SetListHooks([this] { gameList_->ClearGameList(); });
}

}  // namespace torva

// One running application without its window: the world's records and services, the scene with
// the table, the menus, the question panel and the notices, sound and texts. The game, the tests
// and the self-play tool all run this same composition; only the game adds a window.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/World.h"
#include "core/Enums.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Subscription.h"
#include "engine/audio/ClipSynth.h"
#include "online/OnlineSettings.h"
#include "ui/Language.h"

namespace torva {

class AskPanel;
class AudioController;
class AvatarPictures;
class GameScreen;
class LocalizationText;
class MenuConfigSystem;
class MenuController;
class MenuOnline;
class HouseAdvert;
class MenuShop;
class MenuStatistics;
class MenuThemes;
class OnlineClient;
class OnlineGameList;
class PlayerMenu;
class Node;
class Painter;
class PopupMessage;
class ScreenTexts;
class SdlPainter;
class ServerController;
class SoundDevice;
class ThemeController;

struct GameWorldOptions {
    WorldOptions world;
    // Opens the sound device with the world's log and a clock in seconds; none: a silent device
    // that records what was played.
    std::function<std::unique_ptr<SoundDevice>(Log&, std::function<double()>)> openSound;
    // The sound clips; none: synthesised for this world (a few milliseconds).
    std::optional<ClipSet> clips;
    // The screen in pixels and what measures texts (none: an estimate, as headless).
    Vec2 screenPixels{720, 1280};
    Painter* textMeasure = nullptr;
    // A game speed over the stored one (self-play and tests keep the quick pace); none: stored.
    std::optional<GameSpeed> gamespeed;
    // The online settings file; empty: this world plays no online games.
    std::filesystem::path onlineSettings;
    // The device's model name, of which a guest's name is made; empty: this machine's.
    std::string deviceModel;
    // Where pictures fetched online (avatars) are made drawable; it must outlive the world. None:
    // they are fetched and named, but nothing is drawn.
    SdlPainter* pictures = nullptr;
};

class GameWorld {
public:
    explicit GameWorld(GameWorldOptions options);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // One frame of `seconds`: due tasks, animations and removals; nothing is drawn.
    void Frame(float seconds) { scene_->Frame(seconds); }

    World& world() { return *world_; }
    CoreController& core() { return world_->core(); }
    Scheduler& scheduler() { return scheduler_; }
    Scene& scene() { return *scene_; }
    Language& language() { return language_; }
    LocalizationText& texts() { return *texts_; }
    ScreenTexts& labels() { return *labels_; }
    AudioController& audio() { return *audio_; }
    PopupMessage& popup() { return *popup_; }
    AskPanel& askPanel() { return *askPanel_; }
    ServerController& server() { return *server_; }
    GameScreen& table() { return *table_; }
    MenuController& menu() { return *menu_; }
    ThemeController& theme() { return *theme_; }
    MenuThemes& themes() { return *themes_; }
    MenuShop& shop() { return *shop_; }
    HouseAdvert& advert() { return *advert_; }
    MenuStatistics& statistics() { return *statistics_; }
    MenuConfigSystem& config() { return *config_; }
    // The online settings read at the start; none when online play is not configured.
    const std::optional<OnlineSettings>& online() const { return online_; }
    // The online client made from them; none without usable settings.
    OnlineClient* onlineClient() { return onlineClient_.get(); }
    // The online screens; none without an online client.
    MenuOnline* menuOnline() { return menuOnline_.get(); }
    // The online panel's list of open games; none without an online client.
    OnlineGameList* gameList() { return gameList_.get(); }
    // The menu a player's picture opens in an online game; none without an online client.
    PlayerMenu* playerMenu() { return playerMenu_.get(); }
    // The online players' pictures; none without an online client.
    AvatarPictures* avatars() { return avatars_.get(); }
    // The application is quitting: an online game's sign-out leaves first.
    void Quit();

private:
    void BuildScreens();
    // The screens the main menu leads to, with their buttons on it.
    void BuildMenuScreens(Node& menus, Node& results);
    // The online panel and its login panel, with the menu's hooks into them.
    void BuildOnlineScreens();
    // The waiting room's table of players in the question panel and the cancel of the waiting
    // question after making a game: with an online client only.
    void BuildWaitingRoom();
    // Reads the online settings, logging why they cannot be used (never the access code).
    void ReadOnline(const std::filesystem::path& file);
    // The player menu on the online client, its once-per-game flags reset at each table set-up.
    void BuildPlayerMenu();
    // The online best-players board and the players' pictures, on the board and at the table.
    void ConnectOnlineScores();

    std::unique_ptr<World> world_;
    Scheduler scheduler_;
    std::unique_ptr<Scene> scene_;
    Language language_;
    std::unique_ptr<LocalizationText> texts_;
    std::unique_ptr<ScreenTexts> labels_;
    Event<Node*> popupDestroy_;
    std::unique_ptr<AudioController> audio_;
    std::unique_ptr<ServerController> server_;
    std::unique_ptr<PopupMessage> popup_;
    std::unique_ptr<AskPanel> askPanel_;
    std::unique_ptr<GameScreen> table_;
    std::unique_ptr<MenuConfigSystem> config_;
    std::unique_ptr<MenuController> menu_;
    std::unique_ptr<ThemeController> theme_;
    std::unique_ptr<MenuThemes> themes_;
    std::unique_ptr<HouseAdvert> advert_;
    std::unique_ptr<MenuShop> shop_;
    std::unique_ptr<MenuStatistics> statistics_;
    std::optional<OnlineSettings> online_;
    std::unique_ptr<OnlineClient> onlineClient_;
    std::unique_ptr<MenuOnline> menuOnline_;
    std::unique_ptr<OnlineGameList> gameList_;
    std::unique_ptr<PlayerMenu> playerMenu_;
    Subscription senderCounterReset_;
    Subscription onlineGameLeft_;
    std::unique_ptr<AvatarPictures> avatars_;
};

}  // namespace torva

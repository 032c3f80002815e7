// The game screen's head-up display: sets the table up when a game begins and refreshes it at
// every step; the game information, the timer field, the board colour and the mascot's lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Scheduler.h"
#include "table/CardImages.h"

namespace torva {

class AskPanel;
class AudioController;
class CoreController;
class GUIField;
class GUIPlacePlayers;
class Image;
class Label;
class LocalizationText;
class Node;
class PopupMessage;

class GuiController {
public:
    // The HUD's own views on the game screen.
    struct Views {
        Label& timer;
        Label& countcards;
        Label& countrobber;
        Image& board;
        Node& Disconnectimage;
    };
    // What the HUD asks of the screens above it.
    struct Hooks {
        // Closes the move input: the selection, the taps and the move buttons.
        std::function<void()> closeInput;
        // Hides every move button and the results button.
        std::function<void()> hideAllButtons;
        // The table is set up: the menus, the end controls and the end panel go away.
        std::function<void()> tableSetUp;
        // The statistics card, if open, shows the new scores.
        std::function<void()> refreshStatistics;
        // Online: asks for the picture of the player of net index `netindex`; `done` gets a
        // picture's name, perhaps frames later, only when one came. None: no pictures fetched.
        std::function<void(const std::string& netindex,
                           std::function<void(const std::string& picture)> done)>
            fetchAvatar;
    };

    // `images` is the picture set the card views read; the HUD chooses its faces and back.
    GuiController(CoreController& core, GUIField& field, GUIPlacePlayers& places,
                  PopupMessage& popup, AskPanel& askPanel, const LocalizationText& texts,
                  AudioController& audio, CardImages& images, const Views& views, Hooks hooks);
    GuiController(const GuiController&) = delete;
    GuiController& operator=(const GuiController&) = delete;

    void UpdateGameGUI();
    void ActionSetGUIBeginGame();
    // Set once the world knows its online client.
    void SetFetchAvatar(decltype(Hooks::fetchAvatar) fetch) {
        hooks_.fetchAvatar = std::move(fetch);
    }
    void UpdateGameInfo();
    // The text "0" is shown as "--:--".
    void SetTimerText(const std::string& text, Color color);
    void SetTimerText(Color color);
    void PimmoSay();
    void SetPrepareBegin();
    void ShowDisconnect();
    // The stored board colour at once; a new choice stored, saved and faded to.
    void SetBoardBGColor();
    void SetBoardBGColor(int colorindex);
    // 0 Russian-lettered faces, 1 English-lettered; the preview shows face 23. Both choices reach
    // the card views on the table at once.
    void RemakeCardFace(int selectimageset);
    void ChangeQueen();
    void RemakeShirtCards(int back);

    // Raised at every game's table set-up, for what is counted per game above this layer (the
    // online once-per-game social flags).
    Event<> TableSetUp;
    // Whether the mascot may speak before the next robot move (1) or not (0); a new game silences
    // it.
    int ActivePimmoVoice = 0;
    CardImages& images;
    std::string cardqueen;
    std::vector<Color> colorBG;
    Color tocolor;
    Color timerdefaultcolor{0.5f, 0.5f, 0.5f, 1};

private:
    void AnnounceLastEvent();
    // Every taken seat but the robots' asks for its picture; it fades in on the place when it
    // comes, unless the place was rebuilt or the seat changed hands meanwhile.
    void FetchOnlinePictures();
    void StartSmoothColor();
    Color BoardColorAt(int index) const;

    CoreController& core_;
    GUIField& field_;
    GUIPlacePlayers& places_;
    PopupMessage& popup_;
    AskPanel& askPanel_;
    const LocalizationText& texts_;
    AudioController& audio_;
    Views views_;
    Hooks hooks_;
    TaskHandle fade_;
};

}  // namespace torva

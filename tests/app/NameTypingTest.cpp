// Typing the players' names as a person does, through SDL's event queue into the real window loop
// of the headless application: the settings and the names panel opened by clicks, keyboard text,
// input method compositions, Backspace, Return, Escape, Ctrl+V and clicks beside the field; the
// stored names checked in the store, and the focused field with its caret drawn to a picture.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "core/ConfigSystem.h"
#include "engine/Button.h"
#include "engine/Json.h"
#include "engine/PreferenceStore.h"
#include "engine/TempFolder.h"
#include "engine/TextInput.h"
#include "menus/ConfigPanel.h"
#include "menus/MenuConfigSystem.h"
#include "menus/PlayerNamePanel.h"
#include "tests/app/HeadlessApp.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

// One thing the person does at the keyboard or with the mouse.
struct Input {
    // The kind decides which members count: Text and Compose use text, Key uses key and mod, and
    // ClickTitle uses none of them.
    enum Kind { Text, Compose, Key, ClickTitle } kind;
    std::string text;
    SDL_Keycode key = SDLK_UNKNOWN;
    Uint16 mod = KMOD_NONE;
};
Input Typed(std::string text) {
    return {Input::Text, std::move(text), SDLK_UNKNOWN, KMOD_NONE};
}
Input Composed(std::string text) {
    return {Input::Compose, std::move(text), SDLK_UNKNOWN, KMOD_NONE};
}
Input Pressed(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    return {Input::Key, {}, key, mod};
}
const Input kBackspace = Pressed(SDLK_BACKSPACE);
const Input kReturn = Pressed(SDLK_RETURN);
const Input kEscape = Pressed(SDLK_ESCAPE);
// Ctrl is carried as a modifier on the V events; no key event for Ctrl itself is sent.
const Input kPaste = Pressed(SDLK_v, KMOD_LCTRL);
const Input kClickBeside{Input::ClickTitle, {}, SDLK_UNKNOWN, KMOD_NONE};

class NameTypingTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    // A fresh application on a fresh store, with the names panel opened by clicks.
    void Open() {
        // The old application is destroyed while the folder it was opened on still exists; the
        // next line then replaces that folder.
        app.reset();
        data = std::make_unique<TempFolder>("torva-typing");
        std::string error;
        app = OpenHeadlessApp(*data, error);
        ASSERT_TRUE(app) << error;
        // Half a second of frame time (30 steps of 1/60 s) passes before the menu is looked up and
        // clicked.
        Frames(30);
        Node* settings = app->scene().Root().Find("menus/PanelMenu/PanelGUIMenu/column/ButConfig");
        ASSERT_NE(settings, nullptr);
        Click(*settings);
        Click(app->game().config().configPanel().ButNames());
        ASSERT_TRUE(names().PanelPlayerName().activeInHierarchy());
        // Four rows are needed because the tests index the list with rows 0 to 3.
        ASSERT_EQ(names().prefPlayerNamescorelist().size(), 4u);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) app->Frame(1.0f / 60);
    }
    // SDL copies the event into its queue, so a local one may be pushed and then changed. The
    // result is 1 when queued, 0 when a filter dropped it and negative on an error.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }
    // A left click at the node's centre, in the window's pixels.
    void Click(const Node& node) {
        // Node bounds are in canvas units while mouse events carry window pixels, so the centre is
        // converted before it is cut to whole pixels.
        const Vec2 at = app->scene().CanvasToScreen(node.WorldBounds().Center());
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<Sint32>(at.x);
            event.button.y = static_cast<Sint32>(at.y);
            Push(event);
        }
        // The press and the release are both queued by now; these frames let the window loop take
        // them and the menus react before the caller looks at the result.
        Frames(2);
    }
    void Do(const Input& input) {
        SDL_Event event{};
        switch (input.kind) {
            case Input::Text:
            case Input::Compose:
                event.type = input.kind == Input::Text ? SDL_TEXTINPUT : SDL_TEXTEDITING;
                // Both event kinds hold 32 bytes of text, so at most 31 bytes and the closing zero
                // fit and a longer string is cut. The limit is in bytes: "Мария" already takes 10.
                SDL_strlcpy(input.kind == Input::Text ? event.text.text : event.edit.text,
                            input.text.c_str(), SDL_TEXTINPUTEVENT_TEXT_SIZE);
                Push(event);
                break;
            case Input::Key:
                // One event object serves for the press and the release. Pushed key events bring
                // no text events with them, so letters to be entered have to go through Typed.
                for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                    event.type = type;
                    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                    event.key.keysym.sym = input.key;
                    event.key.keysym.scancode = SDL_GetScancodeFromKey(input.key);
                    event.key.keysym.mod = input.mod;
                    Push(event);
                }
                break;
            case Input::ClickTitle:
                // The title lies outside the name fields, so clicking it takes the focus away from
                // the one being edited.
                Click(names().title());
                break;
        }
        Frames(1);
    }

    PlayerNamePanel& names() { return app->game().config().namesPanel(); }
    // Rows count from 0, so Field(1) is the one that starts as "№2".
    TextInput& Field(int row) {
        return *names().prefPlayerNamescorelist()[static_cast<size_t>(row)].InputField;
    }
    // The names as the store keeps them.
    std::vector<std::string> StoredNames() {
        // Reads the saved text back rather than the configuration in memory, so a name that was
        // changed but not saved is noticed. Unreadable settings give an empty list.
        const auto config =
            json::Read<ConfigSystem>(app->world().core().preferences().GetString("configsystem"));
        return config ? config->playernames : std::vector<std::string>{};
    }

    // Declared before the application so that it is destroyed after it, the same order that Open
    // keeps.
    std::unique_ptr<TempFolder> data;
    std::unique_ptr<Application> app;
};

struct TypingCase {
    const char* what;
    int row;
    std::vector<Input> inputs;
    std::string shown;   // the field's text afterwards
    std::string stored;  // the row's stored name afterwards
};

// Traced for the first case: row 1 starts as "№2", two Backspaces empty it, "Ivan" and "x" make
// "Ivanx", one Backspace leaves "Ivan" and Return stores it. In the Cyrillic case "Марияы" loses
// two letters, not two bytes, and leaves "Мари". Submitting an empty field brings the old "№4"
// back.
TEST_F(NameTypingTest, NamesAreTypedEditedAndKeptOrLeftAsTheKeysSay) {
    // "№2" is two characters: the sign is three bytes.
    const std::vector<TypingCase> cases = {
        {"typed, corrected and submitted",
         1,
         {kBackspace, kBackspace, Typed("Ivan"), Typed("x"), kBackspace, kReturn},
         "Ivan",
         "Ivan"},
        {"Enter submits too", 2, {Typed("b"), Pressed(SDLK_KP_ENTER)}, "№3b", "№3b"},
        {"cancelled", 1, {kBackspace, Typed("Zed"), kEscape}, "№2", "№2"},
        {"Cyrillic, by whole letters",
         2,
         {kBackspace, kBackspace, Typed("Мария"), Typed("ы"), kBackspace, kBackspace, kReturn},
         "Мари",
         "Мари"},
        {"pasted without its tab and line break",
         3,
         {kBackspace, kBackspace, kPaste, kReturn},
         "ПётрВеликий",
         "ПётрВеликий"},
        {"composed, then typed", 1, {Composed("ni"), Typed("你"), kReturn}, "№2你", "№2你"},
        {"a composition dropped by Escape", 1, {Composed("ni"), kEscape}, "№2", "№2"},
        {"left by a click beside it", 0, {Typed("!"), kClickBeside}, "№1!", "№1!"},
        {"an empty name submitted", 3, {kBackspace, kBackspace, kReturn}, "№4", "№4"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new store, so a name kept by one case can't change the starting
        // text of the next.
        Open();
        // Has to follow Open, since SDL's clipboard needs the video subsystem running.
        ASSERT_EQ(SDL_SetClipboardText("Пётр\tВеликий\n"), 0);  // the video's own clipboard
        const std::vector<std::string> before = StoredNames();
        TextInput& field = Field(c.row);
        // Had this text reached a field, it would show up in the name comparisons below.
        Do(Typed("lost"));  // nothing has the focus yet
        EXPECT_FALSE(SDL_IsTextInputActive());
        Click(field);
        EXPECT_TRUE(field.Editing());
        EXPECT_TRUE(SDL_IsTextInputActive());
        for (const Input& input : c.inputs) Do(input);
        EXPECT_EQ(field.text(), c.shown);
        // Each input list ends with a key or click that finishes the edit, so both the field and
        // SDL's text input must be off again.
        EXPECT_FALSE(field.Editing());
        EXPECT_FALSE(SDL_IsTextInputActive());
        // The whole list is compared, so a change to a neighbouring row fails too. With nothing
        // stored beforehand, the default names are the starting point.
        std::vector<std::string> expected = before;
        if (expected.empty()) expected = {"№1", "№2", "№3", "№4"};
        expected[static_cast<size_t>(c.row)] = c.stored;
        EXPECT_EQ(StoredNames(), expected);
        EXPECT_EQ(app->world().core().configSystem.playernames[static_cast<size_t>(c.row)],
                  c.stored);
    }
}

TEST_F(NameTypingTest, TheFocusedFieldIsFramedAndShowsItsCaretAfterTheText) {
    TextInput& field = Field(1);
    Click(field);
    // The two Backspaces clear "№2". No Return follows, so the field is still being edited when
    // the picture is taken.
    for (const Input& input : {kBackspace, kBackspace, Typed("Мария")}) Do(input);
    SurfacePtr shot = app->painter().Capture();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(app->painter().SavePng((ArtefactFolder() / "player-names-typing.png").string()));

    const Scene& scene = app->scene();
    const auto pixels = [&](const Node& node) {
        const Rect r = scene.CanvasToScreen(node.WorldBounds());
        return SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                        static_cast<int>(r.h)};
    };
    const auto framed = [&](Color c) { return Near(c, field.focusColor, 0.06f); };
    EXPECT_GT(CountPixels(*shot, pixels(field), framed), 1000) << "the focused field is framed";
    // The same colour test on the row below shows that the frame belongs to the focus and isn't
    // part of every field's look.
    EXPECT_EQ(CountPixels(*shot, pixels(Field(2)), framed), 0) << "only the focused one";

    // The caret: a dark bar just right of the text, which nothing else draws there.
    const Label& label = *static_cast<const Label*>(field.Find("text"));
    const SDL_Rect text = pixels(label);
    const float k = scene.ScaleFactor();
    // The font size is scaled to pixels to match the picture, and the width is rounded up so that
    // the strip starts past the last letter: a width of 61.2 moves it 62 pixels on.
    const int end =
        text.x + static_cast<int>(std::ceil(
                     app->painter().MeasureText("Мария", label.fontSize * k, false, 0).x));
    const SDL_Rect caret{end, text.y, static_cast<int>(6 * k), text.h};
    EXPECT_GT(CountPixels(*shot, caret, IsDark), 40) << "a caret after the text";

    // Submitting leaves "Мария" in place, so the same strip can be counted again: dark pixels
    // found there now would have to be a leftover caret.
    Do(kReturn);
    SurfacePtr after = app->painter().Capture();
    ASSERT_TRUE(after);
    EXPECT_EQ(CountPixels(*after, caret, IsDark), 0) << "no caret once the edit has ended";
    EXPECT_EQ(CountPixels(*after, pixels(field), framed), 0) << "no frame either";
}

}  // namespace
}  // namespace torva::test

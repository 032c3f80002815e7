// The platform's event pump: mouse and finger events become presses, drags and releases in
// pixels; keyboard text, compositions and the editing keys become text events; resizing down to a
// pixel and quitting; a window on the dummy video driver.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sdl/SdlPlatform.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

// Feeds SDL events to a headless platform of 200 by 100 pixels and checks what its pointer and
// text callbacks receive. Mouse and Finger hand an event straight to HandleEvent, while Push puts
// it into SDL's queue, where it waits until PumpEvents. The two callbacks append to events and
// texts, so a test can compare both the contents and the order of what came out. The window tests
// at the end open their own platform without the fixture, and they arrange the environment before
// Open because SDL picks its video driver when video starts.
class PlatformTest : public ::testing::Test {
protected:
    // The driver variable has to be in place before Open. A failed Open ends SetUp at the
    // assertion, and the test framework then skips the test body, so no test runs with a null
    // platform.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        PlatformResult result = SdlPlatform::Open({.headless = true, .width = 200, .height = 100});
        ASSERT_TRUE(result.platform) << result.error;
        platform = std::move(result.platform);
        platform->OnPointer([this](const PointerEvent& event) { events.push_back(event); });
        platform->OnText([this](const TextEvent& event) { texts.push_back(event); });
    }

    static void Push(const SDL_Event& event) {
        // SDL_PushEvent wants a pointer to a mutable event and copies it into the queue, so a
        // local copy keeps the caller's event const and may go at return. A result of 1 means
        // queued; 0 would mean that a filter dropped it.
        SDL_Event copy = event;
        ASSERT_EQ(SDL_PushEvent(&copy), 1);
    }
    static SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE,
                              Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.keysym.mod = mod;
        return event;
    }
    // The text sits in different members of the event union for typed text and for a composition,
    // so the type picks the destination. The copy is cut to SDL's fixed buffer, which means that
    // test strings must stay short.
    static SDL_Event TextEventOf(Uint32 type, const char* utf8) {
        SDL_Event event{};
        event.type = type;
        char* into = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
        SDL_strlcpy(into, utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        return event;
    }

    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        // Motion and button events are different members of the same union, so just the one that
        // matches the type is filled. The button argument has no effect on a motion.
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.which = which;
        } else {
            event.button.x = x;
            event.button.y = y;
            event.button.button = button;
            event.button.which = which;
        }
        platform->HandleEvent(event);
    }

    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        platform->HandleEvent(event);
    }

    std::unique_ptr<SdlPlatform> platform;
    std::vector<PointerEvent> events;
    std::vector<TextEvent> texts;
};

void ExpectEvent(const PointerEvent& event, PointerPhase phase, Vec2 at, int pointer) {
    EXPECT_EQ(event.phase, phase);
    EXPECT_EQ(event.position, at);
    EXPECT_EQ(event.pointer, pointer);
}

// Eight inputs give three events: a drag needs a press of the left button before it, and a release
// needs a press that is still held. The mouse is pointer 0.
TEST_F(PlatformTest, MouseDragsOnlyWhilePressed) {
    Mouse(SDL_MOUSEMOTION, 5, 5);                          // hover: nothing
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT);  // not the main button
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Mouse(SDL_MOUSEMOTION, 30, 40);
    // SDL also reports touches as mouse events marked with this id. Passing them on would report
    // one finger twice, so the move to (31, 41) must leave no trace between the drag and the
    // release.
    Mouse(SDL_MOUSEMOTION, 31, 41, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // a copy of a touch
    Mouse(SDL_MOUSEBUTTONUP, 50, 60);
    Mouse(SDL_MOUSEMOTION, 70, 80);
    Mouse(SDL_MOUSEBUTTONUP, 70, 80);  // no second release
    ASSERT_EQ(events.size(), 3u);
    ExpectEvent(events[0], PointerPhase::Press, {10, 20}, 0);
    ExpectEvent(events[1], PointerPhase::Drag, {30, 40}, 0);
    ExpectEvent(events[2], PointerPhase::Release, {50, 60}, 0);
}

// SDL gives finger positions as fractions of the window, so (0.5, 0.25) becomes (100, 25) here.
// SDL's ids 77 and 78 become the small numbers 1 and 2, which keeps them apart from the mouse's 0.
TEST_F(PlatformTest, FingersArriveInPixelsWithTheirOwnNumbers) {
    Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f);
    Finger(SDL_FINGERMOTION, 77, 1.5f, 1.0f);  // outside the window: held at the edge
    Finger(SDL_FINGERUP, 77, 1.0f, 1.0f);
    Finger(SDL_FINGERMOTION, 77, 0.2f, 0.2f);  // no longer down: nothing
    // Number 1 was freed when finger 77 went up, while finger 78 still holds 2, so the newcomer
    // gets the lowest free number and not 3.
    Finger(SDL_FINGERDOWN, 79, 0.0f, 0.0f);    // takes the freed number
    ASSERT_EQ(events.size(), 5u);
    ExpectEvent(events[0], PointerPhase::Press, {100, 25}, 1);
    ExpectEvent(events[1], PointerPhase::Press, {20, 10}, 2);
    ExpectEvent(events[2], PointerPhase::Drag, {200, 100}, 1);
    ExpectEvent(events[3], PointerPhase::Release, {200, 100}, 1);
    ExpectEvent(events[4], PointerPhase::Press, {0, 0}, 1);
}

TEST_F(PlatformTest, KeyboardTextIsOffUntilAFieldAsksForIt) {
    // SDL 2 can itself start with text input switched on, so this first check shows that opening
    // the platform leaves it off.
    EXPECT_FALSE(SDL_IsTextInputActive());
    platform->StartTextInput({10, 20, 100, 40});
    EXPECT_TRUE(SDL_IsTextInputActive());
    platform->StopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(PlatformTest, QueuedTextCompositionsAndEditingKeysBecomeTextEvents) {
    platform->StartTextInput({0, 0, 200, 40});
    // The Ctrl+V case below reads this text back. It contains a line break to show that a paste
    // arrives unchanged as one Type event.
    ASSERT_EQ(SDL_SetClipboardText("Пётр\nI"), 0);
    // An empty expected list means that no event may arrive at all. That differs from one event
    // with empty text, which is how the end of a composition is reported.
    struct Case {
        const char* what;
        SDL_Event event;
        std::vector<TextEvent> expected;
    };
    // Key repeat counts for Backspace, which goes on erasing while held, but not for Return, where
    // a held key would submit again and again. A plain letter key gives nothing because its
    // character comes as a separate text input event.
    const std::vector<Case> cases = {
        {"typed text", TextEventOf(SDL_TEXTINPUT, "Ёж"), {{TextAction::Type, "Ёж"}}},
        {"a composition", TextEventOf(SDL_TEXTEDITING, "ni"), {{TextAction::Compose, "ni"}}},
        {"the composition's end", TextEventOf(SDL_TEXTEDITING, ""), {{TextAction::Compose, ""}}},
        {"Backspace", KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE), {{TextAction::Erase, ""}}},
        {"Backspace held",
         KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE, 1),
         {{TextAction::Erase, ""}}},
        {"Return", KeyEvent(SDL_KEYDOWN, SDLK_RETURN), {{TextAction::Submit, ""}}},
        {"Return held", KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 1), {}},
        {"Enter", KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER), {{TextAction::Submit, ""}}},
        {"Escape", KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), {{TextAction::Cancel, ""}}},
        {"Ctrl+V", KeyEvent(SDL_KEYDOWN, SDLK_v, KMOD_LCTRL), {{TextAction::Type, "Пётр\nI"}}},
        {"V alone", KeyEvent(SDL_KEYDOWN, SDLK_v), {}},
        {"a letter key", KeyEvent(SDL_KEYDOWN, SDLK_a), {}},
        {"a released key", KeyEvent(SDL_KEYUP, SDLK_BACKSPACE), {}},
    };
    for (const Case& c : cases) {
        texts.clear();
        Push(c.event);
        platform->PumpEvents();
        // The size must match before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(texts.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].action, c.expected[i].action) << c.what;
            EXPECT_EQ(texts[i].text, c.expected[i].text) << c.what;
        }
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(PlatformTest, PumpsQueuedEventsAndQuits) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // Queueing alone changes nothing; the request is seen once PumpEvents has drained the queue.
    EXPECT_FALSE(platform->QuitRequested());
    platform->PumpEvents();
    EXPECT_TRUE(platform->QuitRequested());
}

TEST_F(PlatformTest, ResizesDownToOnePixel) {
    std::vector<Vec2> sizes;
    platform->OnResize([&](Vec2 size) { sizes.push_back(size); });
    // A size of zero is raised to 1 by 1, and the resize callback gets the raised size. Drawing
    // and touch must still work there: a finger at half of one pixel lands at 0.5.
    platform->Resize(0, 0);
    platform->painter().Clear(Color::White());
    platform->painter().DrawText("Козырь", {0, 0, 1, 1}, {});
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    platform->Resize(300, 500);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], (Vec2{1, 1}));
    EXPECT_EQ(sizes[1], (Vec2{300, 500}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].position, (Vec2{0.5f, 0.5f}));
}

TEST(WindowPlatformTest, OpensAWindowOnTheDummyDriverAndFollowsItsSize) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PlatformResult result = SdlPlatform::Open({.softwareRenderer = true});
    ASSERT_TRUE(result.platform) << result.error;
    SdlPlatform& platform = *result.platform;
    EXPECT_FALSE(platform.Headless());
    EXPECT_EQ(platform.painter().ScreenSize(), (Vec2{720, 1280}));
    // The small sizes are narrower than the rectangle, its corner radius and the text drawn below,
    // so this also exercises drawing that does not fit the window.
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{1, 1}, std::pair{640, 360}}) {
        platform.Resize(w, h);
        platform.PumpEvents();
        platform.painter().Clear(Color::White());
        platform.painter().FillRect({0, 0, 10, 10}, Color::Black(), 10);
        platform.painter().DrawText("Дама ♦", {0, 0, 50, 20}, {});
        platform.painter().Present();
        EXPECT_GE(platform.painter().ScreenSize().x, 1);
    }
}

TEST(WindowPlatformTest, WithoutADisplayAWindowIsRefusedWithAClearMessage) {
    // With no driver named and neither display variable set, SDL has to probe for a driver. Some
    // machines still find one, and there the test is skipped because the refusal cannot be
    // provoked. The variables stay unset for later tests in this process, so a test that needs the
    // dummy driver sets it itself.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    PlatformResult result = SdlPlatform::Open({.softwareRenderer = true});
    if (result.platform) GTEST_SKIP() << "this machine has a display driver without DISPLAY";
    EXPECT_NE(result.error.find("no display"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace torva::test

// SDL's video and event handling for the desktop and for headless runs.
#include "engine/sdl/SdlPlatform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace torva {

// Starts SDL and turns its event queue into pointer, text and resize callbacks for a window or an
// offscreen picture. Open comes first: it finds fonts, starts the video, then makes the window and
// the painter on it, and returns either a finished platform or an error text. From then on
// PumpEvents drains the queue through HandleEvent, which converts positions to drawing pixels and
// calls the handler that is set; with no handler set, the event is dropped. mouseDown_ and
// fingers_ carry a press through to its release.
PlatformResult SdlPlatform::Open(const PlatformOptions& options) {
    const FontSearch fonts = LocateFonts();
    if (!fonts.found) return {nullptr, fonts.message};
    // Has to come before SDL_InitSubSystem, which is where SDL picks its video driver.
    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // Touch arrives as finger events; the mouse copies SDL makes of them would double it.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return {nullptr, std::string("cannot start SDL video: ") + SDL_GetError()};
    }
    // Without a display SDL falls back on its own to a driver that shows nothing; a window there
    // would be a game nobody can see, running until killed. (Asked for by name, it is meant.)
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!options.headless && driver == "offscreen" && (asked == nullptr || *asked == '\0')) {
        // No SdlPlatform exists yet whose destructor would shut SDL down, so this path does it
        // itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return {nullptr,
                "no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?); "
                "--headless draws without one"};
    }
    // SDL starts keyboard text with the video on a desktop; a field turns it on when focused.
    SDL_StopTextInput();
    // From here on the destructor balances the SDL start: an early return below destroys
    // `platform`, which closes the window if there is one and quits the subsystems. The private
    // constructor rules out std::make_unique.
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform());
    const int width = std::max(1, options.width);
    const int height = std::max(1, options.height);
    PainterResult painter;
    if (options.headless) {
        painter = SdlPainter::Headless(width, height, fonts.files);
    } else {
        platform->window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!platform->window_) {
            return {nullptr, std::string("cannot open a window: ") + SDL_GetError()};
        }
        SDL_SetWindowMinimumSize(platform->window_, 1, 1);
        painter = SdlPainter::ForWindow(platform->window_, options.softwareRenderer, fonts.files);
    }
    if (!painter.painter) return {nullptr, painter.error};
    platform->painter_ = std::move(painter.painter);
    return {std::move(platform), {}};
}

// The painter draws into the window without owning it, so it has to go first. Left to normal
// member destruction, painter_ would outlive both the window and SDL's video.
SdlPlatform::~SdlPlatform() {
    painter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlPlatform::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

// Scales by drawing pixels per window unit: with a 720 wide window drawn at 1440 pixels, x = 100
// becomes 200. Headless there is no window to scale from, so positions pass through unchanged.
Vec2 SdlPlatform::FromWindow(float x, float y) const {
    if (!window_) return {x, y};
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Vec2 pixels = painter_->ScreenSize();
    return {x * pixels.x / static_cast<float>(std::max(1, w)),
            y * pixels.y / static_cast<float>(std::max(1, h))};
}

// A known finger keeps its number. A new one gets a number only on a press; a motion or lift
// without a press before it yields -1, which the caller drops.
int SdlPlatform::FingerNumber(SDL_FingerID finger, bool press) {
    const auto found = fingers_.find(finger);
    if (found != fingers_.end()) return found->second;
    if (!press) return -1;
    int number = 1;
    // Finds the lowest free number from 1 up, 0 being the mouse. With 1 and 3 held, 1 is taken and
    // 2 is not; the break skips the ++number, so 2 is what gets stored.
    for (bool taken = true; taken; ++number) {
        taken = std::any_of(fingers_.begin(), fingers_.end(),
                            [&](const auto& entry) { return entry.second == number; });
        if (!taken) break;
    }
    fingers_[finger] = number;
    return number;
}

void SdlPlatform::Pointer(PointerPhase phase, Vec2 position, int pointer) {
    if (onPointer_) onPointer_(PointerEvent{phase, position, pointer});
}

void SdlPlatform::StartTextInput(const Rect& pixels) {
    // The rectangle is in window coordinates, which differ from drawing pixels on a dense screen.
    const Vec2 size = painter_->ScreenSize();
    // The reverse of FromWindow: 1440 drawing pixels on a 720 wide window give sx = 0.5, so a
    // field at x = 200 is reported at 100. Headless, w and h keep the painter's size and the scale
    // stays 1.
    int w = static_cast<int>(size.x);
    int h = static_cast<int>(size.y);
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    const float sx = static_cast<float>(w) / std::max(1.0f, size.x);
    const float sy = static_cast<float>(h) / std::max(1.0f, size.y);
    SDL_Rect area{static_cast<int>(pixels.x * sx), static_cast<int>(pixels.y * sy),
                  static_cast<int>(pixels.w * sx), static_cast<int>(pixels.h * sy)};
    SDL_SetTextInputRect(&area);
    SDL_StartTextInput();
}

void SdlPlatform::StopTextInput() {
    SDL_StopTextInput();
}

void SdlPlatform::Text(TextAction action, std::string text) {
    if (onText_) onText_(TextEvent{action, std::move(text)});
}

// Ordinary characters arrive as SDL_TEXTINPUT, so only editing keys matter here. A held Backspace
// keeps erasing, while submit, cancel and paste ignore repeats and act once per key press.
void SdlPlatform::Key(const SDL_KeyboardEvent& key) {
    const bool command = (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            Text(TextAction::Erase);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!key.repeat) Text(TextAction::Submit);
            break;
        case SDLK_ESCAPE:
            if (!key.repeat) Text(TextAction::Cancel);
            break;
        case SDLK_v:
            if (command && !key.repeat) {
                // SDL hands over an allocated copy that must be released with SDL_free, hence the
                // copy into `pasted` first. Pasted text goes out as TextAction::Type, just like
                // typed text.
                char* clip = SDL_GetClipboardText();
                std::string pasted = clip != nullptr ? clip : "";
                SDL_free(clip);
                if (!pasted.empty()) Text(TextAction::Type, std::move(pasted));
            }
            break;
        default:
            break;
    }
}

void SdlPlatform::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown_ = true;
            Pointer(
                PointerPhase::Press,
                FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                0);
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only while the left button is held, so hovering sends nothing.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            Pointer(
                PointerPhase::Drag,
                FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)),
                0);
            break;
        case SDL_MOUSEBUTTONUP:
            // A release with no press seen before it is dropped, so a mouse Release follows a
            // Press.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_) {
                break;
            }
            mouseDown_ = false;
            Pointer(
                PointerPhase::Release,
                FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come as fractions of the window.
            const bool press = event.type == SDL_FINGERDOWN;
            const int number = FingerNumber(event.tfinger.fingerId, press);
            if (number < 0) break;
            const Vec2 size = painter_->ScreenSize();
            // Multiplying by the painter's size gives drawing pixels directly, without FromWindow.
            // Clamping keeps a finger past the edge on the picture: 1.02 of 1440 becomes 1440.
            const Vec2 at{std::clamp(event.tfinger.x, 0.0f, 1.0f) * size.x,
                          std::clamp(event.tfinger.y, 0.0f, 1.0f) * size.y};
            const PointerPhase phase = press                        ? PointerPhase::Press
                                       : event.type == SDL_FINGERUP ? PointerPhase::Release
                                                                    : PointerPhase::Drag;
            // The number was read above, so the Release still carries it, while the next finger
            // pressed can already reuse it.
            if (event.type == SDL_FINGERUP) fingers_.erase(event.tfinger.fingerId);
            Pointer(phase, at, number);
            break;
        }
        case SDL_KEYDOWN:
            Key(event.key);
            break;
        case SDL_TEXTINPUT:
            // The text sits in a fixed-size array; strnlen stops at its end even when an event has
            // no terminating zero.
            Text(TextAction::Type,
                 std::string(event.text.text, strnlen(event.text.text, sizeof event.text.text)));
            break;
        case SDL_TEXTEDITING:
            Text(TextAction::Compose,
                 std::string(event.edit.text, strnlen(event.edit.text, sizeof event.edit.text)));
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && onResize_) {
                onResize_(painter_->ScreenSize());
            }
            break;
        default:
            break;
    }
}

// With a window, onResize_ is called later, when SDL's size event is pumped. Headless no such
// event comes, so the handler is called here, before Resize returns.
void SdlPlatform::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (window_) {
        SDL_SetWindowSize(window_, width, height);
    } else {
        painter_->Resize(width, height);
        if (onResize_) onResize_(painter_->ScreenSize());
    }
}

}  // namespace torva

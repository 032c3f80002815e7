// The desktop platform: SDL's video start, the window (or none, headless), the painter on it and
// the event pump that turns mouse and finger events into PointerEvents, and keyboard text, input
// method compositions and the editing keys into TextEvents.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <SDL.h>

#include "engine/Input.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/SdlPainter.h"

namespace torva {

struct PlatformOptions {
    bool headless = false;  // the dummy video driver and an offscreen painter
    int width = 720;        // portrait by default
    int height = 1280;
    bool softwareRenderer = false;
    std::string title = "Torva";
};

class SdlPlatform;

struct PlatformResult {
    std::unique_ptr<SdlPlatform> platform;  // null on failure
    std::string error;                      // e.g. which font package to install
};

class SdlPlatform {
public:
    static PlatformResult Open(const PlatformOptions& options);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    SdlPainter& painter() { return *painter_; }
    bool Headless() const { return window_ == nullptr; }

    // Handles every waiting SDL event.
    void PumpEvents();
    // One event, as PumpEvents would; tests feed made-up events through it.
    void HandleEvent(const SDL_Event& event);

    void OnPointer(std::function<void(const PointerEvent&)> handler) {
        onPointer_ = std::move(handler);
    }
    void OnText(std::function<void(const TextEvent&)> handler) { onText_ = std::move(handler); }
    // Keyboard text (and a touch screen's keyboard) on, with the edited field's place in drawing
    // pixels for the input method's window; and off. Off from the start.
    void StartTextInput(const Rect& pixels);
    void StopTextInput();
    // Called with the new drawing size in pixels after the window changes size.
    void OnResize(std::function<void(Vec2)> handler) { onResize_ = std::move(handler); }
    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    // A new window (or offscreen picture) size in pixels, at least 1 x 1.
    void Resize(int width, int height);

private:
    SdlPlatform() = default;
    void Pointer(PointerPhase phase, Vec2 position, int pointer);
    Vec2 FromWindow(float x, float y) const;  // window coordinates to drawing pixels
    int FingerNumber(SDL_FingerID finger, bool press);
    void Key(const SDL_KeyboardEvent& key);
    void Text(TextAction action, std::string text = {});

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlPainter> painter_;
    std::function<void(const PointerEvent&)> onPointer_;
    std::function<void(const TextEvent&)> onText_;
    std::function<void(Vec2)> onResize_;
    bool quit_ = false;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;  // finger to its pointer number (the mouse is 0)
};

}  // namespace torva

// The scene: the canvas root of the node tree, its scale to screen pixels and safe area, pointer
// routing (a control under the pointer first, else the area below), the frame (tasks, then the
// queued removals) and drawing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace torva {

class DrawPlan;
class Painter;
class TextInput;

class Scene {
public:
    // `reference` is the portrait canvas the screens are laid out on.
    explicit Scene(Scheduler& scheduler, Vec2 reference = {720, 1280});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Node& Root() { return *root_; }
    Scheduler& scheduler() { return scheduler_; }

    // --- canvas and screen ----------------------------------------------------------------------
    void SetScreenSize(Vec2 pixels);
    Vec2 ScreenSize() const { return screen_; }
    // Canvas units to pixels: the whole reference canvas fits the screen.
    float ScaleFactor() const { return scale_; }
    Vec2 CanvasSize() const;
    Vec2 ScreenToCanvas(Vec2 pixels) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;
    Rect CanvasToScreen(const Rect& canvas) const;
    // The part of the screen free of notches and bars, in pixels (the whole screen by default),
    // and the same in canvas units.
    void SetSafeAreaPixels(const Rect& pixels) { safe_ = pixels, hasSafe_ = true; }
    Rect SafeAreaPixels() const;
    Rect SafeArea() const;

    // --- input
    // ------------------------------------------------------------------------------------
    void Pointer(const PointerEvent& event);
    // Receives the pointer events that no control took (the card table).
    void SetBackgroundPointer(std::function<void(const PointerEvent&)> handler) {
        background_ = std::move(handler);
    }
    // Typed text and editing keys go to the focused text input. Submit ends the edit with the
    // input's end-of-edit report; Cancel ends it with the text it began with, without one.
    void Text(const TextEvent& event);
    void TypeText(const std::string& utf8);
    void Compose(const std::string& utf8);
    void Backspace();
    void Submit();
    void Cancel();
    // Moves the focus; the input that had it ends its edit as Submit does. A press anywhere but
    // on the focused input, or hiding it, ends the edit that way too.
    void Focus(TextInput* input);
    TextInput* Focused() const { return focused_; }
    // Told when keyboard text is wanted (with the focused input's place in pixels, for an input
    // method's window) and when it is no longer.
    void SetTextInputSwitch(std::function<void(bool on, const Rect& pixels)> handler) {
        textSwitch_ = std::move(handler);
    }
    // The topmost active node that takes the pointer at a canvas point.
    Node* HitTest(Vec2 canvasPoint);
    // How far (canvas units) a finger pressed on a control inside a list moves before the list
    // scrolls instead.
    static constexpr float kDragStart = 12;

    // --- frame
    // ------------------------------------------------------------------------------------ One
    // frame: the tasks due, then the removals asked for during it.
    void Frame(float seconds);
    void Draw(Painter& painter, Color background = Color::Black());
    // For text measuring in layout (the painter that draws the scene); none gives estimates.
    void SetTextMeasure(Painter* painter) { measure_ = painter; }
    Painter* TextMeasure() const { return measure_; }

    void QueueDestroy(Node* node);
    void ApplyRemovals();
    size_t PendingRemovals() const { return removals_.size(); }

private:
    void PlanNode(Node& node, const Painter& painter);
    Node* HitTestNode(Node& node, Vec2 point);
    void Forget(Node& removed);
    // Takes the focus away, ending the edit with a submit or a cancel.
    void Unfocus(bool submit);
    void SwitchTextInput(bool on);
    TextInput* Editable() const;
    // Gives a drag that began on a control to the list around it once it has moved far enough.
    void HandDragToList(const PointerEvent& event, Vec2 point);

    Scheduler& scheduler_;
    Vec2 reference_;
    Vec2 screen_;
    float scale_ = 1;
    Rect safe_;
    bool hasSafe_ = false;
    std::unique_ptr<Node> root_;
    std::vector<Node*> removals_;
    Node* captured_ = nullptr;
    PointerEvent press_;
    Vec2 pressedAt_;
    bool toBackground_ = false;
    TextInput* focused_ = nullptr;
    Painter* measure_ = nullptr;
    std::unique_ptr<DrawPlan> plan_;  // kept, so a frame reuses the room of the last one
    std::function<void(const PointerEvent&)> background_;
    std::function<void(bool, const Rect&)> textSwitch_;
};

}  // namespace torva

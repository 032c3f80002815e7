// Short texts over the game table: a queue of notices stacked under the top of the screen that are
// read one after another, one separate notice outside the queue, and one speech bubble at a
// player's place for chat lines and the mascot's phrases.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Subscription.h"
#include "ui/NoticeColour.h"

namespace torva {

class CoreController;
class Image;
class Label;

// Raises the world's notice-destroyed event with its view when the view is destroyed.
class PopupDestroyNotifier : public Component {
public:
    PopupDestroyNotifier(Node& node, Event<Node*>& popupDestroy)
        : Component(node), popupDestroy_(popupDestroy) {}
    void OnDestroy() override { popupDestroy_.Invoke(&node()); }

private:
    Event<Node*>& popupDestroy_;
};

// The parts of one notice view.
class PopupNotice : public Component {
public:
    PopupNotice(Node& node, Label& label, Image& background)
        : Component(node), text(label), bgimage(background) {}

    Label& text;
    Image& bgimage;
    bool isdestroy = false;  // told to fade out
};

// The parts of the speech bubble.
class PopupBubble : public Component {
public:
    PopupBubble(Node& node, Label& label, Image& background, Image& pointer)
        : Component(node), text(label), bgimage(background), point(pointer) {}

    Label& text;
    Image& bgimage;
    Image& point;

    // Colours the background and the pointer alike.
    void setBGColor(Color color);
    // Moves the pointer to pos.x, keeping its height.
    void ToPosPoint(Vec2 pos);
};

// The notice template: a plate with a text, fading in, holding and fading out, able to slide.
inline constexpr Vec2 kPopupSize{640, 64};
// A notice alone in the queue: a short fade in, two seconds to read, a softer fade out.
inline constexpr float kNoticeFadeIn = 0.3f;
inline constexpr float kNoticeHold = 2;
inline constexpr float kNoticeFadeOut = 0.5f;
inline constexpr float kNoticeSeconds = kNoticeFadeIn + kNoticeHold + kNoticeFadeOut;
Node& prefTextPopup(Node& parent, Event<Node*>& popupDestroy);
// The bubble template: a plate with a text and a pointer below it, a scale pulse and a fade.
inline constexpr Vec2 kBubbleSize{360, 100};
Node& prefTextMessage(Node& parent, Event<Node*>& popupDestroy);

class PopupMessage {
public:
    // Where a player's place lies on the canvas; nothing for a seat that has no place.
    using PlacePosition = std::function<std::optional<Vec2>(int seat)>;

    // `content` holds the notices (they hang from its top edge); bubbles go into `playersArea`.
    PopupMessage(CoreController& core, Node& content, Node& playersArea, PlacePosition places,
                 Event<Node*>& popupDestroy, std::function<void()> playMessage);
    PopupMessage(const PopupMessage&) = delete;
    PopupMessage& operator=(const PopupMessage&) = delete;

    // The background colour: cyan and yellow pale, red, any other white.
    static Color TransColor(NoticeColour selectcolor);

    void SetTextFast(const std::string& text, NoticeColour selectcolor);
    void SetOnceFastText(const std::string& text, NoticeColour selectcolor);
    void SetNetMessage(const std::string& text, int indexplayer, NoticeColour selectcolor);
    void CloseOnceMessage();
    void FastClear();
    void DestroyAllPop();

    // The queued notices, oldest first; the separate notice; the bubble.
    std::vector<Node*> messagelist() const;
    Node* Once() const { return once_.get(); }
    Node* OnceMessage() const { return onceMessage_.get(); }

    const Vec2 tsize = kPopupSize;
    const float offsetup = 10;

private:
    void onPopupDestroy(Node* view);
    // Where queued notice `index` rests.
    Vec3 QueuePosition(size_t index) const;
    Node& MakeNotice(const std::string& text, NoticeColour selectcolor, size_t slot);
    // Fades every queued notice but the newest that is not fading yet, `seconds(i)` long.
    void HurryAllButNewest(const std::function<float(size_t)>& seconds);
    void Prune();

    CoreController& core_;
    Node& content_;
    Node& playersArea_;
    PlacePosition places_;
    Event<Node*>& popupDestroy_;
    std::function<void()> playMessage_;
    Subscription listener_;
    std::vector<NodeRef> messagelist_;
    NodeRef once_;
    NodeRef onceMessage_;
};

}  // namespace torva

// Notices, the separate notice and the speech bubble over the game table.
#include "ui/PopupMessage.h"

#include <algorithm>

#include "core/CoreController.h"
#include "core/Enums.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "ui/AnimeFaderGUI.h"
#include "ui/AnimeMoveGUI.h"
#include "ui/AnimeScaleGUI.h"

namespace torva {

namespace {

// A view's fade: in over `fadeIn`, held `hold` seconds, out over half a second, then removed.
void AddFader(Node& view, float fadeIn, float hold) {
    // Sets the timings only; the fade is started by whoever shows the view.
    auto& fader = view.AddComponent<AnimeFaderGUI>();
    fader.waitdelayfadein = 0;
    fader.durationFadeIn = fadeIn;
    fader.waitdelayfadeout = hold;
    fader.durationFadeOut = kNoticeFadeOut;
    fader.DestroyAfterOut = true;
}

// A quick fade-out: no wait, the given length.
void FadeOutNow(Node& view, float seconds) {
    auto* fader = view.GetComponent<AnimeFaderGUI>();
    if (fader == nullptr) return;
    // Overwrites the view's normal hold and length, so the change lasts for the rest of its life.
    fader->waitdelayfadeout = 0;
    fader->durationFadeOut = seconds;
    fader->FadeOut();
}

}  // namespace

// --- views and templates -------------------------------------------------------------------------

void PopupBubble::setBGColor(Color color) {
    bgimage.color = color;
    point.color = color;
}

void PopupBubble::ToPosPoint(Vec2 pos) {
    // Only x moves; the point keeps its height and depth.
    const Vec3 now = point.WorldPosition();
    point.SetWorldPosition({pos.x, now.y, now.z});
}

Node& prefTextPopup(Node& parent, Event<Node*>& popupDestroy) {
    Node& view = parent.Add<Node>("prefTextPopup");
    // Anchored and pivoted at the top centre, so y = 0 is the top edge and the queue grows towards
    // negative y. MakeNotice() and QueuePosition() rely on this.
    view.SetAnchors({0.5f, 1}, {0.5f, 1});
    view.pivot = {0.5f, 1};
    view.sizeDelta = kPopupSize;
    Image& bgimage = view.Add<Image>("bgimage");
    bgimage.Stretch();
    Label& text = view.Add<Label>("text", std::string(), 26.0f);
    text.Stretch();
    text.sizeDelta = {-24, -8};  // a margin inside the plate
    view.AddComponent<PopupNotice>(text, bgimage);
    AddFader(view, kNoticeFadeIn, kNoticeHold);
    // Closing up the queue slides a notice on from wherever it is.
    auto& mover = view.AddComponent<AnimeMoveGUI>();
    mover.continuemove = true;
    mover.Timer = 0.25f;
    // Ties the view to the event that PopupMessage listens to; without it the queue would not
    // close up.
    view.AddComponent<PopupDestroyNotifier>(popupDestroy);
    return view;
}

Node& prefTextMessage(Node& parent, Event<Node*>& popupDestroy) {
    Node& view = parent.Add<Node>("prefTextMessage");
    // The pivot is the bottom centre, so the world position given in SetNetMessage() is where the
    // bubble points. The extra 30 in height makes room for the raised plate.
    view.pivot = {0.5f, 0};
    view.sizeDelta = {kBubbleSize.x, kBubbleSize.y + 30};
    Image& point = view.Add<Image>("point");
    point.SetAnchors({0.5f, 0}, {0.5f, 0});
    // Turned by 45 degrees, a 26-unit square reaches about 18.4 from its centre, so around y = 22
    // it spans roughly 3.6 to 40.4. The plate starts at 30 and is added later, covering the top.
    point.sizeDelta = {26, 26};
    point.anchoredPosition = {0, 22};
    point.rotation.z = 45;  // a diamond whose lower half points at the place
    Image& bgimage = view.Add<Image>("bgimage");
    bgimage.SetAnchors({0.5f, 0}, {0.5f, 0});
    bgimage.pivot = {0.5f, 0};
    bgimage.sizeDelta = kBubbleSize;
    bgimage.anchoredPosition = {0, 30};
    // A child of the plate, so the text follows when SetNetMessage() shifts the plate sideways.
    Label& text = bgimage.Add<Label>("text", std::string(), 24.0f);
    text.Stretch();
    text.sizeDelta = {-20, -10};
    view.AddComponent<PopupBubble>(text, bgimage, point);
    auto& pulse = view.AddComponent<AnimeScaleGUI>();
    pulse.From = {0.6f, 0.6f, 1};
    pulse.To = {1, 1, 1};
    pulse.ScaleTimer = 0.25f;
    AddFader(view, 0.2f, 3);
    view.AddComponent<PopupDestroyNotifier>(popupDestroy);
    return view;
}

// --- the service
// -----------------------------------------------------------------------------------

PopupMessage::PopupMessage(CoreController& core, Node& content, Node& playersArea,
                           PlacePosition places, Event<Node*>& popupDestroy,
                           std::function<void()> playMessage)
    : core_(core),
      content_(content),
      playersArea_(playersArea),
      places_(std::move(places)),
      popupDestroy_(popupDestroy),
      playMessage_(std::move(playMessage)),
      listener_(popupDestroy.Subscribe([this](Node* view) { onPopupDestroy(view); })) {}

Color PopupMessage::TransColor(NoticeColour selectcolor) {
    // A number outside the enum, such as 1, falls to the default and gives white.
    switch (selectcolor) {
        case NoticeColour::Cyan:
            return {0.851f, 0.9976535f, 1.0f, 1};
        case NoticeColour::Yellow:
            return {1.0f, 0.9215686f, 0.01568628f, 1};
        case NoticeColour::Red:
            return {1.0f, 0.0f, 0.0f, 1};
        default:
            return Color::White();
    }
}

std::vector<Node*> PopupMessage::messagelist() const {
    // A snapshot of the live views, oldest first, that stays unchanged while the list itself is
    // edited.
    std::vector<Node*> views;
    for (const NodeRef& ref : messagelist_) {
        if (Node* view = ref.get(); view != nullptr && !view->destroyed()) views.push_back(view);
    }
    return views;
}

void PopupMessage::Prune() {
    // Run before list sizes are used as slots or entries are dereferenced; dead references would
    // leave gaps or give null.
    std::erase_if(messagelist_, [](const NodeRef& ref) { return !ref || ref.get()->destroyed(); });
}

Vec3 PopupMessage::QueuePosition(size_t index) const {
    // With tsize.y = 50 and offsetup = 10, index 2 gives -(55 * 2) - 10 = -120.
    return {0, -(tsize.y + 5) * static_cast<float>(index) - offsetup, 0};
}

// Neither queues the view nor starts its fader; the caller does both as needed. The slot formula
// must agree with QueuePosition(), or a notice would settle at a different spacing once the queue
// closes up.
Node& PopupMessage::MakeNotice(const std::string& text, NoticeColour selectcolor, size_t slot) {
    Node& view = prefTextPopup(content_, popupDestroy_);
    const float h = view.Size().y;
    view.anchoredPosition = {0, -(h + 5) * static_cast<float>(slot) - offsetup};
    auto* notice = view.GetComponent<PopupNotice>();
    notice->text.text = text;
    notice->bgimage.color = TransColor(selectcolor);
    return view;
}

void PopupMessage::HurryAllButNewest(const std::function<float(size_t)>& seconds) {
    Prune();
    // A lone notice is the newest and keeps its full time.
    if (messagelist_.size() < 2) return;
    // Copied: a fade of length 0 still ends in a later frame, but the list must not move here.
    const std::vector<Node*> views = messagelist();
    for (size_t i = 0; i + 1 < views.size(); ++i) {
        auto* notice = views[i]->GetComponent<PopupNotice>();
        // isdestroy marks a fade-out already ordered, so a repeated call does not restart it.
        if (notice == nullptr || notice->isdestroy) continue;
        notice->isdestroy = true;
        FadeOutNow(*views[i], seconds(i));
    }
}

void PopupMessage::SetTextFast(const std::string& text, NoticeColour selectcolor) {
    // Hurries the notices already queued, before the new one joins. With A, B and C waiting, A
    // fades in 0.2 s, B in 0.3 s, and C keeps its time.
    HurryAllButNewest([](size_t i) { return 0.2f + 0.1f * static_cast<float>(i); });
    // The call above has pruned the list even when it returned early, so its size is the next free
    // slot.
    Node& view = MakeNotice(text, selectcolor, messagelist_.size());
    messagelist_.push_back(view.Ref());
    auto* fader = view.GetComponent<AnimeFaderGUI>();
    // Alone, a notice runs its whole cycle. Otherwise its fade-out is started by onPopupDestroy()
    // when it reaches the front, or by a hurry.
    if (messagelist_.size() == 1) {
        fader->FadeInOut();
    } else {
        fader->FadeIn();  // it waits for its turn
    }
}

void PopupMessage::onPopupDestroy(Node* view) {
    // The separate notice and the bubble raise the same event but are not in the queue, so they
    // must not move it on.
    if (view == nullptr || view == once_.get() || view == onceMessage_.get()) return;
    // The reference must still resolve to the view when the event arrives, or the lookup finds
    // nothing and the queue stays put.
    const auto found = std::find_if(messagelist_.begin(), messagelist_.end(),
                                    [view](const NodeRef& ref) { return ref.get() == view; });
    if (found == messagelist_.end()) return;
    messagelist_.erase(found);
    Prune();
    // When A leaves A, B, C, B slides to slot 0 and C to slot 1; then B begins its wait and
    // fade-out.
    for (size_t i = 0; i < messagelist_.size(); ++i) {
        if (auto* mover = messagelist_[i].get()->GetComponent<AnimeMoveGUI>()) {
            mover->RunAnimeTo(QueuePosition(i));
        }
    }
    if (messagelist_.empty()) return;
    Node& first = *messagelist_.front().get();
    auto* notice = first.GetComponent<PopupNotice>();
    // A front notice already told to fade is left alone; its own removal will move the queue on.
    if (notice == nullptr || notice->isdestroy) return;
    notice->isdestroy = true;
    // Its fader's own wait and length: the reader gets the full time.
    if (auto* fader = first.GetComponent<AnimeFaderGUI>()) fader->FadeOut();
}

void PopupMessage::SetOnceFastText(const std::string& text, NoticeColour selectcolor) {
    // One separate notice exists at a time. It takes the slot below the queue but never joins the
    // list, so queue changes neither hurry nor slide it.
    if (Node* previous = once_.get()) previous->Destroy();
    once_ = NodeRef();
    Prune();
    Node& view = MakeNotice(text, selectcolor, messagelist_.size());
    once_ = view.Ref();
    view.GetComponent<AnimeFaderGUI>()->FadeInOut();
}

void PopupMessage::SetNetMessage(const std::string& text, int indexplayer,
                                 NoticeColour selectcolor) {
    // The previous bubble goes even if the new seat turns out to have no place.
    CloseOnceMessage();
    const std::optional<Vec2> place = places_ ? places_(indexplayer) : std::nullopt;
    if (!place) return;  // a seat without a place (an untrusted index) shows nothing
    Node& view = prefTextMessage(playersArea_, popupDestroy_);
    onceMessage_ = view.Ref();
    // Placed before the clamping below, which reads the plate's resulting world position.
    view.SetWorldPosition({place->x, place->y, 0});
    auto* bubble = view.GetComponent<PopupBubble>();

    // Keep the plate on the screen: pixels, as the safe area is measured.
    const Scene& scene = view.scene();
    // For a plate 300 wide at scale 2, half is 300 pixels. In a width of 1920, a place at pixel
    // 1800 is pulled back to 1620, which is 810 in canvas units.
    const float half = bubble->bgimage.Size().x / 2 * scene.ScaleFactor();
    const float width = scene.SafeAreaPixels().w;
    float x = scene.CanvasToScreen(*place).x;
    if (x + half > width) x = width - half;
    // Checked last, so a plate wider than the area keeps its left edge visible.
    if (x - half < 0) x = half;
    const Vec3 at = bubble->bgimage.WorldPosition();
    // Only the plate shifts; the point stays at the player's place.
    bubble->bgimage.SetWorldPosition({x / scene.ScaleFactor(), at.y, at.z});

    bubble->text.text = text;
    bubble->setBGColor(TransColor(selectcolor));
    // The callback is optional and runs only once a bubble is really being shown.
    if (playMessage_) playMessage_();
    view.GetComponent<AnimeScaleGUI>()->RunAnime();
    // In the tutorial the mascot's phrase stays until the next one replaces it.
    if (core_.gameState.gameSettings.indexgametype != GameType::Tutorial) {
        view.GetComponent<AnimeFaderGUI>()->FadeInOut();
    }
}

void PopupMessage::CloseOnceMessage() {
    if (Node* bubble = onceMessage_.get()) bubble->Destroy();
    onceMessage_ = NodeRef();
}

void PopupMessage::FastClear() {
    // The oldest gets length 0, the next 0.1 s and so on. The newest stays and fades in its turn;
    // a lone notice is untouched.
    HurryAllButNewest([](size_t i) { return 0.1f * static_cast<float>(i); });
}

void PopupMessage::DestroyAllPop() {
    // Covers the queue only; the separate notice and the bubble stay.
    std::vector<NodeRef> views;
    views.swap(messagelist_);  // emptied first: their destroy events then find nothing to close up
    for (const NodeRef& ref : views) {
        if (Node* view = ref.get()) view->Destroy();
    }
}

}  // namespace torva

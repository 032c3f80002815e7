// One card view of the table.
#include "table/GuiCard.h"

#include <cmath>

#include "engine/Scene.h"
#include "table/CardNames.h"
#include "ui/AnimeMoveGUI.h"
#include "ui/AnimeRotateGUI.h"
#include "ui/AnimeScaleGUI.h"

namespace torva {

namespace {

// A picture stretched over its card; the shadow reaches a little beyond the card's edge.
Image& Layer(Node& card, const std::string& name, Vec2 margin) {
    Image& image = card.Add<Image>(name);
    image.Stretch();
    image.sizeDelta = margin;
    return image;
}

}  // namespace

GuiCard::GuiCard(Scene& scene, Node* parent, std::string name)
    : Node(scene, parent, std::move(name)),
      shadow(Layer(*this, "shadow", {24, 24})),
      face(Layer(*this, "face", {})),
      shirt(Layer(*this, "shirt", {})),
      move_(AddComponent<AnimeMoveGUI>()),
      rotate_(AddComponent<AnimeRotateGUI>()),
      scale_(AddComponent<AnimeScaleGUI>()) {
    sizeDelta = kPictureSize;
    shadow.color = kShadowNeutral;
    shadow.sprite = CardNames::kCardShadow;
    face.color = kFaceNormal;
    move_.continuemove = true;  // every travel starts where the view is
    move_.Timer = kTravelSeconds;
    rotate_.Timer = kTravelSeconds;
    scale_.ScaleTimer = kTravelSeconds;
    FaceUp(false);
}

Vec2 GuiCard::ScaleSize() const {
    return {startSize.x * startScale.x, startSize.y * startScale.y};
}

void GuiCard::SetGuiCell() {
    startSize = Size();
}

void GuiCard::SetProportionsScaleX(float width) {
    if (startSize.x <= 0) return;  // a view without width has no proportion to keep
    const float factor = width / startSize.x;
    startScale = {factor, factor, 1};
    scale = startScale;
    scale_.To = startScale;
}

void GuiCard::FaceUp(bool act) {
    face.SetActive(act);
    shirt.SetActive(!act);
}

bool GuiCard::IsFaceUp() const {
    return face.activeSelf();
}

namespace {

bool Near(Vec3 a, Vec3 b) {
    constexpr float kEpsilon = 1e-3f;
    return std::fabs(a.x - b.x) < kEpsilon && std::fabs(a.y - b.y) < kEpsilon &&
           std::fabs(a.z - b.z) < kEpsilon;
}

}  // namespace

void GuiCard::TravelTo(Vec2 point, Vec3 turn, Vec3 toScale) {
    // Every redraw sends every view again; a view that already rests at its target starts no
    // travel, so a redraw costs only the cards that really move.
    const Vec3 to{point.x, point.y, 0};
    const Vec3 at{anchoredPosition.x, anchoredPosition.y, 0};
    if (!Near(rotation, turn) || !Near(rotate_.To, turn)) rotate_.RunAnimeTo(turn);
    if (!Near(at, to) || !Near(move_.To, to)) move_.RunAnimeTo(to);
    if (!Near(scale, toScale) || !Near(scale_.To, toScale)) scale_.RunAnimeTo(toScale);
    if (!activeInHierarchy()) FinishAnimations();
}

Vec3 GuiCard::MoveTarget() const {
    return move_.To;
}
Vec3 GuiCard::RotateTarget() const {
    return rotate_.To;
}
Vec3 GuiCard::ScaleTarget() const {
    return scale_.To;
}

void GuiCard::FinishAnimations() {
    // The three travels are the only tasks this view owns.
    scene().scheduler().CancelOwnedBy(this);
    anchoredPosition = {move_.To.x, move_.To.y};
    rotation = rotate_.To;
    scale = scale_.To;
}

}  // namespace torva

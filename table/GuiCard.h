// One card view of the table: a shadow behind the card that marks playable cards, the face and the
// back, and the move, turn and scale animations that carry the view to where its card lies.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Image.h"
#include "engine/Node.h"

namespace torva {

class AnimeMoveGUI;
class AnimeRotateGUI;
class AnimeScaleGUI;

class GuiCard : public Node {
public:
    // The card pictures are drawn 240 x 360 pixels (2:3); a view is made that size.
    static constexpr Vec2 kPictureSize{240, 360};
    // Long enough to follow a card with the eye, short enough not to hold up the game.
    static constexpr float kTravelSeconds = 0.3f;
    static constexpr Color kFaceNormal{1, 1, 1, 1};
    static constexpr Color kFaceChosen{0.5f, 0.5f, 0.5f, 1};
    static constexpr Color kShadowNeutral{25 / 255.0f, 25 / 255.0f, 25 / 255.0f, 25 / 255.0f};
    static constexpr Color kShadowPlayable{0, 1, 0, 1};
    static constexpr Color kShadowRefused{1, 0, 0, 1};

    GuiCard(Scene& scene, Node* parent, std::string name);

    int cardindex = -1;
    Vec2 startSize;            // the view's own width and height when made
    Vec3 startScale{1, 1, 1};  // the base scale every placing scale multiplies
    Image& shadow;
    Image& face;
    Image& shirt;

    // The view's own size times its base scale.
    Vec2 ScaleSize() const;
    // Records the view's own size as `startSize`.
    void SetGuiCell();
    // The base scale (and the scale now) that makes the view `width` units wide, height alike.
    void SetProportionsScaleX(float width);
    // Shows the face (true) or the back (false).
    void FaceUp(bool act);
    bool IsFaceUp() const;

    // Starts the travel to an anchored point of the parent, a rotation (the engine's degrees) and
    // a scale, from wherever the view is now. An inactive view cannot animate: it jumps there.
    void TravelTo(Vec2 point, Vec3 turn, Vec3 toScale);
    // Where the running (or last) travel ends.
    Vec3 MoveTarget() const;
    Vec3 RotateTarget() const;
    Vec3 ScaleTarget() const;
    // Ends every running travel at its target at once.
    void FinishAnimations();

private:
    AnimeMoveGUI& move_;
    AnimeRotateGUI& rotate_;
    AnimeScaleGUI& scale_;
};

}  // namespace torva

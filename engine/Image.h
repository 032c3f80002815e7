// An image control: a named picture (or a plain colour when it has none) tinted by its colour,
// showing `fillAmount` of itself from the left. Panels are images that stop the pointer.
#pragma once

#include <optional>
#include <string>

#include "engine/Node.h"

namespace torva {

// Where a node lies on the screen: its rectangle in pixels and its turn in degrees.
struct ScreenQuad {
    Rect rect;
    float rotation = 0;
};
ScreenQuad QuadOf(const Node& node);
// The largest upright rectangle inside the turned `part` (fractions of the quad's rectangle) of
// a quad, less `margin` pixels on every side; none when nothing is left.
std::optional<Rect> UprightInside(const ScreenQuad& quad, const Rect& part, float margin);
// The node's colour with its group's opacity applied.
Color DrawColor(const Node& node, Color color);

class Image : public Node {
public:
    Image(Scene& scene, Node* parent, std::string name, std::string picture = {});

    std::string sprite;  // image name; empty draws a plain rectangle in the colour
    float fillAmount = 1;

    void Draw(Painter& painter) override;
    // Where it is drawn fully opaque: the opaque part of its picture (its whole rectangle for a
    // plain colour), only at full opacity and fill.
    std::optional<Rect> OpaqueArea(const Painter& painter) const override;
};

class Panel : public Image {
public:
    Panel(Scene& scene, Node* parent, std::string name, Color background = {1, 1, 1, 0});
};

}  // namespace torva

// A text label: colour, bold or normal type, size in canvas units, alignment and wrapping.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Painter.h"

namespace torva {

class Label : public Node {
public:
    Label(Scene& scene, Node* parent, std::string name, std::string caption = {}, float size = 28);

    std::string text;
    float fontSize;
    bool bold = false;
    HAlign halign = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;

    // The height the text needs at the label's width, in canvas units.
    float PreferredHeight() const;
    void Draw(Painter& painter) override;
};

}  // namespace torva

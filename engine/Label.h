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
    // Above 0: a text wider than the label is drawn smaller, down to this size, so that it stays
    // on one line inside the label's box.
    float minFontSize = 0;

    // The height the text needs at the label's width, in canvas units.
    float PreferredHeight() const;
    // The pixel height of the font the text is drawn with now: the size scaled with the screen
    // and every ancestor, shrunk as minFontSize allows.
    float DrawnSize(Painter& painter) const;
    void Draw(Painter& painter) override;
};

}  // namespace torva

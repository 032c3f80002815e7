// One row of a statistics list: a label and its value over a background that alternate rows show.
#pragma once

#include "engine/Node.h"

namespace torva {

class Image;
class Label;

class TextFieldResult : public Component {
public:
    static constexpr Vec2 kSize{600, 50};
    static constexpr float kShownAlpha = 0.5f;

    TextFieldResult(Node& node, Label& label, Label& value, Image& image);

    Label& label;
    Label& value;
    Image& image;

    // The background at half opacity (alternate rows).
    void Showbg();
};

// The row template: builds a row under `parent` and returns it.
TextFieldResult& prefTextFieldResult(Node& parent);

}  // namespace torva

// Sizes a scrolled text's content to the text: when shown, the content goes back to the top and a
// second later (once the text is laid out) takes the height the text needs.
#pragma once

#include "engine/Node.h"

namespace torva {

class Label;

class AutoResizeContentForText : public Component {
public:
    static constexpr double kDelaySeconds = 1.0;

    AutoResizeContentForText(Node& node, Node& content, Label& text);

    void OnEnable() override;

private:
    NodeRef content_;
    NodeRef text_;
};

}  // namespace torva

// Puts a scrolled content back at its start, (0, 0), whenever its screen is shown.
#pragma once

#include "engine/Node.h"

namespace torva {

class ContentStartPosition : public Component {
public:
    ContentStartPosition(Node& node, Node& content) : Component(node), content_(content.Ref()) {}

    void OnEnable() override {
        if (Node* content = content_.get()) content->anchoredPosition = {0, 0};
    }

private:
    NodeRef content_;
};

}  // namespace torva

// Content sized to its text.
#include "ui/AutoResizeContentForText.h"

#include "engine/Label.h"
#include "engine/Scheduler.h"

namespace torva {

// Resets a content node's position when shown and, after a delay, sets its height from the label's
// preferred height. Both nodes are held through references that are checked before use.
AutoResizeContentForText::AutoResizeContentForText(Node& node, Node& content, Label& text)
    : Component(node), content_(content.Ref()), text_(text.Ref()) {}

void AutoResizeContentForText::OnEnable() {
    Node* content = content_.get();
    if (content == nullptr) return;
    content->anchoredPosition = {0, 0};
    scheduler().After(
        kDelaySeconds,
        [this] {
            // Both references are looked up again because either node may have gone during the
            // wait. The width is kept and the height alone changes.
            Node* resized = content_.get();
            auto* text = text_.as<Label>();
            if (resized == nullptr || text == nullptr) return;
            resized->SetSize({resized->Size().x, text->PreferredHeight()});
        },
        &node());
}

}  // namespace torva

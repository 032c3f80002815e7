// Builders of the menu screens' controls.
#include "menus/MenuLook.h"

#include "engine/Button.h"
#include "engine/Label.h"
#include "ui/UIOnClick.h"

namespace torva::menulook {

// Creates and styles the controls the menu screens share, so that colours and sizes are decided in
// one place. Each builder adds its node to the given parent and returns a reference for the caller
// to position, fill with text and connect.
Node& MakeColumn(Node& parent, const std::string& name) {
    Node& column = parent.Add<Node>(name);
    column.sizeDelta = kColumn;
    return column;
}

// Anchor and pivot both sit at the top centre, and y grows upwards, hence the minus: a top of 64
// becomes y = -64. Any anchors set earlier are replaced.
void PlaceTop(Node& node, float top, Vec2 size, float dx) {
    node.SetAnchors({0.5f, 1}, {0.5f, 1});
    node.pivot = {0.5f, 1};
    node.anchoredPosition = {dx, -top};
    node.sizeDelta = size;
}

Label& MakeLabel(Node& parent, const std::string& name, float size, Color color) {
    Label& label = parent.Add<Label>(name, std::string(), size);
    label.color = color;
    return label;
}

Button& MakeButton(Node& parent, const std::string& name, std::function<void()> sound,
                   float textSize) {
    Button& button = parent.Add<Button>(name);
    button.color = kCardStock;
    button.label().color = kInk;
    button.label().fontSize = textSize;
    button.label().bold = true;
    button.AddComponent<UIOnClick>(std::move(sound));
    return button;
}

// Unlike MakeButton it takes no sound and places itself; the caller adds the text and the click
// handler.
Button& MakeCloseButton(Node& window, const std::string& name) {
    Button& close = window.Add<Button>(name);
    close.SetAnchors({0.5f, 0}, {0.5f, 0});
    close.pivot = {0.5f, 0};
    close.anchoredPosition = {0, 28};
    close.sizeDelta = {320, 88};
    close.color = kGold;
    close.label().color = kInk;
    close.label().bold = true;
    close.label().fontSize = kButtonTextSize;
    return close;
}

void Disable(Button& button) {
    button.color = kDisabled;
    button.label().color = {0.22f, 0.25f, 0.23f, 1};  // still readable beside its note
    button.interactable = false;
    button.raycastTarget = false;
}

// Sets fixed colours rather than the earlier ones: a button that was kGold before Disable comes
// back in kCardStock.
void Enable(Button& button) {
    button.color = kCardStock;
    button.label().color = kInk;
    button.interactable = true;
    button.raycastTarget = true;
}

}  // namespace torva::menulook

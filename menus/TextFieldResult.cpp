// A statistics row.
#include "menus/TextFieldResult.h"

#include "engine/Image.h"
#include "engine/Label.h"

namespace torva {

// Holds references to the three widgets of a row that prefTextFieldResult builds and passes in.
// The background starts fully transparent, and Showbg makes it visible.
TextFieldResult::TextFieldResult(Node& node, Label& caption, Label& shown, Image& background)
    : Component(node), label(caption), value(shown), image(background) {}

// Changes the alpha alone, so the background keeps its colour.
void TextFieldResult::Showbg() {
    image.color.a = kShownAlpha;
}

TextFieldResult& prefTextFieldResult(Node& parent) {
    Node& row = parent.Add<Node>("textfieldresult");
    row.sizeDelta = TextFieldResult::kSize;
    Image& background = row.Add<Image>("image");
    background.Stretch();
    background.color = {1, 1, 1, 0};
    // Each half is 300 wide and its text box 280, centred at -150 or 150. That leaves a margin of
    // 10 at the row's ends and 20 between caption and value.
    const float half = TextFieldResult::kSize.x / 2;
    Label& caption = row.Add<Label>("label", "", 24);
    caption.sizeDelta = {half - 20, TextFieldResult::kSize.y};
    caption.anchoredPosition = {-half / 2, 0};
    caption.halign = HAlign::Left;
    caption.color = Color::White();
    caption.wrap = false;
    Label& shown = row.Add<Label>("value", "", 24);
    shown.sizeDelta = {half - 20, TextFieldResult::kSize.y};
    shown.anchoredPosition = {half / 2, 0};
    shown.halign = HAlign::Right;
    shown.bold = true;
    shown.color = Color::White();
    shown.wrap = false;
    return row.AddComponent<TextFieldResult>(caption, shown, background);
}

}  // namespace torva

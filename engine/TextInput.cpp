// Text inputs.
#include "engine/TextInput.h"

#include "engine/Scene.h"

namespace torva {

size_t Utf8Length(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string Utf8Prefix(const std::string& text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

TextInput::TextInput(Scene& scene, Node* parent, std::string name, bool masked)
    : Image(scene, parent, std::move(name)), masked_(masked) {
    raycastTarget = true;
    sizeDelta = {500, 72};
    label_ = &Add<Label>("text");
    label_->Stretch();
    label_->sizeDelta = {-24, 0};
    label_->halign = HAlign::Left;
    label_->wrap = false;
}

void TextInput::SetTextWithoutNotify(const std::string& text) {
    text_ = characterLimit > 0 ? Utf8Prefix(text, static_cast<size_t>(characterLimit)) : text;
}

void TextInput::SetText(const std::string& text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    if (text_ != before) Changed();
}

void TextInput::Changed() {
    onValueChanged.Invoke(text_);
}

void TextInput::Type(const std::string& utf8) {
    if (characterLimit > 0 && Utf8Length(text_) >= static_cast<size_t>(characterLimit)) return;
    SetText(text_ + utf8);
}

void TextInput::Erase() {
    if (text_.empty()) return;
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    text_.erase(end);
    Changed();
}

void TextInput::Submit() {
    onEndEdit.Invoke(text_);
}

std::string TextInput::Shown() const {
    if (text_.empty()) return placeholder;
    if (!masked_) return text_;
    std::string dots;
    for (size_t i = 0; i < Utf8Length(text_); ++i) dots += "\u2022";
    return dots;
}

void TextInput::OnPointerUp(const PointerEvent&, Vec2, bool inside) {
    if (inside && GroupInteractable()) scene().Focus(this);
}

void TextInput::Draw(Painter& painter) {
    label_->text = Shown();
    label_->color = text_.empty() ? Color{0.5f, 0.5f, 0.5f, 1} : Color::Black();
    Image::Draw(painter);
}

}  // namespace torva

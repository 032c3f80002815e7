// Text inputs.
#include "engine/TextInput.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"

namespace torva {

size_t Utf8Length(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        // A continuation byte has 10 as its top two bits, so only the byte that begins a character
        // counts: "é" is C3 A9, where C3 counts and A9 does not, giving 1.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string Utf8Prefix(const std::string& text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut falls just before the byte that begins character count + 1, so a character
            // is not split. A text of count characters or fewer never gets here and comes back
            // whole.
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

std::string WithoutControls(const std::string& text) {
    std::string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) continue;
        // U+0080 ... U+009F are two bytes, C2 80 ... C2 9F.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                // Steps over the second byte here and the loop's own increment passes the first,
                // so both bytes of the control go.
                ++i;
                continue;
            }
        }
        kept += static_cast<char>(c);
    }
    return kept;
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
    // A limit of zero or below means none, which also keeps a negative value out of the unsigned
    // cast.
    text_ = characterLimit > 0 ? Utf8Prefix(text, static_cast<size_t>(characterLimit)) : text;
}

void TextInput::SetText(const std::string& text) {
    const std::string before = text_;
    SetTextWithoutNotify(text);
    // Compared after the cut: with a limit of 3 and "abc" held, setting "abcd" leaves "abc" and
    // raises no event.
    if (text_ != before) Changed();
}

void TextInput::Changed() {
    onValueChanged.Invoke(text_);
}

void TextInput::Type(const std::string& utf8) {
    // Dropped before the early returns, so the composition ends even when nothing can be added.
    composition_.clear();
    const std::string clean = WithoutControls(utf8);
    if (clean.empty()) return;
    // Also keeps a text that is already over the limit, as after the limit was lowered, from being
    // cut by SetText.
    if (characterLimit > 0 && Utf8Length(text_) >= static_cast<size_t>(characterLimit)) return;
    SetText(text_ + clean);
}

void TextInput::Erase() {
    if (text_.empty() || !composition_.empty()) return;
    // Walks back from the last byte to the one that begins the character: for 61 C3 A9, end goes
    // from 2 to 1 and 61 stays.
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    text_.erase(end);
    Changed();
}

void TextInput::Submit() {
    onEndEdit.Invoke(text_);
}

void TextInput::Compose(const std::string& utf8) {
    composition_ = WithoutControls(utf8);
}

void TextInput::BeginEdit() {
    before_ = text_;
    composition_.clear();
    editing_ = true;
}

void TextInput::EndEdit() {
    composition_.clear();
    editing_ = false;
    // DrawEditing may have left the label right-aligned, and it no longer runs once editing is
    // off.
    label_->halign = HAlign::Left;
}

void TextInput::RestoreText() {
    composition_.clear();
    // Listeners hear of the cancel only if the edit had changed the text.
    SetText(before_);
}

std::string TextInput::Masked(const std::string& text) const {
    if (!masked_) return text;
    std::string dots;
    for (size_t i = 0; i < Utf8Length(text); ++i) dots += "\u2022";
    return dots;
}

std::string TextInput::Shown() const {
    // The placeholder skips Masked, so it stays readable in a masked input.
    if (text_.empty() && composition_.empty()) return placeholder;
    return Masked(text_ + composition_);
}

void TextInput::OnPointerUp(const PointerEvent&, Vec2, bool inside) {
    if (inside && GroupInteractable()) scene().Focus(this);
}

void TextInput::Draw(Painter& painter) {
    label_->text = Shown();
    const bool empty = text_.empty() && composition_.empty();
    label_->color = empty ? Color{0.5f, 0.5f, 0.5f, 1} : Color::Black();
    Image::Draw(painter);
    // With only the placeholder on show an empty text is passed, which puts the caret at the
    // start. The typed part is masked too, so its width matches the dots on screen.
    if (editing_) DrawEditing(painter, Masked(text_), empty ? std::string() : label_->text);
}

void TextInput::DrawEditing(Painter& painter, const std::string& typed, const std::string& shown) {
    const float k = scene().ScaleFactor();
    const Rect field = QuadOf(*this).rect;
    const Rect area = QuadOf(*label_).rect;
    const Affine m = label_->WorldMatrix();
    const float size = label_->fontSize * k * std::hypot(m.c, m.d);
    const auto width = [&](const std::string& text) {
        return text.empty() ? 0.0f : painter.MeasureText(text, size, label_->bold, 0).x;
    };
    // A text longer than the field shows its end, where the caret is.
    const float full = width(shown);
    const bool overflows = full > area.w;
    label_->halign = overflows ? HAlign::Right : HAlign::Left;
    // With area.x 10, area.w 300 and a text 340 wide, start is -30 and the text ends at 310, the
    // area's right edge.
    const float start = overflows ? area.x + area.w - full : area.x;

    const Color frame = DrawColor(*this, focusColor);
    const float line = std::max(1.0f, std::round(3 * k));
    painter.FillRect({field.x, field.y, field.w, line}, frame, 0);
    painter.FillRect({field.x, field.y + field.h - line, field.w, line}, frame, 0);
    painter.FillRect({field.x, field.y, line, field.h}, frame, 0);
    painter.FillRect({field.x + field.w - line, field.y, line, field.h}, frame, 0);

    const Color ink = DrawColor(*this, Color::Black());
    const float middle = area.y + area.h / 2;
    if (!composition_.empty()) {
        // The underline covers only the composed part: the typed width is skipped and the rest
        // runs to the end of the shown text.
        const float from = start + width(typed);
        painter.FillRect({from, middle + size * 0.55f, start + full - from, std::max(1.0f, 2 * k)},
                         ink, 0);
    }
    const float caretWidth = std::max(1.0f, std::round(2 * k));
    // Held inside the right frame line: a field at 0, 200 wide, with a line of 3 and a caret of 2
    // stops it at 195.
    const float caretX =
        std::min(start + full + std::round(k), field.x + field.w - line - caretWidth);
    painter.FillRect({caretX, middle - size * 0.6f, caretWidth, size * 1.2f}, ink, 0);
}

}  // namespace torva

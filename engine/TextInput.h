// A one-line text input: a tap focuses it, typed text goes in up to a limit; a masked input shows
// a dot for every character (passwords). While it has the focus it is framed, shows a caret after
// its text and the text an input method is composing, and remembers the text it had when the edit
// began, for a cancel.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Image.h"
#include "engine/Label.h"

namespace torva {

class TextInput : public Image {
public:
    TextInput(Scene& scene, Node* parent, std::string name, bool masked = false);

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    bool masked() const { return masked_; }
    // Characters (not bytes) allowed; 0 = no limit.
    int characterLimit = 0;
    std::string placeholder;
    // The frame of the focused input.
    Color focusColor{0.13f, 0.42f, 0.86f, 1};

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    // Appends text without its control characters, as much as the limit lets in.
    void Type(const std::string& utf8);
    // Removes the last character; nothing while a composition is shown (the composer owns it).
    void Erase();
    void Submit();
    // The text being composed, shown after the text until it is typed or dropped.
    void Compose(const std::string& utf8);
    const std::string& composition() const { return composition_; }
    // What the label shows: the text, dots for a masked one, or the placeholder.
    std::string Shown() const;

    // The scene calls these as the focus comes and goes.
    void BeginEdit();
    void EndEdit();
    // Puts back the text the edit began with.
    void RestoreText();
    bool Editing() const { return editing_; }

    void OnPointerUp(const PointerEvent& event, Vec2 canvasPoint, bool inside) override;
    void Draw(Painter& painter) override;

private:
    void Changed();
    std::string Masked(const std::string& text) const;
    void DrawEditing(Painter& painter, const std::string& typed, const std::string& shown);

    Label* label_;
    std::string text_;
    std::string composition_;
    std::string before_;  // the text when the edit began
    bool masked_;
    bool editing_ = false;
};

// The number of UTF-8 characters in a text (bytes that do not continue a character).
size_t Utf8Length(const std::string& text);
// The text cut to at most `count` characters.
std::string Utf8Prefix(const std::string& text, size_t count);
// The text without control characters (C0, DEL and C1): line breaks and tabs of a pasted text.
std::string WithoutControls(const std::string& text);

}  // namespace torva

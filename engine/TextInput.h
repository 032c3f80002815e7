// A one-line text input: a tap focuses it, typed text goes in up to a limit; a masked input shows
// a dot for every character (passwords).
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

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    void Type(const std::string& utf8);
    void Erase();
    void Submit();
    // What the label shows: the text, dots for a masked one, or the placeholder.
    std::string Shown() const;

    void OnPointerUp(const PointerEvent& event, Vec2 canvasPoint, bool inside) override;
    void Draw(Painter& painter) override;

private:
    void Changed();

    Label* label_;
    std::string text_;
    bool masked_;
};

// The number of UTF-8 characters in a text (bytes that do not continue a character).
size_t Utf8Length(const std::string& text);
// The text cut to at most `count` characters.
std::string Utf8Prefix(const std::string& text, size_t count);

}  // namespace torva

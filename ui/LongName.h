// A name label in a row of such labels: it shows the name cut to its frame, and a tap widens it to
// the whole name above its neighbours (shortening the others of the row) until a second tap or
// until it leaves its parent's frame.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace torva {

class Label;
class Scene;

class LongName : public Component {
public:
    // Room added to the measured width of the whole name when widened.
    static constexpr float kSpare = 10;

    // `node` must be a Label; its current text and width are the name and the short frame.
    explicit LongName(Node& node);

    void SetName(std::string name);
    const std::string& name() const { return full_; }
    bool widened() const { return widened_; }

    // A tap: widens a short name, shortens a widened one.
    void Toggle();
    void Widen();
    void Shorten();

    void OnDisable() override;

    // The width `text` takes on one line, in canvas units: measured by the scene's painter when
    // it has one, else estimated as half the font size a character.
    static float TextWidth(const Scene& scene, const std::string& text, float fontSize, bool bold);
    // `text` itself when it fits `width`, else its longest start followed by "…" that does.
    static std::string CutToWidth(const Scene& scene, const std::string& text, float fontSize,
                                  bool bold, float width);

private:
    // The name cut to the short frame. The same name in the same frame and type cuts the same, and
    // the places give their names again at every step of a game: the last cut is kept.
    const std::string& ShortText();

    struct Cut {
        std::string name;
        float fontSize = 0;
        bool bold = false;
        float width = 0;
        float scale = 0;
        const void* measure = nullptr;
        std::string text;
        bool made = false;
    };

    Label* label_;
    Cut cut_;
    std::string full_;
    float shortWidth_;
    bool widened_ = false;
    TaskHandle watch_;
};

}  // namespace torva

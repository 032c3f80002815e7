// The themes' pictures, drawn by our own code at start: for each theme a background, the plates
// behind panels, buttons, text inputs, the drop-down arrow and the message, word and chat plates.
#pragma once

namespace torva {

class SdlPainter;

class ThemeArt {
public:
    static constexpr int kThemes = 3;
    // Makes and registers every picture; false when the painter refused one.
    static bool DrawAll(SdlPainter& painter);
};

}  // namespace torva

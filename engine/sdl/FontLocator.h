// Finds the sans font the game draws with through fontconfig: one that has Cyrillic letters and
// the card suit signs, in a regular and a bold face.
#pragma once

#include <string>

namespace torva {

struct FontFiles {
    std::string regular;
    std::string bold;  // the regular file again when the family has no bold face
};

struct FontSearch {
    bool found = false;
    FontFiles files;
    std::string message;  // when not found: what to install
};

// The Debian package that provides a suitable font.
inline constexpr const char* kFontPackage = "fonts-dejavu-core";

FontSearch LocateFonts();

}  // namespace torva

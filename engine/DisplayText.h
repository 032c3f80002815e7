// Text from outside made safe to show in a label: valid UTF-8 on one line, no control or
// bidirectional formatting characters, and no longer than a screen can hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torva {

class DisplayText {
public:
    // At most `maxChars` characters of `text`: a broken UTF-8 sequence becomes U+FFFD, a line
    // break or tab a space, other control characters and the bidirectional marks, embeddings,
    // overrides and isolates are dropped; runs of spaces are one space, none at either end. A cut
    // text ends in "…", counted among the `maxChars`. Reads no further than it needs.
    static std::string Clean(std::string_view text, std::size_t maxChars);

    static constexpr std::string_view kEllipsis = "\u2026";
};

}  // namespace torva

// The size and nesting check of untrusted JSON.
#include "server/services/UntrustedJson.h"

namespace torva::server {

// Scans text once, without parsing it, and stops at the first bracket beyond the depth limit.
bool WithinJsonLimits(std::string_view text, std::size_t sizeLimit, int depthLimit) {
    if (text.size() > sizeLimit) return false;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and expose its brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > depthLimit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace torva::server

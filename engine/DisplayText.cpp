// The display cleaning of outside text.
#include "engine/DisplayText.h"

#include <cstdint>
#include <vector>

namespace torva {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// One character read at `at`: its code point (kReplacement for a broken sequence: overlong,
// surrogate, beyond U+10FFFF or cut short) and its length in bytes. A broken sequence ends before
// the first byte that cannot continue it, so the text moves on at least one byte.
std::pair<std::uint32_t, std::size_t> Next(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t expected = 1;
    std::uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) expected = 2, lowest = 0x80;
    if (lead >= 0xE0 && lead <= 0xEF) expected = 3, lowest = 0x800;
    if (lead >= 0xF0 && lead <= 0xF4) expected = 4, lowest = 0x10000;
    if (expected == 1) return {kReplacement, 1};
    std::uint32_t code = lead & (0xFFu >> (expected + 1));
    std::size_t length = 1;
    while (length < expected && at + length < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at + length]);
        if ((byte & 0xC0) != 0x80) break;
        code = (code << 6) | (byte & 0x3Fu);
        ++length;
    }
    const bool whole = length == expected && code >= lowest && code <= 0x10FFFF &&
                       !(code >= 0xD800 && code <= 0xDFFF);
    return {whole ? code : kReplacement, length};
}

// Characters that end a line or make room: shown as one space.
bool IsBreak(std::uint32_t code) {
    return code == '\t' || code == '\n' || code == '\v' || code == '\f' || code == '\r' ||
           code == ' ' || code == 0x85 || code == 0x2028 || code == 0x2029;
}

// Control characters and the marks that reorder or redirect the text around them.
bool IsDropped(std::uint32_t code) {
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool bidi = code == 0x061C || code == 0x200E || code == 0x200F ||
                      (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    return control || bidi;
}

void Append(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string DisplayText::Clean(std::string_view text, std::size_t maxChars) {
    // The characters kept, one more than fit, so a cut is known without reading the rest.
    std::vector<std::uint32_t> kept;
    bool spaceBefore = false;
    for (std::size_t at = 0; at < text.size() && kept.size() <= maxChars;) {
        const auto [code, length] = Next(text, at);
        at += length;
        if (IsBreak(code)) {
            spaceBefore = !kept.empty();
            continue;
        }
        if (IsDropped(code)) continue;
        if (spaceBefore) kept.push_back(' ');
        spaceBefore = false;
        if (kept.size() <= maxChars) kept.push_back(code);
    }
    const bool cut = kept.size() > maxChars;
    if (cut) {
        kept.resize(maxChars > 0 ? maxChars - 1 : 0);
        while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    }
    std::string out;
    out.reserve(kept.size() + kEllipsis.size());
    for (const std::uint32_t code : kept) Append(out, code);
    if (cut && maxChars > 0) out += kEllipsis;
    return out;
}

}  // namespace torva

// The form decoder.
#include "server/services/Form.h"

#include <cstdint>

namespace torva::server {

namespace {

// Turns a percent-escaped form body into name and value pairs and looks them up by name. Decode
// cuts the body at each '&', Unescape resolves both halves of a part through HexDigit, and
// IsCleanText then judges the decoded bytes. One bad part fails the whole decode. HexDigit answers
// -1 for a character that is no hex digit, which Unescape tests before it combines two digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Two characters must follow the '%': in "a%4" i is 1 and i + 2 equals the size 3, so
            // it is refused before a read past the end.
            if (i + 2 >= part.size()) return std::nullopt;
            const int high = HexDigit(part[i + 1]);
            const int low = HexDigit(part[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    // Checked after decoding, since escapes such as %00 or %FF become bad bytes only here.
    if (!IsCleanText(out)) return std::nullopt;
    return out;
}

// The length of the UTF-8 sequence that starts with `lead`, or 0 when it cannot start one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

bool IsCleanText(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0) return false;
        const int length = SequenceLength(lead);
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) return false;
        // Keeps the lead byte's payload bits. For C3 A9 the length is 2, the mask 0x1F leaves 3,
        // and the loop makes (3 << 6) | 0x29 = 0xE9.
        uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

std::optional<Form> Form::Decode(std::string_view body) {
    Form form;
    size_t start = 0;
    // start may equal the size, for an empty body or after a trailing '&'; that last part is empty
    // and skipped.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view part = body.substr(start, end - start);
        if (!part.empty()) {
            // Only the first '=' splits: "a=b=c" gives "a" and "b=c". Without one, the whole part
            // is a name with an empty value.
            const size_t equals = part.find('=');
            auto name = Unescape(part.substr(0, equals));
            auto value = equals == std::string_view::npos ? std::optional<std::string>("")
                                                          : Unescape(part.substr(equals + 1));
            if (!name || !value) return std::nullopt;
            form.fields_.emplace_back(std::move(*name), std::move(*value));
        }
        start = end + 1;
    }
    return form;
}

std::optional<std::string> Form::Get(std::string_view name) const {
    for (const auto& [key, value] : fields_) {
        if (key == name) return value;
    }
    return std::nullopt;
}

}  // namespace torva::server

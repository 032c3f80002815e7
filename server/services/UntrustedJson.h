// Reading a record from text that came over the network: bounded in size and nesting before the
// JSON reader sees it.
#pragma once

#include <optional>
#include <string_view>

#include "engine/Json.h"

namespace torva::server {

inline constexpr std::size_t kRecordSizeLimit = 128 * 1024;
inline constexpr int kRecordDepthLimit = 16;

// Whether the text stays within the size limit and nests no deeper than the depth limit (strings
// are skipped, so brackets inside them do not count).
bool WithinJsonLimits(std::string_view text, std::size_t sizeLimit = kRecordSizeLimit,
                      int depthLimit = kRecordDepthLimit);

template <json::Record T>
std::optional<T> ReadUntrusted(std::string_view text) {
    if (!WithinJsonLimits(text)) return std::nullopt;
    try {
        return json::Read<T>(text);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace torva::server

// zlib compression of stored texts, and its bounded reverse: a stored value is still outside input
// for its reader, so a small value that would inflate into a huge one is refused, not expanded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torva::server {

class ZlibCodec {
public:
    // The bytes of `text` compressed as one zlib stream; none when zlib fails (out of memory).
    static std::optional<std::string> Compress(std::string_view text);
    // The bytes of one whole zlib stream decompressed; none, with `error` set, when they are not
    // one (damaged, cut short, followed by other bytes) or would be more than `limit` bytes.
    static std::optional<std::string> Decompress(std::string_view bytes, std::size_t limit,
                                                 std::string& error);
};

}  // namespace torva::server

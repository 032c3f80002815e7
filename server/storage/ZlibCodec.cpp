// Compressing and decompressing with zlib, one stream per value.
#include "server/storage/ZlibCodec.h"

#include <climits>
#include <memory>

#include <zlib.h>

namespace torva::server {

namespace {

// Turns a text into one zlib stream in a single call, and back in chunks, so that the output can
// be measured against the caller's limit as it grows. Decompress succeeds only if the stream
// reaches its end marker and uses up the input.
constexpr std::size_t kChunk = 16 * 1024;

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

}  // namespace

std::optional<std::string> ZlibCodec::Compress(std::string_view text) {
    // Keeps the size within uLong for the casts, with room for the little that compressBound adds.
    if (text.size() > ULONG_MAX / 2) return std::nullopt;
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    const int done = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                               reinterpret_cast<const Bytef*>(text.data()),
                               static_cast<uLong>(text.size()), Z_BEST_SPEED);
    if (done != Z_OK) return std::nullopt;
    // The buffer was sized for the worst case; compress2 has set `size` to the bytes really
    // written.
    out.resize(size);
    return out;
}

std::optional<std::string> ZlibCodec::Decompress(std::string_view bytes, std::size_t limit,
                                                 std::string& error) {
    // avail_in is a uInt, so a longer input would be truncated by the cast below.
    if (bytes.size() > UINT_MAX) {
        error = "the compressed value is too large";
        return std::nullopt;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        error = "zlib could not start";
        return std::nullopt;
    }
    // Created only after inflateInit succeeded; it frees zlib's state on every return below.
    const std::unique_ptr<z_stream, InflateEnd> owner(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char chunk[kChunk];
    int code = Z_OK;
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        code = inflate(&stream, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END) break;
        const std::size_t made = sizeof chunk - stream.avail_out;
        // Checked before appending, so `out` never exceeds the limit: with a limit of 20000, a
        // first full chunk of 16384 is kept and a second, making 32768, is refused.
        if (out.size() + made > limit) {
            error = "it decompresses to more than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
        out.append(chunk, made);
        // No progress with input left over cannot end; with none left the stream is cut short.
        if (code == Z_OK && made == 0 && stream.avail_in == 0) code = Z_BUF_ERROR;
    }
    if (code != Z_STREAM_END) {
        error = code == Z_BUF_ERROR ? "the compressed value is cut short"
                                    : "the compressed value is damaged";
        return std::nullopt;
    }
    if (stream.avail_in != 0) {
        error = "other bytes follow the compressed value";
        return std::nullopt;
    }
    return out;
}

}  // namespace torva::server

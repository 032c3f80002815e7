// The per-request log line.
#include "server/AccessLogLine.h"

#include <cstdio>

namespace torva::server {
namespace {

// Builds one log line from a request's parts, passing each text through AppendField, which shows
// an empty one as '-', replaces bytes outside visible ASCII and cuts long ones.
constexpr std::size_t kMaxField = 200;

void AppendField(std::string& out, std::string_view text) {
    if (text.empty()) {
        out += '-';
        return;
    }
    // A path of 250 bytes keeps its first 200 and gains "...".
    const std::size_t size = text.size() < kMaxField ? text.size() : kMaxField;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out += byte <= 0x20 || byte >= 0x7f ? '?' : text[i];
    }
    if (text.size() > kMaxField) out += "...";
}

}  // namespace

std::string FormatAccessLogLine(std::string_view method, std::string_view path, int status,
                                std::string_view code, double milliseconds) {
    std::string line;
    line.reserve(64 + path.size());
    AppendField(line, method);
    line += ' ';
    AppendField(line, path);
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, " %d ", status);
    line += numbers;
    AppendField(line, code);
    // snprintf stops at the end of the buffer, so an absurdly large time is cut short instead of
    // overrunning it.
    std::snprintf(numbers, sizeof numbers, " %.1fms", milliseconds);
    line += numbers;
    return line;
}

}  // namespace torva::server

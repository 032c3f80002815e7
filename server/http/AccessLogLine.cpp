// The per-request log line.
#include "server/http/AccessLogLine.h"

#include <charconv>

namespace torva::server {
namespace {

constexpr std::size_t kMaxField = 200;

void AppendField(std::string& out, std::string_view text) {
    if (text.empty()) {
        out += '-';
        return;
    }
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
    // to_chars rather than printf: this runs for every request, and printf's formatting of a
    // double showed in profiles of the poll load.
    char numbers[48];
    line += ' ';
    line.append(numbers, std::to_chars(numbers, numbers + sizeof numbers, status).ptr);
    line += ' ';
    AppendField(line, code);
    line += ' ';
    const auto written =
        std::to_chars(numbers, numbers + sizeof numbers, milliseconds, std::chars_format::fixed, 1);
    if (written.ec == std::errc()) line.append(numbers, written.ptr);
    line += "ms";
    return line;
}

}  // namespace torva::server

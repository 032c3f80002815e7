// Scanning a statement's text for its parameters.
#include "server/storage/SqlParameters.h"

#include <cctype>

namespace torva::server {

namespace {

constexpr int kMaxParameter = 65535;

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// The position just after the text that ends with `end`, starting the search at `from`.
std::size_t After(std::string_view sql, std::size_t from, std::string_view end) {
    const std::size_t at = sql.find(end, from);
    return at == std::string_view::npos ? sql.size() : at + end.size();
}

// The position after a quoted text opened at `at`; backslashes escape in E'...' texts.
std::size_t AfterQuoted(std::string_view sql, std::size_t at, bool backslashes) {
    const char quote = sql[at];
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
        if (backslashes && sql[i] == '\\') {
            ++i;
        } else if (sql[i] == quote) {
            return i + 1;  // a doubled quote reopens at the next character
        }
    }
    return sql.size();
}

// The position after a $tag$...$tag$ text opened at `at`, or `at` + 1 when none opens there.
std::size_t AfterDollarQuoted(std::string_view sql, std::size_t at) {
    std::size_t tagEnd = at + 1;
    while (tagEnd < sql.size() && sql[tagEnd] != '$' && IsWordChar(sql[tagEnd])) ++tagEnd;
    if (tagEnd >= sql.size() || sql[tagEnd] != '$') return at + 1;
    const std::string_view tag = sql.substr(at, tagEnd - at + 1);
    return After(sql, tagEnd + 1, tag);
}

}  // namespace

int HighestParameter(std::string_view sql) {
    int highest = 0;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        const bool inWord = i > 0 && IsWordChar(sql[i - 1]);
        if (c == '\'' || c == '"') {
            const bool escaped = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 !(i > 1 && IsWordChar(sql[i - 2]));
            i = AfterQuoted(sql, i, escaped);
        } else if (c == '-' && next == '-') {
            i = After(sql, i, "\n");
        } else if (c == '/' && next == '*') {
            i = After(sql, i + 2, "*/");
        } else if (c == '$' && !inWord && IsDigit(next)) {
            long long number = 0;
            for (++i; i < sql.size() && IsDigit(sql[i]); ++i) {
                number = number * 10 + (sql[i] - '0');
                if (number > kMaxParameter) return -1;
            }
            if (number > highest) highest = static_cast<int>(number);
        } else if (c == '$' && !inWord) {
            i = AfterDollarQuoted(sql, i);
        } else {
            ++i;
        }
    }
    return highest;
}

}  // namespace torva::server

// A decoded application/x-www-form-urlencoded body: its fields in the order sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torva::server {

class Form {
public:
    // Decodes percent escapes and '+'. None when an escape is broken or a name or value holds a NUL
    // byte or is not UTF-8: such a body is refused whole.
    static std::optional<Form> Decode(std::string_view body);

    // The first field of that name; none when absent. A repeated field counts once, as first sent.
    std::optional<std::string> Get(std::string_view name) const;
    // The first field of that name, or empty text when absent.
    std::string Text(std::string_view name) const { return Get(name).value_or(std::string()); }
    bool Has(std::string_view name) const { return Get(name).has_value(); }
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// Whether the text is well-formed UTF-8 with no NUL byte.
bool IsCleanText(std::string_view text);

}  // namespace torva::server

// The e-mail address of an account: a sound, simple check of its form and the one spelling it is
// stored and compared in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torva::server {

class EmailAddress {
public:
    // The address in small letters when it looks like one: at most 254 bytes, exactly one '@' after
    // a non-empty local part, a domain with a dot inside it (not first, not last), and no spaces,
    // control characters or the signs that would break a mail header ("<>()[],;:\"\\"). None else.
    static std::optional<std::string> Normalize(std::string_view text);
};

}  // namespace torva::server

// What the credential store asks of a protected keyring (the desktop's Secret Service): look up,
// store and erase one secret under a name. The store keeps the secrets in memory when none answers.
#pragma once

#include <string>
#include <string_view>

namespace torva {

class Keyring {
public:
    // What a call came to. `answered` false: no keyring could be reached (or it did not answer in
    // time), and `error` says why without the secret.
    struct Answer {
        bool answered = false;
        std::string secret;  // a lookup's secret; empty when none is stored under the name
        std::string error;
    };

    virtual ~Keyring() = default;

    virtual Answer Lookup(std::string_view name) = 0;
    virtual Answer Store(std::string_view name, std::string_view secret) = 0;
    virtual Answer Erase(std::string_view name) = 0;
};

}  // namespace torva

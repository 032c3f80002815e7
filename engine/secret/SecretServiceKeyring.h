// The desktop's Secret Service (libsecret) as the credential store's keyring. Each call waits for
// its answer on a private main context for a bounded time, so a service that hangs or a keyring
// that asks to be unlocked costs at most that long once: the store then keeps its secrets in
// memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Keyring.h"

namespace torva {

class SecretServiceKeyring : public Keyring {
public:
    // `profile` tells the secrets of one data folder from another's in the person's keyring.
    explicit SecretServiceKeyring(std::string profile, int timeoutMilliseconds = kTimeout);
    ~SecretServiceKeyring() override;
    SecretServiceKeyring(const SecretServiceKeyring&) = delete;
    SecretServiceKeyring& operator=(const SecretServiceKeyring&) = delete;

    Answer Lookup(std::string_view name) override;
    Answer Store(std::string_view name, std::string_view secret) override;
    Answer Erase(std::string_view name) override;

    // Long enough for the service to be started on demand; it is paid once at most, since a
    // keyring that does not answer is left for the session.
    static constexpr int kTimeout = 5000;

    // The name of the schema the secrets are filed under.
    static constexpr const char* kSchemaName = "org.torva.Torva.Credential";

private:
    struct Parts;

    std::string profile_;
    int timeout_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace torva

// The account's secrets (the password and the login token) under their names: in the protected
// keyring when one answers, otherwise in memory for this session only, never in a file. One store
// per world.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Keyring.h"

namespace torva {

class Log;

class CredentialStore {
public:
    // `keyring` none: the secrets are kept in memory by choice (tests, tools), and nothing is
    // logged. With one that does not answer, the store logs one line and keeps them in memory.
    CredentialStore(Log& log, std::unique_ptr<Keyring> keyring);
    ~CredentialStore();
    CredentialStore(const CredentialStore&) = delete;
    CredentialStore& operator=(const CredentialStore&) = delete;

    // An empty secret erases the name. True when the keyring holds the result, false when it is
    // kept for the session only.
    bool Store(std::string_view name, std::string_view secret);
    bool Erase(std::string_view name) { return Store(name, ""); }
    // The secret under the name; empty when none.
    std::string Read(std::string_view name);

    // Whether the secrets outlive the session: a keyring was given and has answered so far.
    bool Protected() const { return keyring_ != nullptr; }

private:
    // Leaves the keyring for the rest of the session, saying so once.
    void FallBack(const std::string& error);

    Log& log_;
    std::unique_ptr<Keyring> keyring_;
    // What each name holds, as last read or written: repeated saves of an unchanged configuration
    // do not reach the keyring again. Without a keyring it is the only copy.
    std::map<std::string, std::string, std::less<>> known_;
};

}  // namespace torva

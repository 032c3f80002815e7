// The credential store over a keyring, in memory when none answers.
#include "engine/CredentialStore.h"

#include <cstring>

#include "engine/Keyring.h"
#include "engine/Log.h"

namespace torva {

namespace {

// A secret leaves no copy behind in freed memory.
void Wipe(std::string& secret) {
    // Volatile writes must be carried out; plain ones, to a string about to be cleared, could be
    // optimised away.
    volatile char* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
    secret.clear();
}

}  // namespace

CredentialStore::CredentialStore(Log& log, std::unique_ptr<Keyring> keyring)
    : log_(log), keyring_(std::move(keyring)) {}

CredentialStore::~CredentialStore() {
    for (auto& [name, secret] : known_) Wipe(secret);
}

bool CredentialStore::Store(std::string_view name, std::string_view secret) {
    auto known = known_.find(name);
    // An unknown name goes on to the keyring even with an empty secret, as an entry from an
    // earlier session may need erasing.
    if (known != known_.end() && known->second == secret) return Protected();
    if (keyring_ != nullptr) {
        const Keyring::Answer answer =
            secret.empty() ? keyring_->Erase(name) : keyring_->Store(name, secret);
        if (!answer.answered) FallBack(answer.error);
    }
    if (known == known_.end()) known = known_.emplace(std::string(name), std::string()).first;
    // Wiped before the assignment, which may free the old buffer with the secret still in it.
    Wipe(known->second);
    known->second = secret;
    return Protected();
}

std::string CredentialStore::Read(std::string_view name) {
    if (auto known = known_.find(name); known != known_.end()) return known->second;
    std::string secret;
    if (keyring_ != nullptr) {
        Keyring::Answer answer = keyring_->Lookup(name);
        if (answer.answered) {
            secret = std::move(answer.secret);
        } else {
            FallBack(answer.error);
        }
    }
    // A name without a secret is remembered as empty, so the next Read does not ask the keyring
    // again.
    known_.emplace(std::string(name), secret);
    return secret;
}

void CredentialStore::FallBack(const std::string& error) {
    // A null keyring is the whole switch to memory: Protected() turns false and later calls skip
    // the keyring, so this runs at most once.
    keyring_.reset();
    log_.Write("no Secret Service answers (" + error +
               "): the account's password and token are kept for this session only");
}

}  // namespace torva

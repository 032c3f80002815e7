// Accounts and signing in: login with an address and password, the guest sign-in every session
// ends with, the player's own data, registration, the password reset and the letter links that
// confirm both. Attempts that cost a password hash are rate-limited per client address (generously:
// behind a proxy many players share one) and per account (strictly).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/services/ClientAddress.h"
#include "server/services/Mailer.h"
#include "server/services/Router.h"

namespace torva::server {

struct AccountRow;
struct ServerContext;

class AccountService {
public:
    explicit AccountService(ServerContext& context);

    // Adds the sign-in paths under the login directory and the letter-link page. The router keeps
    // handlers that call this object: it must outlive the router.
    void Register(Router& router);

private:
    // The handlers, one per path.
    HttpReply Login(const Request& request) const;
    HttpReply GuestLogin(const Request& request) const;
    HttpReply PlayerData(const Request& request) const;
    HttpReply Registration(const Request& request) const;
    HttpReply PasswordDrop(const Request& request) const;
    HttpReply FollowLink(const Request& request) const;

    // Counts the attempt for the client's address and, when given, the account; false, with a log
    // line, when either is over its limit.
    bool WithinLimits(const Request& request, std::string_view action,
                      const std::optional<std::string>& address) const;
    std::optional<AccountRow> FindAccount(const std::string& address) const;
    bool PasswordHolds(const std::optional<AccountRow>& account, const std::string& password) const;
    bool SeatedInRunningGame(long long netindex) const;
    void NameGuest(long long netindex, const std::string& sentName) const;
    // Stores a new account with its confirmation link; the link's key, or none when the address is
    // taken or storage fails.
    std::optional<std::string> StoreAccount(const std::string& address, const std::string& name,
                                            const std::string& passwordHash,
                                            long long& netindex) const;
    void DropAccount(long long netindex) const;
    void SendResetLetter(const std::string& address, const std::string& passwordHash) const;

    ServerContext& ctx_;
    Mailer mailer_;
    ClientAddress clientAddress_;
};

}  // namespace torva::server

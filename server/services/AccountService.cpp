// The sign-in, registration and reset handlers.
#include "server/services/AccountService.h"

#include <charconv>

#include "server/services/EmailAddress.h"
#include "server/services/Identity.h"
#include "server/services/LetterLinks.h"
#include "server/services/LetterTexts.h"
#include "server/services/RateLimiter.h"
#include "server/services/ReplyCodes.h"
#include "server/services/SeatChanges.h"
#include "server/services/Secrets.h"
#include "server/services/ServerClock.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerContext.h"
#include "server/services/ServerLog.h"
#include "server/services/UntrustedJson.h"
#include "server/storage/Database.h"
#include "server/storage/GameRows.h"
#include "server/storage/PlayerRecords.h"
#include "server/storage/PlayerRows.h"

namespace torva::server {

namespace {

// Sizes are counted in bytes, as std::string::size gives them, so "пароль" in UTF-8 counts as 12,
// not 6.
constexpr std::size_t kMinPasswordBytes = 6;
// Hashing never sees a longer password: Registration and PasswordDrop test it through
// PasswordFits, and Login compares against this bound itself.
constexpr std::size_t kMaxPasswordBytes = 128;
// Both limits in WithinLimits, per client address and per account, are counted over this same
// window.
constexpr int kRateWindowSeconds = 60;
constexpr const char* kHtml = "text/html; charset=utf-8";
// Over a rate limit: this status with the bare refusal, which an older client shows as any refusal
// and a newer one as "too many attempts". Neither sends it again.
constexpr int kTooManyRequests = 429;
// Enough of the account's hash to tell accounts apart in the log, too little to look one up.
constexpr std::size_t kLoggedHash = 12;

bool PasswordFits(const std::string& password) {
    return password.size() >= kMinPasswordBytes && password.size() <= kMaxPasswordBytes;
}

// The client sends its version as text; anything but a whole number counts as 0.
long long VersionNumber(const std::string& text) {
    // std::from_chars skips no spaces and takes no plus sign, so "12" gives 12, while " 12", "+12"
    // and "12a" all give 0. A number too large for long long sets the error and gives 0 as well,
    // which GuestLogin turns away whenever the configured minimum is above 0.
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// The code goes both into the record's error field and to RecordReply. Refusals pass the code
// alone, which leaves the index and both tokens empty.
HttpReply LoginReply(std::string_view code, std::string netindex = {}, std::string regtoken = {},
                     std::string gametoken = {}) {
    NetDataLogin login;
    login.error = std::string(code);
    login.netindex = std::move(netindex);
    login.regtoken = std::move(regtoken);
    login.gametoken = std::move(gametoken);
    return RecordReply(login, code);
}

// Netindex 42 becomes "Guest42".
std::string Guest(long long netindex) {
    return "Guest" + std::to_string(netindex);
}

HttpReply TooManyAttempts() {
    return CodeReply(codes::kRefused, kTooManyRequests);
}

}  // namespace

// Only a reference to the context is kept, so the context must outlive this object.
AccountService::AccountService(ServerContext& context)
    : ctx_(context),
      mailer_(context.config, context.log),
      clientAddress_(context.config.trustedProxies) {}

// FollowLink is registered as a page because a player reaches it from a link in a letter and gets
// HTML back; the other handlers read form fields and answer with records or bare codes.
void AccountService::Register(Router& router) {
    const std::string dir(kLoginDirectory);
    router.Form(dir + "/login.php", [this](const Request& r) { return Login(r); });
    router.Form(dir + "/loginfree.php", [this](const Request& r) { return GuestLogin(r); });
    router.Form(dir + "/datagetscore.php", [this](const Request& r) { return PlayerData(r); });
    router.Form(dir + "/accountregistration.php",
                [this](const Request& r) { return Registration(r); });
    router.Form(dir + "/passworddrop.php", [this](const Request& r) { return PasswordDrop(r); });
    router.Page(LetterLinks::Path(), [this](const Request& r) { return FollowLink(r); });
}

HttpReply AccountService::Login(const Request& request) const {
    const auto address = EmailAddress::Normalize(request.form.Text("login"));
    // The attempt is counted before the fields are checked, so a malformed address still counts
    // against the client, though there is then no account to count it for.
    if (!WithinLimits(request, "login", address)) return TooManyAttempts();
    const std::string password = request.form.Text("password");
    // Login asks only for a non-empty password within the upper bound; the minimum length matters
    // where a password is set.
    if (!address || password.empty() || password.size() > kMaxPasswordBytes)
        return LoginReply(codes::kLoginRefused);
    // The order of the test below matters: PasswordHolds returns false when there is no account,
    // so the activation is read only from an account that exists.
    const auto account = FindAccount(*address);
    // One answer for a wrong password, an unknown address and an unconfirmed account.
    if (!PasswordHolds(account, password) ||
        account->activation != account_activation::kActivated) {
        return LoginReply(codes::kLoginRefused);
    }
    // A seated player keeps its seat to the device that holds the current account token.
    if (SeatedInRunningGame(account->netindex) &&
        !Secrets::TokenMatches(request.form.Text("regtoken"), account->regtokenHash)) {
        // This distinct answer is given only after the password has matched, so it tells a
        // stranger nothing about who is playing.
        return LoginReply(codes::kInGameElsewhere);
    }
    // Each login replaces the account token. Only its hash is stored, so the reply is the one
    // place the token itself appears, and the device that held the previous one no longer matches.
    const std::string regtoken = Secrets::NewToken();
    const SqlResult stored =
        ctx_.db.Exec("UPDATE players SET regtoken_hash = $1, last_seen = $2 WHERE netindex = $3",
                     {Secrets::TokenHash(regtoken), ctx_.clock.Now(), account->netindex});
    // An update that touched no row means the player vanished after the lookup. The token was then
    // never stored and must not be handed out.
    if (!stored.ok || stored.affected != 1) return CodeReply(codes::kRefused);
    // The game token stays empty here; GuestLogin issues it.
    return LoginReply(codes::kLoggedIn, std::to_string(account->netindex), regtoken);
}

// Serves both a returning player and a newcomer. Proved credentials refresh the existing row
// without touching its activation, so a confirmed account stays confirmed; without proof a new
// guest row is inserted.
HttpReply AccountService::GuestLogin(const Request& request) const {
    if (VersionNumber(request.form.Text("netversion")) < ctx_.config.minNetVersion) {
        return LoginReply(codes::kOldVersion);
    }
    const std::string sentRegtoken = request.form.Text("regtoken");
    const auto proved = ctx_.identity.Prove(request.form.Text("netindex"), sentRegtoken,
                                            request.form.Text("gametoken"));
    // A fresh token is the default. The one the device sent is kept only if it still matches the
    // stored hash, in which case the update below writes the same hash again.
    std::string regtoken = Secrets::NewToken();
    if (proved) {
        const SqlResult stored =
            ctx_.db.Exec("SELECT regtoken_hash FROM players WHERE netindex = $1", {*proved});
        if (Secrets::TokenMatches(sentRegtoken, stored.Text(0, 0).value_or("")))
            regtoken = sentRegtoken;
    }
    // Unlike the account token, the game token is replaced at every sign-in, so one from an
    // earlier session stops matching.
    const std::string gametoken = Secrets::NewToken();
    const long long now = ctx_.clock.Now();
    std::optional<long long> netindex;
    // The new tokens and the departure from old games belong in one transaction: if leaving fails,
    // the sign-in fails with it. A newly inserted guest has no seats to leave.
    const bool signedIn = ctx_.db.Transaction([&](DbSession& session) {
        // Should the body run more than once, an index from a failed run must not survive into the
        // next.
        netindex.reset();
        // Placeholders follow the order of the values, not of the columns: in the insert,
        // activation is $4, the fourth value, and $3 fills both created and last_seen.
        const SqlResult written =
            proved
                ? session.Exec(
                      "UPDATE players SET regtoken_hash = $1, gametoken_hash = $2, last_seen = $3 "
                      "WHERE netindex = $4 RETURNING netindex",
                      {Secrets::TokenHash(regtoken), Secrets::TokenHash(gametoken), now, *proved})
                : session.Exec(
                      "INSERT INTO players (name, activation, regtoken_hash, gametoken_hash, "
                      "created, "
                      "last_seen) VALUES ('', $4, $1, $2, $3, $3) RETURNING netindex",
                      {Secrets::TokenHash(regtoken), Secrets::TokenHash(gametoken), now,
                       account_activation::kGuest});
        // RETURNING yields no row when the proved player no longer exists, which leaves the index
        // unset and fails the transaction.
        netindex = written.ok && !written.Empty() ? written.Int(0, 0) : std::nullopt;
        // Signing in afresh means the client has left whatever game it sat in.
        return netindex.has_value() && (!proved || LeaveAllGames(session, *proved, now));
    });
    if (!signedIn || !netindex) return CodeReply(codes::kRefused);
    return LoginReply(codes::kGuestSignedIn, std::to_string(*netindex), regtoken, gametoken);
}

HttpReply AccountService::PlayerData(const Request& request) const {
    const auto sent = ReadUntrusted<Player>(request.form.Text("data"));
    if (!sent) return CodeReply(codes::kRefused);
    const NetDataLogin& login = sent->netdatalogin;
    const auto who = ctx_.identity.Prove(login.netindex, login.regtoken, login.gametoken);
    if (!who) return CodeReply(codes::kNotAllowed);
    // Naming comes before loading, so the record sent back already carries the name a guest has
    // just been given.
    NameGuest(*who, sent->dataplayer.playername);
    const auto player = PlayerRecords::Load(ctx_.db, *who);
    if (!player) return CodeReply(codes::kRefused);
    return RecordReply(*player, "player");
}

// The account is stored before its letter is sent because the letter needs the link's key. A
// failed letter is therefore undone by DropAccount rather than by a rollback.
HttpReply AccountService::Registration(const Request& request) const {
    const auto address = EmailAddress::Normalize(request.form.Text("login"));
    if (!WithinLimits(request, "register", address)) return TooManyAttempts();
    const std::string password = request.form.Text("password");
    const std::string name = PlayerRecords::CleanName(request.form.Text("playername"));
    if (!address || name.empty() || !PasswordFits(password))
        return LoginReply(codes::kLoginRefused);
    // The costly hash comes after the rate limit and the cheap field checks, so a request they
    // turn away never pays for it.
    const auto passwordHash = Secrets::HashPassword(password, ctx_.config.passwordCost);
    if (!passwordHash) return LoginReply(codes::kLoginRefused);
    long long netindex = 0;
    const auto key = StoreAccount(*address, name, *passwordHash, netindex);
    if (!key) return LoginReply(codes::kLoginRefused);
    const Letter letter =
        LetterTexts::Confirmation(LetterLinks::Url(ctx_.config.PublicUrl(), *key));
    if (!mailer_.Send(*address, letter.subject, letter.text)) {
        // Without its letter the account could never be confirmed; the address stays free.
        DropAccount(netindex);
        return LoginReply(codes::kLoginRefused);
    }
    ctx_.log.Write("account registered: netindex " + std::to_string(netindex));
    // No index or tokens are returned: Login refuses the account until its activation is
    // kActivated.
    return LoginReply(codes::kRegistered);
}

// The player sends the new password with the request. Its hash is stored with the link, and
// nothing in the player's row changes here.
HttpReply AccountService::PasswordDrop(const Request& request) const {
    const std::string password = request.form.Text("password");
    const std::string login = request.form.Text("login");
    // Missing fields are answered before WithinLimits runs, so such a request uses up no attempt.
    if (password.empty() || login.empty()) return LoginReply(codes::kResetIncomplete);
    const auto address = EmailAddress::Normalize(login);
    if (!WithinLimits(request, "reset", address)) return TooManyAttempts();
    // A password that could never be set is as good as none.
    if (!address || !PasswordFits(password)) return LoginReply(codes::kResetIncomplete);
    // The hash is computed before the account is looked up, so its cost falls on known and unknown
    // addresses alike. A failed hash becomes an empty string, on which SendResetLetter stops.
    SendResetLetter(*address,
                    Secrets::HashPassword(password, ctx_.config.passwordCost).value_or(""));
    // The same answer whether or not the address has an account.
    return LoginReply(codes::kResetSent);
}

HttpReply AccountService::FollowLink(const Request& request) const {
    const auto followed = LetterLinks::Follow(ctx_.db, request.form.Text("key"), ctx_.clock.Now());
    if (!followed) {
        // A key that cannot be followed gets a readable page with status 410, since the visitor is
        // a person in a browser and not the game.
        HttpReply gone = TextReply(LetterTexts::LinkInvalidPage(), kHtml, 410);
        gone.code = "410";
        return gone;
    }
    const bool activation = followed->kind == LinkKind::Activation;
    ctx_.log.Write(std::string(activation ? "account confirmed" : "password changed") +
                   ": netindex " + std::to_string(followed->netindex));
    HttpReply page = TextReply(
        activation ? LetterTexts::AccountConfirmedPage() : LetterTexts::PasswordChangedPage(),
        kHtml);
    page.code = "200";
    return page;
}

// Each action has buckets of its own, named like "login:ip:" or "reset:account:" plus the client
// or the hash, so reset attempts do not use up logins.
bool AccountService::WithinLimits(const Request& request, std::string_view action,
                                  const std::optional<std::string>& address) const {
    const long long now = ctx_.clock.Now();
    const std::string prefix(action);
    const std::string client = clientAddress_.Of(request.http.peer, request.http.forwardedFor);
    // The account's bucket is named by a hash, so neither the table nor the log holds an address.
    const std::string account = address ? Secrets::TokenHash(*address) : std::string();
    // Stays null while both limits hold. Once the client's limit refuses, the account's bucket is
    // not asked, so a client over its own limit cannot go on using up the account's allowance.
    const char* spent = nullptr;
    if (!RateLimiter::Allow(ctx_.db, prefix + ":ip:" + client, ctx_.config.rateLimitPerAddress,
                            kRateWindowSeconds, now)) {
        spent = "address";
    } else if (address &&
               !RateLimiter::Allow(ctx_.db, prefix + ":account:" + account,
                                   ctx_.config.rateLimitPerMinute, kRateWindowSeconds, now)) {
        spent = "account";
    }
    if (spent == nullptr) return true;
    ctx_.log.Write("rate limit reached: " + prefix + " per " + spent + ", from " + client +
                   ", account " + (address ? account.substr(0, kLoggedHash) : "none"));
    return false;
}

std::optional<AccountRow> AccountService::FindAccount(const std::string& address) const {
    return PlayerRows::ByEmail(ctx_.db, address);
}

// An account with an empty password hash is treated like a missing one: no password matches it.
bool AccountService::PasswordHolds(const std::optional<AccountRow>& account,
                                   const std::string& password) const {
    if (account && !account->passwordHash.empty())
        return Secrets::PasswordMatches(account->passwordHash, password);
    // As much work as a real check, so the time taken does not tell whether the address is known.
    (void)Secrets::HashPassword(password, ctx_.config.passwordCost);
    return false;
}

// A seat counts only if the player has not left it and its game is running. One such row settles
// the question, hence LIMIT 1.
bool AccountService::SeatedInRunningGame(long long netindex) const {
    const SqlResult seated = ctx_.db.Exec(
        "SELECT 1 FROM seats s JOIN games g ON g.id = s.game_id "
        "WHERE s.netindex = $1 AND s.left_game = $2 AND g.status = $3 LIMIT 1",
        {netindex, left_game::kNotLeft, game_status::kRunning});
    // When storage fails the seat cannot be vouched for, so the login is treated as seated.
    return !seated.ok || !seated.Empty();
}

// The conditions in the update do the deciding: it matches only a guest whose name is still empty.
// If "Ann" was stored first, a later "Bob" matches no row and changes nothing.
void AccountService::NameGuest(long long netindex, const std::string& sentName) const {
    // Guests have no registered name; the first one their device sends, cleaned, becomes theirs.
    std::string name = PlayerRecords::CleanName(sentName);
    if (name.empty()) name = Guest(netindex);
    ctx_.db.Exec(
        "UPDATE players SET name = $1 WHERE netindex = $2 AND activation = $3 AND name = ''",
        {name, netindex, account_activation::kGuest});
}

// On success netindex holds the new player's index, which Registration needs for its log line or
// to drop the account again. It means nothing when no key is returned.
std::optional<std::string> AccountService::StoreAccount(const std::string& address,
                                                        const std::string& name,
                                                        const std::string& passwordHash,
                                                        long long& netindex) const {
    const long long now = ctx_.clock.Now();
    std::optional<std::string> key;
    const bool stored = ctx_.db.Transaction([&](DbSession& session) {
        key.reset();
        // The unique address decides between racing registrations: the loser inserts nothing.
        const SqlResult added = session.Exec(
            "INSERT INTO players (name, activation, email, password_hash, created, last_seen) "
            "VALUES ($1, $5, $2, $3, $4, $4) ON CONFLICT (email) DO NOTHING RETURNING netindex",
            {name, address, passwordHash, now, account_activation::kUnconfirmed});
        // On a conflict the statement succeeds but returns no row, so a taken address shows up as
        // an empty result and not as an error.
        const auto id = added.ok && !added.Empty() ? added.Int(0, 0) : std::nullopt;
        if (!id) return false;
        netindex = *id;
        // A confirmation changes no password, so the hash is left empty. The expiry is an absolute
        // time: at 1000 with 3600 seconds allowed, the link ends at 4600. If no link can be made,
        // the body returns false, so no account is left without one.
        key = LetterLinks::Create(session, LinkKind::Activation, *id, "",
                                  now + ctx_.config.linkExpirySeconds);
        return key.has_value();
    });
    // The key may be set even though the transaction failed at its end, so the transaction's
    // result decides and not the key.
    if (!stored) return std::nullopt;
    return key;
}

// The player's row is deleted only while it is still unconfirmed, so an account that has been
// confirmed is not removed.
void AccountService::DropAccount(long long netindex) const {
    ctx_.db.Transaction([&](DbSession& session) {
        return session.Exec("DELETE FROM links WHERE netindex = $1", {netindex}).ok &&
               session
                   .Exec("DELETE FROM players WHERE netindex = $1 AND activation = $2",
                         {netindex, account_activation::kUnconfirmed})
                   .ok;
    });
}

// Returns nothing on purpose of its caller's answer: PasswordDrop replies alike whether the
// account is missing, the link cannot be made or the letter fails.
void AccountService::SendResetLetter(const std::string& address,
                                     const std::string& passwordHash) const {
    const auto account = FindAccount(address);
    if (!account || passwordHash.empty()) return;
    // The new hash waits in the link, so the current password keeps working until the link is
    // followed.
    const auto key =
        LetterLinks::Create(ctx_.db, LinkKind::PasswordReset, account->netindex, passwordHash,
                            ctx_.clock.Now() + ctx_.config.linkExpirySeconds);
    if (!key) return;
    const Letter letter =
        LetterTexts::PasswordReset(LetterLinks::Url(ctx_.config.PublicUrl(), *key));
    if (mailer_.Send(address, letter.subject, letter.text)) {
        ctx_.log.Write("password reset letter sent: netindex " + std::to_string(account->netindex));
    }
}

}  // namespace torva::server

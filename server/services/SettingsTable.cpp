// The table of the server's settings with the range of each.
#include "server/services/SettingsTable.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include <arpa/inet.h>

#include "server/services/ClientAddress.h"
#include "server/services/GameInputs.h"
#include "server/services/ServerConfig.h"

namespace torva::server {

namespace {

// Reads the whole text as one number or fails, leaving `out` untouched. from_chars ignores the
// locale and skips no blanks, and comparing `end` with the end of the text refuses leftovers such
// as the "x" in "12x". A leading '+' is refused, and so is '-' when T is unsigned.
template <class T>
bool ReadNumber(const std::string& text, T& out) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    out = value;
    return true;
}

// A stream writes doubles without trailing zeros, so 10.0 becomes "10" where std::to_string would
// give "10.000000". The same helper then serves the range texts, the settings file and the help.
template <class T>
std::string NumberText(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// A whole number of the member's type, from `lowest` to `highest`.
template <class T>
SettingRow Whole(std::string key, T ServerConfig::*member, long long lowest, long long highest,
                 std::string description) {
    SettingRow row;
    row.key = std::move(key);
    row.allowed =
        "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    row.description = std::move(description);
    // The text is read as a long long and checked against the range before it is narrowed to the
    // member's type. For the port, 70000 is therefore refused; cast first to unsigned short it
    // would wrap to 4464 and pass. The bounds given in MakeRows must fit the member's type for the
    // cast to keep the value. The captures are copies, so the function can outlive this call.
    row.read = [member, lowest, highest](ServerConfig& config, const std::string& text) {
        long long value = 0;
        if (!ReadNumber(text, value) || value < lowest || value > highest) return false;
        config.*member = static_cast<T>(value);
        return true;
    };
    row.write = [member](const ServerConfig& config) { return NumberText(config.*member); };
    return row;
}

// The counterpart of Whole for fractional values: 2.5 is accepted where the range allows it, and
// both bounds are included.
SettingRow Seconds(std::string key, double ServerConfig::*member, double lowest, double highest,
                   std::string description) {
    SettingRow row;
    row.key = std::move(key);
    row.allowed = "seconds from " + NumberText(lowest) + " to " + NumberText(highest);
    row.description = std::move(description);
    row.read = [member, lowest, highest](ServerConfig& config, const std::string& text) {
        double value = 0;
        // from_chars accepts "nan" and "inf" for a double. NaN compares false with both bounds, so
        // the range tests alone would let it through; isfinite refuses it.
        if (!ReadNumber(text, value) || !std::isfinite(value) || value < lowest || value > highest)
            return false;
        config.*member = value;
        return true;
    };
    row.write = [member](const ServerConfig& config) { return NumberText(config.*member); };
    return row;
}

using TextCheck = std::function<bool(const std::string&)>;

// The value is stored exactly as given, once `check` accepts it. `allowed` is only the wording
// shown to the user and is not derived from `check`, so a change to one needs the same change in
// the other.
SettingRow Text(std::string key, std::string ServerConfig::*member, std::string allowed,
                TextCheck check, std::string description) {
    SettingRow row;
    row.key = std::move(key);
    row.allowed = std::move(allowed);
    row.description = std::move(description);
    // The check is moved into the function itself because the row lives on long after this call
    // returns.
    row.read = [member, check = std::move(check)](ServerConfig& config, const std::string& text) {
        if (!check(text)) return false;
        config.*member = text;
        return true;
    };
    row.write = [member](const ServerConfig& config) { return config.*member; };
    return row;
}

// For settings that may be left empty: "smtp_user =" reads as an empty string.
bool AnyText(const std::string&) {
    return true;
}
bool SomeText(const std::string& text) {
    return !text.empty();
}
bool StartsWithOneOf(const std::string& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (text.rfind(prefix, 0) == 0 && text.size() > std::char_traits<char>::length(prefix))
            return true;
    return false;
}

// Accepts numeric IPv4 or IPv6 only. Names such as "localhost" fail, and so does "[::1]", because
// inet_pton takes no brackets; ServerConfig::PublicUrl adds them when it builds a link. The 16
// bytes hold an IPv6 address, the larger of the two, and the parsed bytes are not used.
bool IsAddress(const std::string& text) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

// Splits at commas and trims each item. A blank item between commas is kept as an empty string, so
// the caller's check gets to see it: "a, ,b" gives "a", "" and "b". A comma at the very end adds
// no item, since getline finds nothing after it.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ',')) {
        const size_t first = item.find_first_not_of(" \t");
        const size_t last = item.find_last_not_of(" \t");
        items.push_back(first == std::string::npos ? std::string()
                                                   : item.substr(first, last - first + 1));
    }
    return items;
}

// Three spellings of each value are read, but only "true" or "false" is written, so a file saying
// "yes" comes back as "true".
SettingRow Flag(std::string key, bool ServerConfig::*member, std::string description) {
    SettingRow row;
    row.key = std::move(key);
    row.allowed = "true or false";
    row.description = std::move(description);
    row.read = [member](ServerConfig& config, const std::string& text) {
        // The comma expression stores the flag and then returns true for "read successfully".
        // Returning the assignment alone would make a valid "false" look like a refusal.
        if (text == "true" || text == "yes" || text == "1") return config.*member = true, true;
        if (text == "false" || text == "no" || text == "0") return config.*member = false, true;
        return false;
    };
    row.write = [member](const ServerConfig& config) {
        return std::string(config.*member ? "true" : "false");
    };
    return row;
}

// Has its own row because the member is a list, which none of the helpers above handles.
SettingRow Proxies() {
    SettingRow row;
    row.key = "trusted_proxies";
    row.allowed = "IP addresses separated by commas (a network as 10.0.0.0/8), or nothing";
    row.description =
        "proxies whose X-Forwarded-For header names the player's address (none by default)";
    row.read = [](ServerConfig& config, const std::string& text) {
        // The entries are gathered in a local list and moved into the settings only when all have
        // passed, so one bad entry leaves the previous list unchanged. Empty text skips the loop
        // and clears the list.
        std::vector<std::string> proxies;
        if (!text.empty()) {
            for (std::string& item : SplitList(text)) {
                if (!ClientAddress::IsProxyEntry(item)) return false;
                proxies.push_back(std::move(item));
            }
        }
        config.trustedProxies = std::move(proxies);
        return true;
    };
    // Joins with ", ", which SplitList takes apart again, so a written list reads back the same.
    // An empty list is written as empty text.
    row.write = [](const ServerConfig& config) {
        std::string text;
        for (const std::string& proxy : config.trustedProxies)
            text += (text.empty() ? "" : ", ") + proxy;
        return text;
    };
    return row;
}

// The setting is in KiB while PasswordCost holds bytes, so reading multiplies by 1024 and writing
// divides. The default of 19 MiB is written as 19456.
SettingRow PasswordMemory() {
    SettingRow row;
    row.key = "password_memory_kb";
    row.allowed = "a whole number from 8 to 4194304";
    row.description = "memory of one password hash, in KiB";
    row.read = [](ServerConfig& config, const std::string& text) {
        std::size_t kb = 0;
        // The upper bound is 2^22 = 4194304 KiB, or 4 GiB. It must agree with the number spelled
        // out in `allowed`. Checking before the multiplication also keeps the product small enough
        // for a 64-bit size.
        if (!ReadNumber(text, kb) || kb < 8 || kb > (std::size_t{1} << 22)) return false;
        config.passwordCost.memoryBytes = kb * 1024;
        return true;
    };
    row.write = [](const ServerConfig& config) {
        return std::to_string(config.passwordCost.memoryBytes / 1024);
    };
    return row;
}

// Written out by hand because the value sits inside passwordCost, which a pointer to a direct
// member of ServerConfig, as Whole takes, cannot reach.
SettingRow PasswordOperations() {
    SettingRow row;
    row.key = "password_operations";
    row.allowed = "a whole number from 1 to 100";
    row.description = "passes of one password hash";
    row.read = [](ServerConfig& config, const std::string& text) {
        unsigned long long value = 0;
        // These bounds repeat the ones in `allowed`, so change both together.
        if (!ReadNumber(text, value) || value < 1 || value > 100) return false;
        config.passwordCost.operations = value;
        return true;
    };
    row.write = [](const ServerConfig& config) {
        return std::to_string(config.passwordCost.operations);
    };
    return row;
}

// Builds the whole table. The order here is the order of the settings file and of the help text.
// To add a setting, give ServerConfig a member with its default and add one row here; Load, Text
// and Describe then pick it up. Keys must be unique, since Find returns the first match.
std::vector<SettingRow> MakeRows() {
    // One check for both gamename and scorename, so the two follow the same rule.
    const auto name = [](const std::string& text) { return GameInputs::GameName(text); };
    return {
        Text("address", &ServerConfig::address, "an IP address", IsAddress,
             "the address to listen on (0.0.0.0 or :: for every one)"),
        Whole("port", &ServerConfig::port, 0, 65535, "the port to listen on (0 picks a free one)"),
        Flag("tls", &ServerConfig::tls, "TLS; plain HTTP is allowed on a loopback address only"),
        Text("cert_file", &ServerConfig::certFile, "a file name", SomeText,
             "the certificate chain (PEM), relative to the folder"),
        Text("key_file", &ServerConfig::keyFile, "a file name", SomeText,
             "the certificate's key (PEM), relative to the folder"),
        Whole("threads", &ServerConfig::threads, 1, 256, "I/O threads"),
        Whole("handler_threads", &ServerConfig::handlerThreads, -1, 256,
              "threads that run requests apart from the I/O threads (-1 chooses)"),
        Whole("max_connections", &ServerConfig::maxConnections, 0, 10000000,
              "open connections at most; more are closed at once (0: from the descriptor limit)"),
        Text(
            "access_code", &ServerConfig::accessCode, "text of 16 characters or more",
            [](const std::string& text) { return text.size() >= 16; },
            "the code every client sends as secret_code: keep it private"),
        Text("gamename", &ServerConfig::gameName, "a name of 1 to 64 characters", name,
             "the game name the server serves; requests for another one are refused"),
        Text("scorename", &ServerConfig::scoreName, "a name of 1 to 64 characters", name,
             "the score table the server serves; requests for another one are refused"),
        Text("database", &ServerConfig::database, "an SQLite file or a postgresql:// address",
             SomeText, "the database"),
        Text("outbox", &ServerConfig::outbox, "a folder name", SomeText,
             "where letters go when no SMTP server is set"),
        Text(
            "public_url", &ServerConfig::publicUrl, "nothing, or an http:// or https:// address",
            [](const std::string& text) {
                // Empty is allowed because PublicUrl then builds the address itself.
                return text.empty() || StartsWithOneOf(text, {"http://", "https://"});
            },
            "the address clients reach, for links in letters (empty: from address and port)"),
        Text(
            "smtp_url", &ServerConfig::smtpUrl, "nothing, or an smtp:// or smtps:// address",
            [](const std::string& text) {
                // Empty has to pass, as it is the default and selects the outbox.
                return text.empty() || StartsWithOneOf(text, {"smtp://", "smtps://"});
            },
            "the mail server for letters (empty: letters go to the outbox)"),
        Text("smtp_user", &ServerConfig::smtpUser, "any text", AnyText, "the mail server's user"),
        Text("smtp_password", &ServerConfig::smtpPassword, "any text", AnyText,
             "the mail server's password"),
        Text("smtp_from", &ServerConfig::smtpFrom, "an address", SomeText, "the sender of letters"),
        Whole("body_limit", &ServerConfig::bodyLimit, 64 * 1024, 64 * 1024 * 1024,
              "bytes of a request body at most"),
        Seconds("header_timeout", &ServerConfig::headerTimeoutSeconds, 1, 300,
                "the time a client has to send a request's header"),
        Whole("min_netversion", &ServerConfig::minNetVersion, 0, 1000000000,
              "guests of an older client version are refused"),
        Whole("left_after", &ServerConfig::leftAfterSeconds, 5, 86400,
              "seconds without polls after which a seated player has left"),
        Whole("stage_wait", &ServerConfig::stageWaitSeconds, 0, 10,
              "seconds each stage of a running game stays on the table before the next"),
        Whole("trick_wait", &ServerConfig::trickWaitSeconds, 0, 10,
              "seconds a whole trick stays on the table before it is gathered"),
        Whole("waiting_expiry", &ServerConfig::waitingExpirySeconds, 10, 86400,
              "seconds without its maker's polls after which a waiting game ends"),
        Whole("link_expiry", &ServerConfig::linkExpirySeconds, 600, 30 * 86400,
              "seconds a confirmation or reset link stays valid"),
        Whole("game_log_days", &ServerConfig::gameLogDays, 1, 3650,
              "days every step of a game is kept for review (torva-server game-log)"),
        Whole("rate_limit_per_minute", &ServerConfig::rateLimitPerMinute, 1, 10000,
              "logins, registrations and resets per account per minute"),
        Whole("rate_limit_per_address", &ServerConfig::rateLimitPerAddress, 1, 1000000,
              "logins, registrations and resets per client address per minute"),
        Proxies(),
        PasswordOperations(),
        PasswordMemory(),
    };
}

}  // namespace

// The table is built on the first call, and C++ makes that initialisation happen once even when
// several threads arrive together. It is const and never changes afterwards, so references and row
// pointers into it stay valid while the server runs.
const std::vector<SettingRow>& SettingsTable::Rows() {
    static const std::vector<SettingRow> rows = MakeRows();
    return rows;
}

// A linear search with an exact, case-sensitive match: "Port" does not find "port". The pointer
// refers into the shared table, so the caller must not delete it and must test it for null before
// use.
const SettingRow* SettingsTable::Find(const std::string& key) {
    for (const SettingRow& row : Rows())
        if (row.key == key) return &row;
    return nullptr;
}

}  // namespace torva::server

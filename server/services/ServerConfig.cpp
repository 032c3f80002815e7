// Reading and writing the server's configuration file.
#include "server/services/ServerConfig.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace torva::server {

namespace {

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

template <class T>
bool ReadNumber(const std::string& text, T& out) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool ReadBool(const std::string& text, bool& out) {
    if (text == "true" || text == "yes" || text == "1") return out = true, true;
    if (text == "false" || text == "no" || text == "0") return out = false, true;
    return false;
}

using Setter = std::function<bool(ServerConfig&, const std::string&)>;

template <class T>
Setter Number(T ServerConfig::*member) {
    return [member](ServerConfig& config, const std::string& text) {
        return ReadNumber(text, config.*member);
    };
}
Setter Text(std::string ServerConfig::*member) {
    return [member](ServerConfig& config, const std::string& text) {
        return config.*member = text, true;
    };
}

const std::map<std::string, Setter>& Setters() {
    static const std::map<std::string, Setter> setters = {
        {"address", Text(&ServerConfig::address)},
        {"port", Number(&ServerConfig::port)},
        {"tls", [](ServerConfig& c, const std::string& t) { return ReadBool(t, c.tls); }},
        {"cert_file", Text(&ServerConfig::certFile)},
        {"key_file", Text(&ServerConfig::keyFile)},
        {"threads", Number(&ServerConfig::threads)},
        {"handler_threads", Number(&ServerConfig::handlerThreads)},
        {"access_code", Text(&ServerConfig::accessCode)},
        {"database", Text(&ServerConfig::database)},
        {"outbox", Text(&ServerConfig::outbox)},
        {"public_url", Text(&ServerConfig::publicUrl)},
        {"smtp_url", Text(&ServerConfig::smtpUrl)},
        {"smtp_user", Text(&ServerConfig::smtpUser)},
        {"smtp_password", Text(&ServerConfig::smtpPassword)},
        {"smtp_from", Text(&ServerConfig::smtpFrom)},
        {"body_limit", Number(&ServerConfig::bodyLimit)},
        {"header_timeout", Number(&ServerConfig::headerTimeoutSeconds)},
        {"min_netversion", Number(&ServerConfig::minNetVersion)},
        {"left_after", Number(&ServerConfig::leftAfterSeconds)},
        {"waiting_expiry", Number(&ServerConfig::waitingExpirySeconds)},
        {"link_expiry", Number(&ServerConfig::linkExpirySeconds)},
        {"rate_limit_per_minute", Number(&ServerConfig::rateLimitPerMinute)},
        {"password_operations",
         [](ServerConfig& c, const std::string& t) {
             return ReadNumber(t, c.passwordCost.operations);
         }},
        {"password_memory_kb",
         [](ServerConfig& c, const std::string& t) {
             std::size_t kb = 0;
             if (!ReadNumber(t, kb) || kb > (std::size_t{1} << 22)) return false;
             c.passwordCost.memoryBytes = kb * 1024;
             return true;
         }},
    };
    return setters;
}

}  // namespace

std::filesystem::path ServerConfig::Path(const std::string& setting) const {
    const std::filesystem::path path(setting);
    return path.is_absolute() ? path : folder / path;
}

std::string ServerConfig::PublicUrl() const {
    if (!publicUrl.empty()) return publicUrl;
    const bool ipv6 = address.find(':') != std::string::npos;
    const std::string host = address == "0.0.0.0" ? "127.0.0.1"
                             : ipv6               ? "[" + address + "]"
                                                  : address;
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(port);
}

std::optional<ServerConfig> ServerConfig::Load(const std::filesystem::path& file,
                                               std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    ServerConfig config;
    config.folder = file.parent_path();
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string text = Trim(line.substr(0, line.find('#')));
        if (text.empty()) continue;
        const size_t equals = text.find('=');
        const std::string name = equals == std::string::npos ? text : Trim(text.substr(0, equals));
        const auto setter = Setters().find(name);
        if (equals == std::string::npos || setter == Setters().end() ||
            !setter->second(config, Trim(text.substr(equals + 1)))) {
            error = file.string() + ":" + std::to_string(number) + ": cannot read the setting \"" +
                    name + "\"";
            return std::nullopt;
        }
    }
    return config;
}

std::string ServerConfig::Text() const {
    std::ostringstream out;
    out << "# torva-server settings. This file holds the access code: keep it private.\n"
        << "address = " << address << "\nport = " << port << "\ntls = " << (tls ? "true" : "false")
        << "\ncert_file = " << certFile << "\nkey_file = " << keyFile << "\nthreads = " << threads
        << "\n# handler threads: -1 chooses (none on SQLite, 8 per thread on PostgreSQL)"
        << "\nhandler_threads = " << handlerThreads << "\naccess_code = " << accessCode
        << "\ndatabase = " << database << "\noutbox = " << outbox << "\npublic_url = " << publicUrl
        << "\n# smtp_url = smtps://mail.example.org:465\n"
        << "# smtp_user =\n# smtp_password =\nsmtp_from = " << smtpFrom
        << "\nbody_limit = " << bodyLimit << "\nheader_timeout = " << headerTimeoutSeconds
        << "\nmin_netversion = " << minNetVersion << "\nleft_after = " << leftAfterSeconds
        << "\nwaiting_expiry = " << waitingExpirySeconds << "\nlink_expiry = " << linkExpirySeconds
        << "\nrate_limit_per_minute = " << rateLimitPerMinute
        << "\npassword_operations = " << passwordCost.operations
        << "\npassword_memory_kb = " << passwordCost.memoryBytes / 1024 << "\n";
    return out.str();
}

}  // namespace torva::server

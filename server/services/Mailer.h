// Sends the server's letters: through an SMTP server (TLS required) when one is set, otherwise as
// one file per letter in the outbox folder, for a local user or a test to read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace torva::server {

class ServerLog;
struct ServerConfig;

class Mailer {
public:
    Mailer(const ServerConfig& config, ServerLog& log) : config_(config), log_(log) {}

    // False when the letter could not be handed on, or when the address or subject holds a line
    // break (a header must not be able to start another header).
    bool Send(const std::string& to, const std::string& subject, const std::string& text) const;

    // The whole message, headers then body, with CRLF line ends; none when a header value holds a
    // CR, LF or NUL, or an address holds '<' or '>'. `now` is seconds since 1970 for the Date.
    static std::optional<std::string> Message(const std::string& from, const std::string& to,
                                              const std::string& subject, const std::string& text,
                                              long long now);
    // A header text as it may appear in a header: plain ASCII as it is, anything else as RFC 2047
    // "=?UTF-8?B?...?=" words, each short enough for a header line, folded between words.
    static std::string HeaderText(std::string_view text);

private:
    bool SendBySmtp(const std::string& to, const std::string& message) const;
    bool WriteToOutbox(const std::string& message) const;
    // Makes the folder with its parents, owner-only (an existing one is tightened).
    bool MakePrivateFolder(const std::filesystem::path& folder, std::error_code& error) const;

    const ServerConfig& config_;
    ServerLog& log_;
};

}  // namespace torva::server

// Reading and writing the server's configuration file.
#include "server/services/ServerConfig.h"

#include <fstream>
#include <sstream>

#include "server/services/SettingsTable.h"

namespace torva::server {

namespace {

// Strips blanks from both ends and keeps those inside; text of blanks alone gives an empty string.
// The '\r' is in the set because getline leaves it on lines that end in CRLF.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

// An absolute setting is used as it stands. A relative one is joined, so "server.crt" with folder
// /srv/torva gives /srv/torva/server.crt.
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

// Starts from the defaults in ServerConfig and lets each line overwrite one setting, so a key left
// out keeps its default and a repeated key takes its last value. The first bad line ends the load
// and no partly read settings are returned.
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
        // The comment is cut before trimming, so a value cannot contain '#'.
        const std::string text = Trim(line.substr(0, line.find('#')));
        if (text.empty()) continue;
        // Only the first '=' splits the line; later ones belong to the value.
        const size_t equals = text.find('=');
        const std::string name = equals == std::string::npos ? text : Trim(text.substr(0, equals));
        const SettingRow* row = SettingsTable::Find(name);
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        if (equals == std::string::npos) {
            error = where + "a setting reads \"key = value\"";
            return std::nullopt;
        }
        if (!row) {
            error = where + "no setting is called \"" + name + "\"";
            return std::nullopt;
        }
        if (!row->read(config, Trim(text.substr(equals + 1)))) {
            error = where + "\"" + name + "\" must be " + row->allowed;
            return std::nullopt;
        }
    }
    return config;
}

// Load can read this text back, provided each description stays on one line: a second line would
// lack the '#' and be taken for a setting.
std::string ServerConfig::Text() const {
    std::ostringstream out;
    out << "# torva-server settings. This file holds the access code: keep it private.\n";
    for (const SettingRow& row : SettingsTable::Rows())
        out << "\n# " << row.description << "\n" << row.key << " = " << row.write(*this) << "\n";
    return out.str();
}

std::string ServerConfig::Describe() {
    const ServerConfig defaults;
    std::ostringstream out;
    for (const SettingRow& row : SettingsTable::Rows()) {
        // The access code has no default to show.
        const std::string value = row.key == "access_code" ? "(made by init)" : row.write(defaults);
        out << "  " << row.key << " = " << (value.empty() ? "(empty)" : value) << "\n      "
            << row.description << "; " << row.allowed << "\n";
    }
    return out.str();
}

}  // namespace torva::server

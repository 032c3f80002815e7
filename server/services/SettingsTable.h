// The server's settings as one table: for every key of the settings file, how its value is read
// and checked, what values it allows and what it is for. Loading, writing a new settings file and
// the help text all come from this table, so a key cannot be known to one and missing in another.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torva::server {

struct ServerConfig;

struct SettingRow {
    std::string key;
    std::string allowed;      // the allowed values, as the refusal and the help text say them
    std::string description;  // one line: what the setting is for
    // Reads the text into the settings; false when it does not read or is out of range.
    std::function<bool(ServerConfig&, const std::string&)> read;
    // The value as the settings file writes it.
    std::function<std::string(const ServerConfig&)> write;
};

class SettingsTable {
public:
    // Every setting, in the order a settings file lists them.
    static const std::vector<SettingRow>& Rows();
    // The row of `key`; none when no setting has that key.
    static const SettingRow* Find(const std::string& key);
};

}  // namespace torva::server

// The online settings file: the game server's address, the game's names on it, the shared access
// code and the addresses of the information pages.
//
// Format: UTF-8 text, one "key = value" per line (spaces around '=' and at the ends trimmed);
// lines starting with '#' and empty lines are ignored; the keys are the field names below, unknown
// keys are ignored. A relative ca_file is relative to the settings file's folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torva {

struct OnlineSettings {
    std::string host;  // "https://name[:port]", no trailing "/"
    std::string gamename = "???";
    std::string scorename = "???";
    std::string secret_code;  // never logged, never shown
    std::string ca_file;      // empty: the system's certificate store
    std::string eula_ru, eula_en, privacy_ru, privacy_en, site, detail;  // information pages

    // An https host and a non-empty secret_code.
    bool Usable() const;
    // Why it is not usable, in English for the log; empty when usable.
    std::string Problem() const;
};

std::optional<OnlineSettings> ReadOnlineSettings(const std::filesystem::path& path,
                                                 std::string& error);
// The same from the file's text; `folder` is where a relative ca_file lies.
std::optional<OnlineSettings> ParseOnlineSettings(std::string_view text,
                                                  const std::filesystem::path& folder,
                                                  std::string& error);

}  // namespace torva

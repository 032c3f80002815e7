// Reading the online settings file.
#include "online/OnlineSettings.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace torva {

namespace {

// Turns the settings text into an OnlineSettings value, line by line. Reading a file hands its
// bytes to the parser, which trims and splits each line, stores known keys and then tidies the
// host and ca_file. The first malformed line ends the parse with no settings and a reason. Success
// means only that the format was right: whether the host and code will do is a separate question
// for Usable.
constexpr std::string_view kSpaces = " \t\r\n";
constexpr std::string_view kHttps = "https://";

// Returns a view into the same characters, so it lives no longer than the text given. A text of
// spaces alone gives an empty view. Carriage returns count as spaces, so files with Windows line
// ends read the same.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kSpaces);
    return text.substr(first, last - first + 1);
}

// The field a key names; null for a key the settings do not know.
std::string* FieldOf(OnlineSettings& settings, std::string_view key) {
    // The pointers lead into the caller's `settings`, so writing through the returned one changes
    // that object.
    const std::pair<std::string_view, std::string*> fields[] = {
        {"host", &settings.host},
        {"gamename", &settings.gamename},
        {"scorename", &settings.scorename},
        {"secret_code", &settings.secret_code},
        {"ca_file", &settings.ca_file},
        {"eula_ru", &settings.eula_ru},
        {"eula_en", &settings.eula_en},
        {"privacy_ru", &settings.privacy_ru},
        {"privacy_en", &settings.privacy_en},
        {"site", &settings.site},
        {"detail", &settings.detail},
    };
    for (const auto& [name, field] : fields) {
        if (name == key) return field;
    }
    return nullptr;
}

// Reads one "key = value" line into the settings; false, with the reason, when it is not one.
bool ReadLine(std::string_view line, OnlineSettings& settings, std::string& why) {
    // Only the first '=' splits the line: "detail = a=b" gives the key "detail" and the value
    // "a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        why = "a line without \"key = value\"";
        return false;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) {
        why = "a line without a key";
        return false;
    }
    // An unknown key still counts as a good line. A repeated key overwrites the earlier value, and
    // "gamename =" replaces the default with an empty text.
    if (std::string* field = FieldOf(settings, key)) *field = Trim(line.substr(equals + 1));
    return true;
}

}  // namespace

bool OnlineSettings::Usable() const {
    return Problem().empty();
}

std::string OnlineSettings::Problem() const {
    if (host.size() <= kHttps.size() || host.compare(0, kHttps.size(), kHttps) != 0)
        return "the host must be an https:// address";
    if (secret_code.empty()) return "the secret_code is missing";
    return {};
}

std::optional<OnlineSettings> ParseOnlineSettings(std::string_view text,
                                                  const std::filesystem::path& folder,
                                                  std::string& error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
    OnlineSettings settings;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // Drops the line with its newline; a last line without one takes the whole rest, which
        // ends the loop. `line` stays valid, as only the view moves.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        // Only a '#' at the start of the trimmed line makes a comment; one after a value belongs
        // to the value.
        if (line.empty() || line.front() == '#') continue;
        std::string why;
        if (!ReadLine(line, settings, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
    }
    // The address is written without a closing "/": every path begins with one.
    while (!settings.host.empty() && settings.host.back() == '/') settings.host.pop_back();
    // An empty ca_file must stay empty, as joining it would turn it into the folder's path. With
    // the folder "conf", "x/../ca.pem" becomes "conf/ca.pem".
    if (!settings.ca_file.empty() && std::filesystem::path(settings.ca_file).is_relative())
        settings.ca_file = (folder / settings.ca_file).lexically_normal().string();
    return settings;
}

std::optional<OnlineSettings> ReadOnlineSettings(const std::filesystem::path& path,
                                                 std::string& error) {
    std::error_code failure;
    std::ifstream in;
    // On some systems a directory can be opened like a file, so it is kept out first. The
    // error_code form does not throw; a missing path simply fails to open.
    if (!std::filesystem::is_directory(path, failure)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::string why;
    auto settings = ParseOnlineSettings(text, path.parent_path(), why);
    if (!settings) error = path.string() + ": " + why;
    return settings;
}

}  // namespace torva

// Creates a server folder.
#include "server/program/ServerFolder.h"

#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/http/Certificate.h"
#include "server/services/Secrets.h"
#include "server/services/ServerConfig.h"
#include "server/storage/Database.h"

namespace torva::server {

namespace {

// Written owner-only from the first byte on: the settings hold the access code.
bool WritePrivateFile(const std::filesystem::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The host as the client settings want it: no "/" at its end.
std::string ClientHost(const ServerConfig& config) {
    std::string host = config.PublicUrl();
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

// The game's online settings, one "key = value" a line.
std::string ClientText(const ServerConfig& config) {
    return "# The game's online settings for this server: torva --online " +
           (config.folder / ServerFolder::kClientFile).string() +
           "\n# It holds the server's access code: keep it to yourself.\n"
           "host = " +
           ClientHost(config) + "\ngamename = " + ServerFolder::kGameName +
           "\nscorename = " + ServerFolder::kScoreName + "\nsecret_code = " + config.accessCode +
           "\nca_file = " + config.Path(config.certFile).string() +
           "\n# The addresses of the licence, privacy, site and information pages, if any:\n"
           "# eula_ru = \n# eula_en = \n# privacy_ru = \n# privacy_en = \n# site = \n"
           "# detail = \n";
}

bool PrepareFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code failure;
    if (std::filesystem::exists(folder, failure) && !std::filesystem::is_empty(folder, failure)) {
        error = folder.string() + " exists and is not empty";
        return false;
    }
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        error = "cannot create " + folder.string() + ": " + failure.message();
        return false;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, failure);
    return true;
}

}  // namespace

bool ServerFolder::Init(const std::filesystem::path& folder, const ServerFolderOptions& options,
                        std::string& report, std::string& error) {
    if (!Secrets::Init()) {
        error = "no secure random source";
        return false;
    }
    if (!PrepareFolder(folder, error)) return false;
    ServerConfig config;
    config.folder = std::filesystem::absolute(folder);
    config.address = options.address;
    config.port = options.port;
    config.publicUrl = options.publicUrl;
    config.accessCode = Secrets::NewAccessCode(37);

    std::vector<std::string> names = {"localhost", "127.0.0.1", "::1"};
    if (options.address != "0.0.0.0" && options.address != "::" && options.address != "127.0.0.1") {
        names.push_back(options.address);
    }
    if (!MakeSelfSignedCertificate(config.Path(config.certFile).string(),
                                   config.Path(config.keyFile).string(), names, 3650, error)) {
        return false;
    }
    std::error_code failure;
    std::filesystem::create_directories(config.Path(config.outbox), failure);
    if (failure) {
        error = "cannot create the outbox: " + failure.message();
        return false;
    }
    if (!OpenDatabase(config.Path(config.database).string(), error)) return false;
    if (!WritePrivateFile(config.folder / kSettingsFile, config.Text())) {
        error = "cannot write " + (config.folder / kSettingsFile).string();
        return false;
    }
    if (!WritePrivateFile(config.folder / kClientFile, ClientText(config))) {
        error = "cannot write " + (config.folder / kClientFile).string();
        return false;
    }
    report = "Server folder ready: " + config.folder.string() +
             "\n\nSet the game's online client to:\n" + "  host         = " + ClientHost(config) +
             "\n" + "  secret_code  = " + config.accessCode + "\n" +
             "  ca_file      = " + config.Path(config.certFile).string() +
             "\n\nThe game reads them from " + (config.folder / kClientFile).string() +
             " (torva --online FILE).\nStart the server with: torva-server run " +
             config.folder.string() + "\n";
    return true;
}

}  // namespace torva::server

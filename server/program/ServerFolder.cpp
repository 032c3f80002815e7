// Creates a server folder.
#include "server/program/ServerFolder.h"

#include <fstream>
#include <iterator>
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

namespace fs = std::filesystem;

// Written owner-only from the first byte on: the settings hold the access code.
bool WritePrivateFile(const fs::path& path, const std::string& text) {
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

bool CopyPrivateFile(const fs::path& from, const fs::path& to, std::string& error) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return error = "cannot read " + from.string(), false;
    if (!WritePrivateFile(to, bytes)) return error = "cannot write " + to.string(), false;
    return true;
}

bool IsPostgres(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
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
           ClientHost(config) + "\ngamename = " + config.gameName +
           "\nscorename = " + config.scoreName + "\nsecret_code = " + config.accessCode +
           "\nca_file = " + config.Path(config.certFile).string() +
           "\n# The addresses of the licence, privacy, site and information pages, if any:\n"
           "# eula_ru = \n# eula_en = \n# privacy_ru = \n# privacy_en = \n# site = \n"
           "# detail = \n";
}

std::string Report(const ServerConfig& config) {
    return "Server folder ready: " + config.folder.string() +
           "\n\nSet the game's online client to:\n" + "  host         = " + ClientHost(config) +
           "\n" + "  gamename     = " + config.gameName + "\n" +
           "  scorename    = " + config.scoreName + "\n" + "  secret_code  = " + config.accessCode +
           "\n" + "  ca_file      = " + config.Path(config.certFile).string() +
           "\n\nThe game reads them from " + (config.folder / ServerFolder::kClientFile).string() +
           " (torva --online FILE).\nStart the server with: torva-server run " +
           config.folder.string() + "\n";
}

bool PrepareFolder(const fs::path& folder, std::string& error) {
    std::error_code failure;
    if (fs::exists(folder, failure) && !fs::is_empty(folder, failure)) {
        error = folder.string() + " exists and is not empty";
        return false;
    }
    fs::create_directories(folder, failure);
    if (!failure) fs::permissions(folder, fs::perms::owner_all, failure);
    if (failure) {
        error = "cannot create " + folder.string() + ": " + failure.message();
        return false;
    }
    return true;
}

// A fresh access code and self-signed certificate.
bool MakeSecrets(ServerConfig& config, const std::string& address, std::string& error) {
    config.accessCode = Secrets::NewAccessCode(37);
    std::vector<std::string> names = {"localhost", "127.0.0.1", "::1"};
    if (address != "0.0.0.0" && address != "::" && address != "127.0.0.1") names.push_back(address);
    return MakeSelfSignedCertificate(config.Path(config.certFile).string(),
                                     config.Path(config.keyFile).string(), names, 3650, error);
}

// A file the other folder keeps itself is copied in, owner-only; one it names by an absolute path
// (a certificate renewed in its own place) is named alike, so a renewal reaches both.
bool CopyIntoFolder(const ServerConfig& source, const std::string& setting, const fs::path& folder,
                    std::string& copied, std::string& error) {
    if (fs::path(setting).is_absolute()) return copied = setting, true;
    copied = fs::path(setting).filename().string();
    if (copied.empty()) return error = "no file named by " + setting, false;
    return CopyPrivateFile(source.Path(setting), folder / copied, error);
}

// The settings of the other folder, with the database the new one is to share: one several
// processes can serve. Read before anything is made, so a refusal leaves nothing behind.
std::optional<ServerConfig> LoadLike(const fs::path& other, const ServerFolderOptions& options,
                                     std::string& error) {
    auto source = ServerConfig::Load(other / ServerFolder::kSettingsFile, error);
    if (!source) return std::nullopt;
    const std::string database = options.database.empty() ? source->database : options.database;
    if (!IsPostgres(database)) {
        error = "the database " + database + " of " + other.string() +
                " is an SQLite file, which one process alone may serve: give --db "
                "postgresql://... (the database both processes are to share)";
        return std::nullopt;
    }
    if (!options.port && source->port == 65535) {
        error = other.string() + " takes the last port: give --port";
        return std::nullopt;
    }
    return source;
}

// The other folder's settings with its access code, certificate and key copied in.
bool CopyLike(const ServerConfig& source, const ServerFolderOptions& options, ServerConfig& config,
              std::string& error) {
    const fs::path folder = config.folder;
    config = source;
    config.folder = folder;
    if (!options.database.empty()) config.database = options.database;
    config.port = options.port ? *options.port : source.port == 0 ? 0 : source.port + 1;
    if (!options.address.empty()) config.address = options.address;
    if (!options.publicUrl.empty()) config.publicUrl = options.publicUrl;
    return CopyIntoFolder(source, source.certFile, folder, config.certFile, error) &&
           CopyIntoFolder(source, source.keyFile, folder, config.keyFile, error);
}

bool FreshSettings(const ServerFolderOptions& options, ServerConfig& config, std::string& error) {
    if (!options.address.empty()) config.address = options.address;
    config.port = options.port.value_or(ServerFolder::kDefaultPort);
    config.publicUrl = options.publicUrl;
    if (!options.database.empty()) config.database = options.database;
    return MakeSecrets(config, config.address, error);
}

bool MakeOutbox(const ServerConfig& config, std::string& error) {
    std::error_code failure;
    const fs::path outbox = config.Path(config.outbox);
    fs::create_directories(outbox, failure);
    // Letters carry account links: owner-only, whatever the umask.
    if (!failure) fs::permissions(outbox, fs::perms::owner_all, failure);
    if (failure) return error = "cannot create the outbox: " + failure.message(), false;
    return true;
}

// The SQLite file is made (and its schema) now; a shared PostgreSQL database is checked when a
// server starts on it, so a folder can be made before the database is up.
bool MakeDatabase(const ServerConfig& config, std::string& error) {
    if (IsPostgres(config.database)) return true;
    return OpenDatabase(config.Path(config.database).string(), error) != nullptr;
}

}  // namespace

bool ServerFolder::Init(const fs::path& folder, const ServerFolderOptions& options,
                        std::string& report, std::string& error) {
    if (!Secrets::Init()) {
        error = "no secure random source";
        return false;
    }
    std::optional<ServerConfig> like;
    if (!options.like.empty() && !(like = LoadLike(options.like, options, error))) return false;
    if (!PrepareFolder(folder, error)) return false;
    ServerConfig config;
    config.folder = fs::absolute(folder);
    const bool made =
        like ? CopyLike(*like, options, config, error) : FreshSettings(options, config, error);
    if (!made || !MakeOutbox(config, error) || !MakeDatabase(config, error)) return false;
    if (!WritePrivateFile(config.folder / kSettingsFile, config.Text())) {
        error = "cannot write " + (config.folder / kSettingsFile).string();
        return false;
    }
    if (!WritePrivateFile(config.folder / kClientFile, ClientText(config))) {
        error = "cannot write " + (config.folder / kClientFile).string();
        return false;
    }
    report = Report(config);
    return true;
}

}  // namespace torva::server

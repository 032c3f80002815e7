// Parses the command line and runs a command. `run` serves until SIGTERM or SIGINT and then lets
// the requests in flight finish.
#include "server/program/ServerCommand.h"

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include <signal.h>

#include "engine/Json.h"
#include "server/program/DescriptorLimit.h"
#include "server/program/ServerApp.h"
#include "server/program/ServerFolder.h"
#include "server/services/ComplaintList.h"
#include "server/services/ServerConfig.h"
#include "server/services/ServerLog.h"
#include "server/storage/Database.h"
#include "server/storage/GameLog.h"

namespace torva::server {

namespace {

// Turns the program's words into one command and its exit code. Run answers help and settings
// itself; the other commands go through Parse, which sorts the words into this struct, and then to
// one function each. Those that work on an existing folder load its settings with LoadFolder,
// where --db may replace the database, and then open that database or build a ServerApp. The exit
// code is 0 for success, 2 for a bad command line or settings that do not load, and 1 when the
// work itself fails. Errors go to the error stream, results to the output stream.
struct Arguments {
    std::string command;
    std::string folder;
    std::vector<std::string> rest;               // the words after the folder
    std::map<std::string, std::string> options;  // "--db" → value; flags map to ""
};

// One table for all commands: Parse needs to know which options take a value before it can tell an
// option's value from the next plain word.
const std::map<std::string, bool>& KnownOptions() {  // name → takes a value
    static const std::map<std::string, bool> options = {
        {"--db", true},          {"--address", true}, {"--port", true},
        {"--public-url", true},  {"--threads", true}, {"--handler-threads", true},
        {"--plain-http", false}, {"--like", true}};
    return options;
}

// Options may stand anywhere, even before the command; the plain words fill command, folder and
// rest in that order. For "run --port 9000 games", the command is run, the folder games, and
// options maps --port to 9000. Whether the command exists and has what it needs is left to Run.
std::optional<Arguments> Parse(const std::vector<std::string>& list, std::string& error) {
    Arguments parsed;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& word = list[i];
        // Matches only at the start of the word. A single dash does not count, so "-x" is taken as
        // a plain word.
        if (word.rfind("--", 0) == 0) {
            const auto known = KnownOptions().find(word);
            if (known == KnownOptions().end())
                return error = "unknown option " + word, std::nullopt;
            // Tested before the value is read, as the step to the next word would otherwise run
            // past the end of the list.
            if (known->second && i + 1 >= list.size())
                return error = word + " needs a value", std::nullopt;
            // The increment consumes the value, so the loop does not see it again as a plain word.
            // The value is taken whatever it looks like, even when it begins with two dashes. An
            // option given twice keeps its last value.
            parsed.options[word] = known->second ? list[++i] : "";
        } else if (parsed.command.empty()) {
            parsed.command = word;
        } else if (parsed.folder.empty()) {
            parsed.folder = word;
        } else {
            parsed.rest.push_back(word);
        }
    }
    return parsed;
}

// The whole text must be a number that fits: "65536" is out of range, while "80x", "-1" and an
// empty text fail too. For "80x" the port has already been set to 80 when false is returned, so a
// caller must not use it after a failure.
bool ReadPort(const std::string& text, unsigned short& port) {
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
    return failure == std::errc() && end == text.data() + text.size();
}

// Both bounds are allowed. The number is read into a local first, so `out` keeps its old value on
// failure. Text that is empty, overflows an int or has anything before or after the digits is
// refused, a leading plus sign or space included.
bool ReadCount(const std::string& text, int lowest, int highest, int& out) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest)
        return false;
    out = value;
    return true;
}

// None when the settings do not load, with the error already written, so callers only return their
// exit code. The --db option is applied here and not with the options of `run`, because every
// command that loads a folder accepts it.
std::optional<ServerConfig> LoadFolder(const Arguments& args, std::ostream& err) {
    std::string error;
    auto config =
        ServerConfig::Load(std::filesystem::path(args.folder) / ServerFolder::kSettingsFile, error);
    if (!config) {
        err << "torva-server: " << error << "\n";
        return std::nullopt;
    }
    // Made absolute from the current directory, so the folder no longer depends on where the
    // process stands later.
    config->folder = std::filesystem::absolute(args.folder);
    if (const auto db = args.options.find("--db"); db != args.options.end())
        config->database = db->second;
    return config;
}

// Options of `run` that override the settings file.
bool ApplyRunOptions(const Arguments& args, ServerConfig& config, std::ostream& err) {
    if (const auto address = args.options.find("--address"); address != args.options.end()) {
        config.address = address->second;
    }
    // A failed read may have changed config.port already; that does no harm, as the caller gives
    // up on false.
    if (const auto port = args.options.find("--port");
        port != args.options.end() && !ReadPort(port->second, config.port)) {
        err << "torva-server: --port needs a number from 0 to 65535\n";
        return false;
    }
    // Pointers to members let one loop read and check both counts, each into its own field.
    const std::pair<const char*, int ServerConfig::*> counts[] = {
        {"--threads", &ServerConfig::threads},
        {"--handler-threads", &ServerConfig::handlerThreads}};
    for (const auto& [name, member] : counts) {
        const auto given = args.options.find(name);
        if (given == args.options.end()) continue;
        // A server needs at least one I/O thread, but 0 handler threads is a valid choice: the
        // handlers then run on the I/O threads. A negative count, which in the settings asks for a
        // derived one, cannot be given here.
        const int lowest = member == &ServerConfig::threads ? 1 : 0;
        if (!ReadCount(given->second, lowest, 256, config.*member)) {
            err << "torva-server: " << name << " needs a number from " << lowest << " to 256\n";
            return false;
        }
    }
    if (args.options.count("--plain-http") != 0) config.tls = false;
    return true;
}

// Copies only the options that were given, so the others keep the defaults of ServerFolderOptions.
// A bad port returns 2 before the folder is touched; a failure while making the folder returns 1.
// The report is printed only on success.
int Init(const Arguments& args, std::ostream& out, std::ostream& err) {
    ServerFolderOptions options;
    // Null means the option was not given, which differs from one given with an empty value. The
    // pointer leads into args.options, which does not change here.
    const auto given = [&args](const char* name) -> const std::string* {
        const auto found = args.options.find(name);
        return found == args.options.end() ? nullptr : &found->second;
    };
    if (const std::string* address = given("--address")) options.address = *address;
    if (const std::string* port = given("--port")) {
        unsigned short value = 0;
        if (!ReadPort(*port, value)) {
            err << "torva-server: --port needs a number from 0 to 65535\n";
            return 2;
        }
        options.port = value;
    }
    if (const std::string* url = given("--public-url")) options.publicUrl = *url;
    if (const std::string* db = given("--db")) options.database = *db;
    if (const std::string* like = given("--like")) options.like = *like;
    std::string report;
    std::string error;
    if (!ServerFolder::Init(args.folder, options, report, error)) {
        err << "torva-server: " << error << "\n";
        return 1;
    }
    out << report;
    return 0;
}

// Settings are loaded and overridden first, then the signals are set up, then the log and the app
// are made. The log is declared before the app because the app holds a reference to it and must be
// destroyed first.
int Serve(const Arguments& args, std::ostream& err) {
    auto config = LoadFolder(args, err);
    if (!config || !ApplyRunOptions(args, *config, err)) return 2;
    // The signals wait for this thread alone: the transport's threads must never take them.
    sigset_t stopSignals;
    // A new thread inherits the signal mask of the thread that makes it, so the blocking must come
    // before anything here can start one. A signal that arrives while the app is starting stays
    // pending, and sigwait then takes it at once.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the other side has closed raises SIGPIPE, which would end the whole
    // process by default. Ignored, it becomes an ordinary write error on that one connection.
    signal(SIGPIPE, SIG_IGN);

    ServerLog log(true);
    // Every connection holds a descriptor: the soft limit (often 1,024) is far below what a busy
    // server needs, and the hard limit is the process's to take.
    log.Write(DescriptorLimit::RaiseSoftToHard());
    // Made after the limit is raised, because Start derives the connection cap from the soft limit
    // in force at that moment.
    ServerApp app(*config, log);
    std::string error;
    if (!app.Start(error)) {
        err << "torva-server: " << error << "\n";
        return 1;
    }
    int received = 0;
    // The main thread sleeps here for as long as the server runs. Both signals stay blocked
    // afterwards, so a second SIGTERM or SIGINT during the shutdown does not cut it short.
    sigwait(&stopSignals, &received);
    log.Write(std::string("stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT") +
              ": finishing the requests in flight");
    app.Stop();
    app.Wait();
    log.Write("stopped");
    return 0;
}

// The folder's database as its settings (or --db) name it; none, with the error written, when it
// does not open.
std::unique_ptr<Database> OpenFolderDatabase(const ServerConfig& config, std::ostream& err) {
    // The same rule as in ServerApp::Start, so that a command reads the database the server would
    // serve. The two must change together.
    const std::string target = config.database.find("://") != std::string::npos
                                   ? config.database
                                   : config.Path(config.database).string();
    std::string error;
    auto db = OpenDatabase(target, error);
    if (!db) err << "torva-server: " << error << "\n";
    return db;
}

// Returns 2 when the settings do not load and 1 when the database does not open; in both cases the
// helper has written the error.
int Complaints(const Arguments& args, std::ostream& out, std::ostream& err) {
    auto config = LoadFolder(args, err);
    if (!config) return 2;
    const auto db = OpenFolderDatabase(*config, err);
    if (!db) return 1;
    out << ComplaintList::ComplaintsText(*db);
    return 0;
}

// None for 0, negative numbers, numbers too large for a long long and text with anything but the
// number in it, such as "12a".
std::optional<long long> ReadGameId(const std::string& text) {
    long long id = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (failure != std::errc() || end != text.data() + text.size() || id < 1) return std::nullopt;
    return id;
}

// Whether the games table holds the game; none when the database fails.
std::optional<bool> GameExists(Database& db, long long id) {
    // The id is passed as a parameter, not built into the SQL text. The constant 1 is enough, as
    // only the presence of a row matters.
    const SqlResult found = db.Exec("SELECT 1 FROM games WHERE id = $1", {id});
    if (!found.ok) return std::nullopt;
    return !found.Empty();
}

// Every logged step of one game as a JSON line, in step order. A game with no logged step is an
// error too: an empty output must not pass for a record.
int WriteGameLog(const Arguments& args, std::ostream& out, std::ostream& err) {
    // Run sends this command here before its own check for extra words, so both a missing id and a
    // surplus word are caught here.
    if (args.rest.size() != 1) {
        err << "torva-server: game-log needs a folder and a game id. Try torva-server --help\n";
        return 2;
    }
    // Read before the settings and the database, so a mistyped id is reported without opening
    // either.
    const std::optional<long long> id = ReadGameId(args.rest[0]);
    if (!id) {
        err << "torva-server: the game id must be a whole number from 1, not " << args.rest[0]
            << "\n";
        return 2;
    }
    auto config = LoadFolder(args, err);
    if (!config) return 2;
    const auto db = OpenFolderDatabase(*config, err);
    if (!db) return 1;
    std::string error;
    // No value means the read failed, with the reason in `error`; an empty list means the read
    // worked and found no step.
    const auto steps = GameLog::Steps(*db, *id, &error);
    if (!steps) {
        err << "torva-server: " << error << "\n";
        return 1;
    }
    if (steps->empty()) {
        // Asked only now, to tell three cases apart: the query failed, the game exists but has no
        // step in the log, or there is no such game. All three return 1.
        const std::optional<bool> exists = GameExists(*db, *id);
        err << "torva-server: "
            << (!exists   ? "the games do not read"
                : *exists ? "game " + args.rest[0] + " has no steps in the game log (kept " +
                                std::to_string(config->gameLogDays) + " days)"
                          : "no game " + args.rest[0])
            << "\n";
        return 1;
    }
    for (const GameState& state : *steps) out << json::Write(state) << "\n";
    // Output may still sit in the buffer, where a full disk or a closed pipe would go unnoticed.
    // Flushing first lets the test below see such a failure and return 1.
    out.flush();
    return out ? 0 : 1;
}

}  // namespace

// Put together at each call, because two parts come from code: the descriptor reserve and the list
// of settings, which `settings` prints as well. Reserve(0) leaves out the share per I/O thread,
// which the text names separately, and gives 128 + 64 = 192. A changed constant thus shows up in
// the text by itself.
std::string ServerCommand::HelpText() {
    return "torva-server: the game server of Torva's online play.\n"
           "\n"
           "Usage:\n"
           "  torva-server init DIR [--address A] [--port P] [--public-url URL] [--db URL]\n"
           "      Makes a ready server folder DIR: the settings file torva-server.conf (with a "
           "new\n"
           "      random 37-character access code), a self-signed certificate and key, the SQLite\n"
           "      database and the outbox folder for letters. Prints the client settings to use\n"
           "      (host, game name, score name, access code, CA file) and writes them to\n"
           "      DIR/client.conf.\n"
           "      --address   the address to listen on (default 127.0.0.1; 0.0.0.0 for all)\n"
           "      --port      the port (default 8443)\n"
           "      --public-url the address clients and letter links use (default from the above)\n"
           "      --db        the database setting: a postgresql://user@host:port/name address\n"
           "                  (default the folder's own SQLite file)\n"
           "  torva-server init DIR --like OTHERDIR [--address A] [--port P] [--public-url URL]\n"
           "                    [--db URL]\n"
           "      Makes DIR for another server process on the same PostgreSQL database as\n"
           "      OTHERDIR: its settings with the same access code, a copy of its certificate and\n"
           "      key (owner-only) and its database (or --db), which must be a postgresql://\n"
           "      address. The port is OTHERDIR's plus one unless --port is given.\n"
           "  torva-server run DIR [--db URL] [--address A] [--port P] [--threads N]\n"
           "                   [--handler-threads N] [--plain-http]\n"
           "      Serves the folder until SIGTERM or SIGINT; then finishes the requests in "
           "flight.\n"
           "      --db        a postgresql://user@host:port/name address to share one database\n"
           "                  between several server processes, or another SQLite file\n"
           "      --address, --port override the settings; --threads the number of I/O threads\n"
           "      --handler-threads the threads that run requests apart from the I/O threads (0:\n"
           "                  none; by default none on SQLite and 8 per I/O thread on PostgreSQL)\n"
           "      --plain-http serve plain HTTP, allowed only on a loopback address (for a TLS\n"
           "                  proxy in front)\n"
           "  torva-server complaints DIR [--db URL]\n"
           "      Lists the players' complaints, newest first.\n"
           "  torva-server game-log DIR GAME_ID [--db URL]\n"
           "      Writes the game's logged steps to standard output, one line of JSON (the full\n"
           "      state) per step in step order. Steps are kept game_log_days days (7 by "
           "default).\n"
           "  torva-server settings\n"
           "      Lists the settings of torva-server.conf with their defaults and ranges.\n"
           "  torva-server --help\n"
           "      Shows this text.\n"
           "\n"
           "Connections: at start the server raises its soft limit on open files to the hard\n"
           "limit (the log says both). Every connection holds one. Above max_connections a new\n"
           "connection is closed at once, before its TLS handshake, and the longest-open\n"
           "connection is asked to close when idle, so that a retry finds room; one log line a\n"
           "second at most counts them. max_connections = 0 derives the cap from the soft limit,\n"
           "less " +
           std::to_string(DescriptorLimit::Reserve(0)) +
           " descriptors and 2 per I/O thread kept for the database (up to 64 pooled\n"
           "SQLite connections, each with the file and its write-ahead log), the log, the\n"
           "certificate, letters and SMTP. Raise the hard limit (ulimit -Hn, LimitNOFILE= in a\n"
           "systemd unit) to serve more.\n"
           "\n"
           "Letters (account confirmation, password reset) go to the SMTP server named by smtp_url "
           "in\n"
           "the settings; without one, each letter is a file in the outbox folder and the log "
           "names it.\n"
           "\n"
           "Settings (torva-server.conf, \"key = value\" lines):\n" +
           ServerConfig::Describe();
}

int ServerCommand::Run(const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& err) {
    // Tested before Parse, which would refuse --help as an unknown option. Only the first word
    // counts as a request for help. With no words at all the same text is printed, but the exit
    // code is 2, since nothing was asked for.
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" ||
        arguments[0] == "help") {
        out << HelpText();
        return arguments.empty() ? 2 : 0;
    }
    // Handled before Parse as well, since this command needs no folder and the check below would
    // demand one.
    if (arguments[0] == "settings") {
        if (arguments.size() > 1) {
            err << "torva-server: settings takes no arguments\n";
            return 2;
        }
        out << ServerConfig::Describe();
        return 0;
    }
    std::string error;
    const auto args = Parse(arguments, error);
    if (!args) {
        err << "torva-server: " << error << "\n"
            << "Try torva-server --help\n";
        return 2;
    }
    // Holds for every command that gets this far, so the functions below can rely on a folder name
    // that is not empty. An unknown command without a folder gets this message too.
    if (args->folder.empty()) {
        err << "torva-server: " << args->command << " needs a folder. Try torva-server --help\n";
        return 2;
    }
    // Must come before the check for extra words: the game id is the one word after the folder
    // that a command accepts.
    if (args->command == "game-log") return WriteGameLog(*args, out, err);
    if (!args->rest.empty()) {
        err << "torva-server: unexpected argument " << args->rest[0] << "\n"
            << "Try torva-server --help\n";
        return 2;
    }
    if (args->command == "init") return Init(*args, out, err);
    if (args->command == "run") return Serve(*args, err);
    if (args->command == "complaints") return Complaints(*args, out, err);
    // Reached only with a folder given, no extra words and a command that matched none of the
    // names above.
    err << "torva-server: unknown command " << args->command << ". Try torva-server --help\n";
    return 2;
}

}  // namespace torva::server

// The handler harness.
#include "tests/server/support/HandlerHarness.h"

#include <cstdio>

#include "core/GameState.h"
#include "engine/Json.h"
#include "server/storage/StateText.h"

namespace torva::server {

namespace {

// Turns form fields into percent-encoded text, puts them in an HttpRequest and hands that straight
// to the router, so the reply comes back from the same call. Post takes the access code from the
// config the router was built with, while the page requests carry just the fields they were given.
// The constructor registers no service, so a test attaches what it needs to the router first.
// AddTestGame stands apart: it writes the game and seat rows by SQL, past the router.
ServerConfig TestConfig() {
    ServerConfig config;
    config.accessCode = "TestAccessCodeOfThirtySevenCharacters";
    return config;
}

std::string PercentEncode(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Unsigned, because a negative char would be widened with its sign and print as eight hex
        // digits, not two.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            // Room for the percent sign, two hex digits and the terminator: a space (0x20) becomes
            // "%20".
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            out += escape;
        }
    }
    return out;
}

}  // namespace

// Members are built in the order the class declares them, so config_ already holds its code when
// router_ reads it.
HandlerHarness::HandlerHarness(Database& db)
    : config_(TestConfig()),
      log_(false, 1000),
      ctx_(db, config_, log_, clock_),
      router_(config_.accessCode) {}

std::string HandlerHarness::Encode(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Even an empty pair adds "=", so body is empty for the first field alone.
        if (!body.empty()) body += '&';
        body += PercentEncode(name) + "=" + PercentEncode(value);
    }
    return body;
}

HttpReply HandlerHarness::Post(const std::string& path, const FormFields& fields) {
    FormFields all = {{"secret_code", config_.accessCode}};
    all.insert(all.end(), fields.begin(), fields.end());
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.query = "timestamp=638000000000000000";
    request.contentType = "application/x-www-form-urlencoded";
    request.body = Encode(all);
    request.peer = "127.0.0.1";
    return router_.Handle(request);
}

HttpReply HandlerHarness::GetPage(const std::string& path, const FormFields& fields) {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.query = Encode(fields);
    request.peer = "127.0.0.1";
    return router_.Handle(request);
}

HttpReply HandlerHarness::PostPage(const std::string& path, const FormFields& fields) {
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.contentType = "application/x-www-form-urlencoded";
    request.body = Encode(fields);
    request.peer = "127.0.0.1";
    return router_.Handle(request);
}

long long AddTestGame(DbSession& db, int variant, int status, const std::string& stateJson,
                      const std::vector<long long>& seated) {
    // 0 both for a game without seats and for one whose first seat is free.
    const long long maker = seated.empty() ? 0 : seated.front();
    // Stored as the game service stores a state; a text that is no state is stored as it is.
    const auto state = json::Read<GameState>(stateJson);
    const auto text = state ? StateText::FromState(*state) : std::nullopt;
    const SqlResult game = db.Exec(
        "INSERT INTO games (gamename, variant, seats, maker, status, step, state, state_at_id, "
        "state_at_seconds, "
        "state_at_message, created, step_time) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, "
        "$11, $12) "
        "RETURNING id",
        {std::string("test"), static_cast<long long>(variant),
         static_cast<long long>(seated.size()), maker, static_cast<long long>(status), 1LL,
         text ? text->text() : stateJson, text ? text->atId() : 0LL, text ? text->atSeconds() : 0LL,
         text ? text->atMessage() : 0LL, 1000LL, 1000LL});
    const long long id = game.Int(0, 0).value_or(0);
    for (std::size_t seat = 0; seat < seated.size(); ++seat) {
        // A free seat is stored as NULL, not 0: {7, 0} gives seat 0 the net index 7 and seat 1
        // NULL.
        const SqlParam who = seated[seat] == 0 ? SqlParam(nullptr) : SqlParam(seated[seat]);
        db.Exec("INSERT INTO seats (game_id, seat, netindex) VALUES ($1, $2, $3)",
                {id, static_cast<long long>(seat), who});
    }
    return id;
}

}  // namespace torva::server

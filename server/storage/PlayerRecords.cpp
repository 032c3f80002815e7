// Builds player records from the players, scores and social tables.
#include "server/storage/PlayerRecords.h"

#include "server/storage/Database.h"
#include "server/storage/PlayerRows.h"
#include "server/storage/ScoreRows.h"

namespace torva::server {

namespace {

// Load starts from the player's row and, only when that exists, adds friends, likers and scores
// through further queries on the same session. Numbers serves the two list queries: it reads the
// first column and leaves out rows that do not read. CleanName is a separate path that needs no
// database: it decodes UTF-8 to code points, cuts, filters and encodes again.
std::vector<int> Numbers(const SqlResult& result) {
    std::vector<int> list;
    for (std::size_t row = 0; row < result.rows.size(); ++row) {
        if (const auto value = result.Int(row, 0)) list.push_back(static_cast<int>(*value));
    }
    return list;
}

// Appends one entry per score row, with the row's variant as its field. A score without an elo
// gets 0, so the reader of the record cannot tell the two apart.
void LoadScores(DbSession& db, long long netindex, Player& player) {
    for (const ScoreRow& score : ScoreRows::OfPlayer(db, netindex)) {
        Data& data = player.datatopscore.datalist.emplace_back();
        data.lang = 0;
        data.field = score.variant;
        data.exp = static_cast<int>(score.exp);
        data.win = static_cast<int>(score.win);
        data.lose = static_cast<int>(score.lose);
        data.elo = static_cast<float>(score.elo.value_or(0));
        data.rating = static_cast<float>(score.rating);
        data.date = score.date;
    }
}

// Appends the UTF-8 form of a code point.
void AppendCodePoint(std::string& out, uint32_t code) {
    // Writes three bytes at most, enough for the codes IsNameCharacter lets through. For example
    // 0x0410 takes the second branch and becomes 0xD0 0x90.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code points of a UTF-8 text; a broken byte counts as one character of its own.
std::vector<uint32_t> CodePoints(std::string_view text) {
    std::vector<uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length. A continuation byte found here (0x80 to 0xBF)
        // counts as length 1 and is replaced by 0xFFFD below.
        const int length = lead < 0x80    ? 1
                           : lead >= 0xF0 ? 4
                           : lead >= 0xE0 ? 3
                           : lead >= 0xC0 ? 2
                                          : 1;
        // A sequence cut off by the end of the text gives one 0xFFFD and ends the loop, so the
        // reads below stay inside the text.
        if (i + static_cast<std::size_t>(length) > text.size()) {
            points.push_back(0xFFFD);
            break;
        }
        // The shifted mask strips the length bits from the lead. For 0xD0 0x90 the length is 2 and
        // the mask 0x1F, leaving 0x10; shifting by 6 and adding 0x10 gives 0x0410.
        uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) {
            code = (code << 6) |
                   (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3Fu);
        }
        points.push_back(length == 1 && lead >= 0x80 ? 0xFFFD : code);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

bool IsNameCharacter(uint32_t code) {
    // The Cyrillic range is one unbroken block, so 0x0401 and 0x0451, which lie outside it, are
    // refused, as are spaces, punctuation and 0xFFFD.
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
           (code >= '0' && code <= '9') || (code >= 0x0410 && code <= 0x044F);  // А ... я
}

}  // namespace

std::optional<Player> PlayerRecords::Load(DbSession& db, long long netindex) {
    const auto row = PlayerRows::Load(db, netindex);
    if (!row) return std::nullopt;
    Player player;
    player.dataplayer.playername = row->name;
    player.dataplayer.playertype = PlayerType::Online;
    player.netdatalogin.netindex = std::to_string(netindex);
    player.netdatalogin.status = PlayerNetStatus::ingame;
    player.netparameters.activation = row->activation;
    player.netparameters.verify = row->verify;
    player.netparameters.turnir = row->turnir;
    player.netparameters.friendslistindex = Friends(db, netindex);
    player.netparameters.likerslistindex = Likers(db, netindex);
    LoadScores(db, netindex, player);
    return player;
}

std::vector<int> PlayerRecords::Friends(DbSession& db, long long netindex) {
    // The self-join keeps only requests that go both ways: 8 is a friend of 3 only when rows 3 to
    // 8 and 8 to 3 both exist.
    return Numbers(
        db.Exec("SELECT a.to_netindex FROM friend_requests a JOIN friend_requests b "
                "ON b.from_netindex = a.to_netindex AND b.to_netindex = a.from_netindex "
                "WHERE a.from_netindex = $1 ORDER BY a.to_netindex",
                {netindex}));
}

std::vector<int> PlayerRecords::Likers(DbSession& db, long long netindex) {
    return Numbers(
        db.Exec("SELECT from_netindex FROM likes WHERE to_netindex = $1 ORDER BY from_netindex",
                {netindex}));
}

bool PlayerRecords::HaveMet(DbSession& db, long long first, long long second) {
    // Without this check a player's seat would join with itself and count as a meeting.
    if (first == second) return false;
    // Any shared game counts, whatever its status and even if a seat was left, but both accounts
    // must be activated. A failed query reads as not met.
    const SqlResult met = db.Exec(
        "SELECT 1 FROM seats a JOIN seats b ON b.game_id = a.game_id "
        "JOIN players pa ON pa.netindex = a.netindex JOIN players pb ON pb.netindex = b.netindex "
        "WHERE a.netindex = $1 AND b.netindex = $2 AND pa.activation = $3 AND pb.activation = $3 "
        "LIMIT 1",
        {first, second, account_activation::kActivated});
    return met.ok && !met.Empty();
}

Player PlayerRecords::FreeSeat() {
    Player player;
    player.dataplayer.playertype = PlayerType::Online;
    player.dataplayer.playername = "...";
    // A real player has decimal digits here, so this text cannot be mistaken for one.
    player.netdatalogin.netindex = "none";
    return player;
}

std::string PlayerRecords::CleanName(std::string_view text) {
    std::vector<uint32_t> points = CodePoints(text);
    // The cut comes before the filter and counts code points, not bytes: if 5 of the first 20 are
    // refused, 15 remain, even when more letters followed. The result can be empty.
    if (points.size() > 20) points.resize(20);
    std::string name;
    for (const uint32_t code : points) {
        if (IsNameCharacter(code)) AppendCodePoint(name, code);
    }
    return name;
}

}  // namespace torva::server

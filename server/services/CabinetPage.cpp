// The account page's handler. The token comes in the link's query (GET) or in the form's hidden
// field (POST); a token that proves nobody gets a short refusal and no detail.
#include "server/services/CabinetPage.h"

#include <utility>

#include "server/services/CabinetView.h"
#include "server/services/Identity.h"
#include "server/services/Router.h"
#include "server/services/ServerContext.h"
#include "server/storage/Database.h"
#include "server/storage/PlayerRecords.h"

namespace torva::server {

namespace {

// Handles one account page for both showing and renaming. Each request first has its token proved,
// since the net index used in every query comes from that proof and not from a separate form
// field. A POST then changes the name, and after it the model is read from the database and handed
// to the view as HTML. The outcome of a rename travels in the model as a note.
const char* const kHtml = "text/html; charset=utf-8";

// Reads the first column of each row and keeps the row order; a NULL name becomes an empty entry,
// so the list still has one entry per row.
std::vector<std::string> Names(const SqlResult& rows) {
    std::vector<std::string> names;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        names.push_back(rows.Text(row, 0).value_or(""));
    return names;
}

HttpReply Page(std::string html, int status) {
    HttpReply reply = TextReply(std::move(html), kHtml, status);
    reply.code = std::to_string(status);
    return reply;
}

}  // namespace

void CabinetPage::Register(Router& router) {
    router.Page(std::string(kLoginDirectory) + "/cabinet.php",
                [this](const Request& request) { return Handle(request); });
}

std::optional<long long> CabinetPage::Prove(const std::string& token) const {
    // Splits at the first underscore, so "12_ab_c" gives the index text "12" and the token "ab_c".
    // Text without an underscore is refused before the identity check.
    const std::size_t split = token.find('_');
    if (split == std::string::npos) return std::nullopt;
    return ctx_.identity.ProveGameToken(std::string_view(token).substr(0, split),
                                        std::string_view(token).substr(split + 1));
}

HttpReply CabinetPage::Handle(const Request& request) const {
    // Only "0" selects Russian; a missing or different value gives English.
    const bool russian = request.form.Text("lang") == "0";
    const std::string token = request.form.Text("token");
    const auto player = Prove(token);
    if (!player) return Page(CabinetView::InvalidLink(russian), 403);
    std::pair<std::string, bool> note;
    // The rename must come before the model is loaded, so that the page already shows the new
    // name. On a GET the note stays empty and is no error.
    if (request.http.method == "POST") note = Rename(*player, request.form.Text("name"), russian);
    auto model = Model(*player, russian, token);
    // The token was proved but the player could not be loaded, so the same page goes out with
    // status 500 instead of 403.
    if (!model) return Page(CabinetView::InvalidLink(russian), 500);
    model->note = note.first;
    model->noteIsError = note.second;
    return Page(CabinetView::Page(*model), 200);
}

std::pair<std::string, bool> CabinetPage::Rename(long long netindex, const std::string& sentName,
                                                 bool russian) const {
    // The cleaned name is what gets stored, and emptiness is tested after cleaning, so input made
    // up only of dropped characters is refused too.
    const std::string name = PlayerRecords::CleanName(sentName);
    if (name.empty()) {
        return {russian ? "Имя не изменено: оно должно содержать буквы или цифры."
                        : "The name was not changed: it needs letters or digits.",
                true};
    }
    const SqlResult changed =
        ctx_.db.Exec("UPDATE players SET name = $1 WHERE netindex = $2", {name, netindex});
    // An update that ran but matched no row counts as a failure as well.
    if (!changed.ok || changed.affected != 1) {
        return {russian ? "Имя не изменено, попробуйте позже."
                        : "The name was not changed; try again later.",
                true};
    }
    return {russian ? "Имя изменено." : "The name was changed.", false};
}

std::optional<CabinetModel> CabinetPage::Model(long long netindex, bool russian,
                                               const std::string& token) const {
    const auto player = PlayerRecords::Load(ctx_.db, netindex);
    if (!player) return std::nullopt;
    CabinetModel model;
    model.russian = russian;
    model.name = player->dataplayer.playername;
    model.scores = player->datatopscore.datalist;
    model.token = token;
    // Friendship is two requests that point at each other: with rows 5 to 7 and 7 to 5, player 5
    // sees 7. A single row 5 to 7 finds no partner in the join and lists nobody.
    model.friends =
        Names(ctx_.db.Exec("SELECT p.name FROM friend_requests a JOIN friend_requests b "
                           "ON b.from_netindex = a.to_netindex AND b.to_netindex = a.from_netindex "
                           "JOIN players p ON p.netindex = a.to_netindex WHERE a.from_netindex = "
                           "$1 ORDER BY p.name, p.netindex",
                           {netindex}));
    // A like counts from one side, so no matching row back is needed. The net index in the sort
    // gives players with equal names a fixed order.
    model.likers = Names(
        ctx_.db.Exec("SELECT p.name FROM likes l JOIN players p ON p.netindex = l.from_netindex "
                     "WHERE l.to_netindex = $1 ORDER BY p.name, p.netindex",
                     {netindex}));
    return model;
}

}  // namespace torva::server

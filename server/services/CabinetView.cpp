// Builds the account page. Every text from the database is escaped where it is written.
#include "server/services/CabinetView.h"

#include <array>
#include <charconv>

#include "core/Enums.h"
#include "core/GameVariant.h"
#include "server/services/HtmlText.h"

namespace torva::server {

namespace {

// Assembles the account page as one string, from top to bottom: head, name, score table, two name
// lists and the rename form. The language is chosen once per page, and the resulting set of texts
// is passed down to the builders, so they hold no wording of their own. The refusal page shares
// the head and foot but takes nothing from a model. The fixed texts go into the markup as they
// are, while names, the token and the note pass through the escaper.
struct Texts {
    const char* lang;
    const char* title;
    const char* scores;
    const char* variant;
    const char* won;
    const char* lost;
    const char* exp;
    const char* elo;
    const char* rating;
    const char* noGames;
    const char* friends;
    const char* likers;
    const char* nobody;
    const char* changeName;
    const char* nameHint;
    const char* save;
    const char* invalid;
};

// Both sets are static, so the returned reference stays valid for the whole life of the page
// builders.
const Texts& TextsFor(bool russian) {
    // The strings are matched to the fields by position alone. A new field needs its text at the
    // same place in both languages; otherwise the later labels shift and the last pointer stays
    // null.
    static const Texts ru = {"ru",
                             "Личный кабинет",
                             "Результаты",
                             "Игра",
                             "Побед",
                             "Поражений",
                             "Опыт",
                             "Эло",
                             "Рейтинг",
                             "ещё не играл",
                             "Друзья",
                             "Вам поставили лайк",
                             "пока никого",
                             "Сменить имя",
                             "До 20 букв и цифр",
                             "Сохранить",
                             "Ссылка недействительна. Откройте личный кабинет из игры ещё раз."};
    static const Texts en = {"en",
                             "Account",
                             "Scores",
                             "Game",
                             "Won",
                             "Lost",
                             "Experience",
                             "Elo",
                             "Rating",
                             "no games yet",
                             "Friends",
                             "Liked you",
                             "nobody yet",
                             "Change name",
                             "Up to 20 letters and digits",
                             "Save",
                             "This link is not valid. Open the account page from the game again."};
    return russian ? ru : en;
}

const char* const kStyle =
    "body{margin:0;background:#f3f1ec;color:#222;font:16px/1.45 system-ui,sans-serif}"
    "main{max-width:560px;margin:24px auto;padding:20px 24px;background:#fff;border-radius:12px;"
    "box-shadow:0 1px 4px rgba(0,0,0,.12)}"
    "h1{margin:0 0 4px;font-size:26px}h2{margin:22px 0 8px;font-size:18px;color:#355}"
    ".sub{color:#777;margin:0}table{border-collapse:collapse;width:100%}"
    "th,td{padding:6px 8px;text-align:right;border-bottom:1px solid #e4e1da}"
    "th:first-child,td:first-child{text-align:left}th{font-weight:600;color:#555}"
    "ul{margin:0;padding-left:20px}.none{color:#888}td.none{text-align:left}"
    ".note{padding:8px 12px;border-radius:8px;background:#e5f3e5}.note.error{background:#f8e1e1}"
    "form{display:flex;gap:8px;flex-wrap:wrap}input[type=text]{flex:1;min-width:160px;padding:6px "
    "8px;"
    "font:inherit;border:1px solid #bbb;border-radius:6px}button{padding:6px 16px;font:inherit;"
    "border:0;border-radius:6px;background:#2f6f9f;color:#fff}";

// Opens the body and main elements, which kFoot closes, so a page needs both around its content.
// The policy starts from nothing allowed: the inline style needs its own exception, and a script,
// image or outside font added later would be blocked until the policy names it. Form targets are
// limited separately, to the page's own origin.
std::string Head(const Texts& texts) {
    return std::string("<!DOCTYPE html>\n<html lang=\"") + texts.lang +
           "\"><head><meta charset=\"utf-8\">" +
           "<meta name=\"referrer\" content=\"no-referrer\">" +
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
           "'unsafe-inline'; "
           "form-action 'self'\">" +
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">" + "<title>" +
           texts.title + "</title><style>" + kStyle + "</style></head>\n<body><main>\n";
}

const char* const kFoot = "</main></body></html>\n";

// A field that matches no known game shows as its plain number instead of failing.
std::string VariantName(int field) {
    const std::optional<GameName> name = GameNameOf(field);
    return name ? std::string(VariantOf(*name).title) : std::to_string(field);
}

// Writes its text unescaped; the callers here pass variant names and formatted numbers. Player
// text would have to be escaped first.
std::string Cell(const std::string& text) {
    return "<td>" + text + "</td>";
}

// A number with a fixed count of decimals, the same whatever the locale.
std::string Fixed(double value, int decimals) {
    std::array<char, 64> text{};
    // The value is rounded to the asked decimals: 1234.56 with one decimal gives "1234.6".
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                       std::chars_format::fixed, decimals);
    // A very large double needs more digits than the 64 characters hold; the cell then shows a
    // question mark and the row is still built.
    if (written.ec != std::errc()) return "?";
    // to_chars writes no terminating zero, so the string is cut at the returned end pointer.
    return std::string(text.data(), written.ptr);
}

// Searches the standings for the variant's field and uses the first match; a second entry with the
// same field would not be shown.
std::string ScoreRow(const Texts& texts, int field, const std::vector<Data>& scores) {
    for (const Data& data : scores) {
        if (data.field != field) continue;
        return "<tr>" + Cell(VariantName(field)) + Cell(std::to_string(data.win)) +
               Cell(std::to_string(data.lose)) + Cell(std::to_string(data.exp)) +
               Cell(Fixed(data.elo, 0)) + Cell(Fixed(data.rating, 1)) + "</tr>\n";
    }
    // The message spans five columns, which with the name cell fills the six of the header. Adding
    // a score column means changing this span too.
    return "<tr>" + Cell(VariantName(field)) + "<td colspan=\"5\" class=\"none\">" + texts.noGames +
           "</td></tr>\n";
}

std::string ScoreTable(const Texts& texts, const std::vector<Data>& scores) {
    std::string html = std::string("<h2>") + texts.scores + "</h2>\n<table><tr><th>" +
                       texts.variant + "</th><th>" + texts.won + "</th><th>" + texts.lost +
                       "</th><th>" + texts.exp + "</th><th>" + texts.elo + "</th><th>" +
                       texts.rating + "</th></tr>\n";
    // The variant list drives the rows, not the standings. The rows therefore keep the order of
    // that list, variants without games still appear, and a standing whose field is not in the
    // list is left out.
    for (const GameVariant& variant : GameVariants())
        html += ScoreRow(texts, ToInt(variant.id), scores);
    return html + "</table>\n";
}

std::string NameList(const Texts& texts, const char* heading,
                     const std::vector<std::string>& names) {
    std::string html = std::string("<h2>") + heading + "</h2>\n";
    // An empty list gets a sentence in place of an empty ul element.
    if (names.empty()) return html + "<p class=\"none\">" + texts.nobody + "</p>\n";
    html += "<ul>";
    for (const std::string& name : names) html += "<li>" + HtmlText::Escape(name) + "</li>";
    return html + "</ul>\n";
}

// Places the note between the heading and the form, and only when there is one. The token and the
// language return as hidden fields because the action URL carries neither; without them the POST
// could not prove its player or would answer in English. The current name is filled in as the
// starting value.
std::string NameForm(const Texts& texts, const CabinetModel& model) {
    std::string html = std::string("<h2>") + texts.changeName + "</h2>\n";
    if (!model.note.empty()) {
        html += std::string("<p class=\"note") + (model.noteIsError ? " error" : "") + "\">" +
                HtmlText::Escape(model.note) + "</p>\n";
    }
    // The form posts to this very page without a query, so the token leaves only in the body.
    return html + "<form method=\"post\" action=\"cabinet.php\">" +
           "<input type=\"hidden\" name=\"token\" value=\"" + HtmlText::Escape(model.token) +
           "\"><input type=\"hidden\" name=\"lang\" value=\"" + (model.russian ? "0" : "1") +
           "\"><input type=\"text\" name=\"name\" maxlength=\"20\" value=\"" +
           HtmlText::Escape(model.name) + "\" placeholder=\"" + texts.nameHint +
           "\" aria-label=\"" + texts.changeName + "\"><button type=\"submit\">" + texts.save +
           "</button></form>\n";
}

}  // namespace

// The note and its error flag are read only by the form, so a result shows next to the field it
// concerns.
std::string CabinetView::Page(const CabinetModel& model) {
    const Texts& texts = TextsFor(model.russian);
    std::string html = Head(texts);
    html +=
        "<h1>" + HtmlText::Escape(model.name) + "</h1>\n<p class=\"sub\">" + texts.title + "</p>\n";
    html += ScoreTable(texts, model.scores);
    html += NameList(texts, texts.friends, model.friends);
    html += NameList(texts, texts.likers, model.likers);
    html += NameForm(texts, model);
    return html + kFoot;
}

// Needs only the language, so it can be built before any player is known.
std::string CabinetView::InvalidLink(bool russian) {
    const Texts& texts = TextsFor(russian);
    return Head(texts) + "<h1>" + texts.title + "</h1>\n<p>" + texts.invalid + "</p>\n" + kFoot;
}

}  // namespace torva::server

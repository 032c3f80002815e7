// The pages a browser or an image request opens: drawn avatars and the account page, on both back
// ends. Bad paths and tokens are refused without detail; everything printed is escaped.
#include <algorithm>

#include <gtest/gtest.h>
#include <png.h>

#include "server/services/AvatarPainter.h"
#include "server/services/AvatarService.h"
#include "server/services/CabinetPage.h"
#include "server/services/HtmlText.h"
#include "tests/server/support/HandlerHarness.h"
#include "tests/server/support/TestDatabases.h"
#include "tests/server/support/TestPlayers.h"

namespace torva::server {
namespace {

// Sends page requests through the router of a test harness and checks status, type and body, with
// no network in between. The fixture registers the avatar and account page handlers on that router
// and adds two players, so that one player's token can be tried against the other's page. Tests
// write to and read from the database directly where the page itself would clean a value or hide
// it. Avatars are decoded with libpng and judged by their pixels. The tests at the end call the
// path parser and the escaping on their own and need no back end.
const std::string kCabinet = "/multiv4/multilogin/cabinet.php";

// Pixels lie row by row from the top, four bytes each, so a 128 by 128 picture takes 65536 bytes.
// The size is filled in before the pixels are read, so ok has to be checked first.
struct DecodedPng {
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<std::uint8_t> rgba;
};

// Works in the two steps of libpng's simplified reading: the first reads the header, the second
// the pixels. The format is set in between, which makes libpng convert whatever the file holds to
// 8-bit RGBA. It must be set before the buffer is sized, because PNG_IMAGE_SIZE depends on it. A
// row stride of 0 means rows without gaps.
DecodedPng Decode(const std::string& bytes) {
    DecodedPng decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return decoded;
    image.format = PNG_FORMAT_RGBA;
    decoded.width = image.width;
    decoded.height = image.height;
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr) != 0;
    return decoded;
}

class PagesTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // lines below would go on to use a database that is not there.
        if (IsSkipped()) return;
        harness_ = std::make_unique<HandlerHarness>(db());
        avatars_ = std::make_unique<AvatarService>(harness_->ctx());
        cabinet_ = std::make_unique<CabinetPage>(harness_->ctx());
        avatars_->Register(harness_->router());
        cabinet_->Register(harness_->router());
        anna = AddTestPlayer(db(), "Anna", 2, "anna@example.org");
        boris = AddTestPlayer(db(), "Boris", 2, "boris@example.org");
    }

    // The form the account page expects: the player's number, an underscore, then the game token.
    std::string Token(const TestPlayer& player) {
        return player.netindexText + "_" + player.gametoken;
    }
    // Reads the stored name past the page, so a test sees what was really saved. A missing row or
    // name gives "?", which matches no expected name.
    std::string NameOf(const TestPlayer& player) {
        return db()
            .Exec("SELECT name FROM players WHERE netindex = $1", {player.netindex})
            .Text(0, 0)
            .value_or("?");
    }

    // Declared before the two services that work with its context, so it is destroyed after them.
    std::unique_ptr<HandlerHarness> harness_;
    std::unique_ptr<AvatarService> avatars_;
    std::unique_ptr<CabinetPage> cabinet_;
    TestPlayer anna, boris;
};

TEST_P(PagesTest, AvatarIsADrawnPngOfTheRightSize) {
    const HttpReply reply = harness_->GetPage("/image/users/av" + anna.netindexText + ".png");
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, "image/png");
    ASSERT_GE(reply.body.size(), 8u);
    // The length is given so that all eight bytes of the PNG signature are compared.
    EXPECT_EQ(reply.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const DecodedPng image = Decode(reply.body);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, 128u);
    EXPECT_EQ(image.height, 128u);
    // A round picture: clear corners, an opaque middle, and edge pixels in between.
    const auto alpha = [&](int x, int y) {
        return image
            .rgba[(static_cast<std::size_t>(y) * 128 + static_cast<std::size_t>(x)) * 4 + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(64, 64), 255);
    bool softEdge = false;
    // Walks along the middle row from the left edge towards the centre and stops at the first
    // half-transparent pixel. A circle cut out without smoothing would jump from 0 to 255 and have
    // none.
    for (int x = 0; x < 64 && !softEdge; ++x) softEdge = alpha(x, 64) > 0 && alpha(x, 64) < 255;
    EXPECT_TRUE(softEdge);
    // The same player always gets the same picture.
    EXPECT_EQ(harness_->GetPage("/image/users/av" + anna.netindexText + ".png").body, reply.body);
}

TEST_P(PagesTest, AvatarPathsThatAreNotAPlayerAreNotFound) {
    // Most of these break the form: letters, dots, a sign, no digits, a second or wrong extension,
    // a path that climbs out. "av%31.png" would read "av1.png" if the escape were decoded. The
    // last two are plain digits, but no such player exists.
    for (const std::string& path :
         {std::string("/image/users/av12a.png"), std::string("/image/users/av..%2F..png"),
          std::string("/image/users/av-1.png"), std::string("/image/users/av.png"),
          std::string("/image/users/av0.png"), std::string("/image/users/av1.png.png"),
          std::string("/image/users/av1.jpg"), std::string("/image/users/av%31.png"),
          std::string("/image/users/av/../../etc/passwd"),
          std::string("/image/users/av1234567890123456789.png"),
          std::string("/image/users/av987654321.png")}) {
        const HttpReply reply = harness_->GetPage(path);
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_NE(reply.contentType, "image/png") << path;
    }
}

TEST_P(PagesTest, CabinetRefusesATokenThatProvesNobody) {
    // Each token is wrong in one way: a part missing, a number that is not one, a character too
    // many. The closest ones pair Anna's number with a token that is real but belongs to Boris, or
    // with her own registration token, which must not open this page.
    const std::vector<std::string> tokens = {"",
                                             "abc",
                                             anna.netindexText,
                                             anna.netindexText + "_",
                                             "_" + anna.gametoken,
                                             anna.netindexText + "_" + boris.gametoken,
                                             anna.netindexText + "_" + anna.regtoken,
                                             "abc_" + anna.gametoken,
                                             anna.netindexText + "_" + anna.gametoken + "x"};
    for (const std::string& token : tokens) {
        for (const char* lang : {"0", "1"}) {
            const HttpReply reply = harness_->GetPage(kCabinet, {{"token", token}, {"lang", lang}});
            EXPECT_EQ(reply.status, 403) << token;
            EXPECT_EQ(reply.body.find("Anna"), std::string::npos) << token;
            EXPECT_EQ(reply.body.find(anna.gametoken), std::string::npos) << token;
        }
        // The same token must not work for writing either; the stored name is read once after all
        // the attempts.
        const HttpReply post =
            harness_->PostPage(kCabinet, {{"token", token}, {"lang", "1"}, {"name", "Mallory"}});
        EXPECT_EQ(post.status, 403) << token;
    }
    EXPECT_EQ(NameOf(anna), "Anna");
}

TEST_P(PagesTest, CabinetShowsNameScoresFriendsAndLikersEscaped) {
    // Written straight to the database, because a name sent through the page would lose its markup
    // and leave nothing to escape.
    db().Exec("UPDATE players SET name = $1 WHERE netindex = $2",
              {std::string("<script>alert(\"x\")</script>&'"), anna.netindex});
    db().Exec("UPDATE players SET name = $1 WHERE netindex = $2",
              {std::string("Bo<b>ris"), boris.netindex});
    db().Exec(
        "INSERT INTO scores (netindex, variant, exp, win, lose, elo, rating, date) "
        "VALUES ($1, 1, 41, 3, 2, 1031.6, 20, '')",
        {anna.netindex});
    // A table name cannot be a bound parameter, so it is joined into the text from this fixed
    // list; the values stay bound.
    for (const char* table : {"friend_requests", "likes"}) {
        db().Exec(std::string("INSERT INTO ") + table +
                      " (from_netindex, to_netindex, created) VALUES ($1, $2, 1)",
                  {boris.netindex, anna.netindex});
    }
    // Together with the request from Boris in the loop above, each of the two has now asked the
    // other.
    db().Exec(
        "INSERT INTO friend_requests (from_netindex, to_netindex, created) VALUES ($1, $2, 1)",
        {anna.netindex, boris.netindex});

    const HttpReply english = harness_->GetPage(kCabinet, {{"token", Token(anna)}, {"lang", "1"}});
    ASSERT_EQ(english.status, 200);
    EXPECT_EQ(english.contentType, "text/html; charset=utf-8");
    // A reference into the English reply, which stays alive to the end of the test, so it can
    // still be read after the Russian page is fetched.
    const std::string& html = english.body;
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;&#39;"),
              std::string::npos);
    EXPECT_NE(html.find("<li>Bo&lt;b&gt;ris</li>"), std::string::npos);  // a friend and a liker
    // The row follows from the values inserted above: 3 wins, 2 losses, 41 experience, then 1031.6
    // rounded to 1032 and 20 shown with one decimal. Torva has no score row, so one wide cell
    // takes the place of its numbers.
    EXPECT_NE(html.find("<td>Krevel</td><td>3</td><td>2</td><td>41</td><td>1032</td><td>20.0</td>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<td>Torva</td><td colspan=\"5\""), std::string::npos);
    EXPECT_NE(html.find("<meta name=\"referrer\" content=\"no-referrer\">"), std::string::npos);
    for (const char* outside : {"://", "src=", "href=", "url("}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << "no outside resources: " << outside;
    }
    // The token only in the hidden field of the form.
    std::size_t uses = 0;
    // Counts every place the token appears, moving on one character after each match. Exactly one
    // is allowed, and the next check shows that it is the form field.
    for (std::size_t at = html.find(anna.gametoken); at != std::string::npos;
         at = html.find(anna.gametoken, at + 1))
        ++uses;
    EXPECT_EQ(uses, 1u);
    EXPECT_NE(html.find("<input type=\"hidden\" name=\"token\" value=\"" + Token(anna) + "\">"),
              std::string::npos);

    const HttpReply russian = harness_->GetPage(kCabinet, {{"token", Token(anna)}, {"lang", "0"}});
    EXPECT_NE(russian.body.find("Личный кабинет"), std::string::npos);
    EXPECT_NE(russian.body.find("<html lang=\"ru\">"), std::string::npos);
    EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
}

TEST_P(PagesTest, CabinetChangesTheNameToItsCleanFormAndRefusesAnEmptyOne) {
    // The space, the angle brackets and the exclamation mark are dropped, while Cyrillic and Latin
    // letters stay, which leaves "НоваяAnna". The reply to the change already shows the new name.
    const HttpReply changed = harness_->PostPage(
        kCabinet, {{"token", Token(anna)}, {"lang", "1"}, {"name", "Новая <Anna>!"}});
    ASSERT_EQ(changed.status, 200);
    EXPECT_EQ(NameOf(anna), "НоваяAnna");
    EXPECT_NE(changed.body.find("<h1>НоваяAnna</h1>"), std::string::npos);
    EXPECT_NE(changed.body.find("The name was changed."), std::string::npos);

    // Nothing at all, only signs, and only spaces: none leaves a character after cleaning. The
    // page still answers 200 but with an error note, and the name from the first change stays.
    for (const char* empty : {"", "!!! <> '\"", "   "}) {
        const HttpReply refused =
            harness_->PostPage(kCabinet, {{"token", Token(anna)}, {"lang", "0"}, {"name", empty}});
        EXPECT_EQ(refused.status, 200);
        EXPECT_NE(refused.body.find("class=\"note error\""), std::string::npos);
        EXPECT_EQ(NameOf(anna), "НоваяAnna") << empty;
    }
    EXPECT_EQ(NameOf(boris), "Boris");
}

// Tests written with TEST_P run only once they are given parameters, so the fixture needs this
// line.
TORVA_ON_EVERY_BACKEND(PagesTest);

// Usual number parsers accept a leading plus or space, so these cases hold the parser to bare
// digits. The extension must match in case, and no further folder may stand before "av".
TEST(AvatarPathTest, OnlyDigitsBetweenPrefixAndSuffix) {
    EXPECT_EQ(AvatarService::NetIndexOfPath("/image/users/av42.png"), 42);
    EXPECT_EQ(AvatarService::NetIndexOfPath("/image/users/av42.PNG"), std::nullopt);
    EXPECT_EQ(AvatarService::NetIndexOfPath("/image/users/av+42.png"), std::nullopt);
    EXPECT_EQ(AvatarService::NetIndexOfPath("/image/users/av 42.png"), std::nullopt);
    EXPECT_EQ(AvatarService::NetIndexOfPath("/image/users/x/av42.png"), std::nullopt);
}

// The ampersand must be escaped only once: replacing it after the brackets would turn "&lt;" into
// "&amp;lt;". Bytes of other alphabets pass through unchanged.
TEST(HtmlTextTest, EscapesMarkupAndQuotes) {
    EXPECT_EQ(HtmlText::Escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
    EXPECT_EQ(HtmlText::Escape("Анна"), "Анна");
}

}  // namespace
}  // namespace torva::server

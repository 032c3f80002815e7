// The help viewer on the coin screen: each topic's text in the language of its opening, the page
// counter, the rules' pages with a worked example of each variant and the legend of the place
// marks, the next button that closes a single topic, indexes that are no topic, the online topics
// offered only with online play open, and the scroll bar of a page taller than its sheet.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "menus/PlaceIconLegend.h"
#include "table/PlayerIconGUI.h"
#include "tests/menus/ShopWorld.h"

namespace torva::test {
namespace {

// Opens help topics through the shop and reads back what the viewer shows.
// ActionShowTutorialByIndex picks the topic, fills its pages in the current language and opens the
// first; ActionNext turns the page and hides the viewer after the last. The text is fixed at the
// opening, so a test sets the language before it opens a topic. Tests call ActionNext directly
// when only the page matters, and tap the button when the way through the screen or its sound
// does.
class TutorialTest : public ::testing::Test {
protected:
    ShopWorld w;
    Tutorial& help() { return w.shop->tutorial(); }
};

TEST_F(TutorialTest, EachTopicShowsItsTextInTheLanguageOfTheMoment) {
    // The keys are listed because they do not follow from the index: 4 to 6 go to 200 plus the
    // index, but 7 goes to index208. Only the rules have more than one page.
    const struct {
        int index;
        const char* key;
        const char* counter;
    } topics[] = {{4, "index204", "1/1"},
                  {5, "index205", "1/1"},
                  {6, "index206", "1/1"},
                  {7, "index208", "1/4"}};
    for (int lang : {Language::kRussian, Language::kEnglish}) {
        w.language.SetLanguage(lang);
        for (const auto& topic : topics) {
            SCOPED_TRACE(std::to_string(topic.index) + " in " + std::to_string(lang));
            // The viewer is not closed between topics, so each opening also has to replace the one
            // before it.
            w.shop->ActionShowTutorialByIndex(topic.index);
            EXPECT_TRUE(help().shown());
            EXPECT_TRUE(help().Sub.activeInHierarchy());
            EXPECT_EQ(help().info.text, w.texts.ByKey(topic.key));
            // Two empty texts would pass the comparison above, so an empty one is ruled out here.
            EXPECT_FALSE(help().info.text.empty());
            EXPECT_EQ(help().page.text, topic.counter);
        }
    }
}

TEST_F(TutorialTest, TheRulesInEnglishNameBothVariants) {
    w.language.SetLanguage(Language::kEnglish);
    w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
    EXPECT_NE(help().info.text.find("(Torva)"), std::string::npos);
    EXPECT_NE(help().info.text.find("(Krevel)"), std::string::npos);
    EXPECT_EQ(help().page.text, "1/4");
    // The long text scrolls inside its sheet, and opens at its top.
    auto* scroll = dynamic_cast<ScrollList*>(help().Sub.Find("scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->MaxOffset(), 0);
    // Scrolled away first, so that opening the topic again has an offset to put back to 0.
    scroll->ScrollTo(200);
    w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
    EXPECT_EQ(scroll->Offset(), 0);
}

TEST_F(TutorialTest, AnIndexThatIsNoTopicLeavesTheViewerHidden) {
    // 3 and 8 lie on either side of the topics 4 to 7, -1 is negative, and 204 is the number in a
    // text key, not an index.
    for (int index : {3, 8, -1, 204}) {
        SCOPED_TRACE(index);
        // A real topic is opened first, so the check shows that a wrong index hides an open viewer
        // and empties its pages, not just that nothing was opened.
        w.shop->ActionShowTutorialByIndex(Tutorial::kSocial);
        ASSERT_TRUE(help().shown());
        w.shop->ActionShowTutorialByIndex(index);
        EXPECT_FALSE(help().shown());
        EXPECT_TRUE(help().tutorialInfo.empty());
    }
}

TEST_F(TutorialTest, TheNextButtonClosesASingleTopicWithoutAnnouncingAPage) {
    int announced = 0;
    help().TutorialPage.Add([&](int) { ++announced; });
    w.shop->ActionShowTutorialByIndex(Tutorial::kPasswordReset);
    w.Tap(help().next);
    EXPECT_FALSE(help().shown());
    // The counter moves on before the viewer hides, so the single page ends at "2/1", which nobody
    // sees.
    EXPECT_EQ(help().page.text, "2/1");
    EXPECT_EQ(announced, 0);
    // A real tap is used because the sound is part of the button's path.
    EXPECT_EQ(w.Plays(w.audio->button), 1);
}

TEST_F(TutorialTest, ALanguageChangeKeepsTheOpenTextAndTheNextOpeningUsesTheNewOne) {
    w.shop->ActionShowTutorialByIndex(Tutorial::kRegistration);
    const std::string russian = help().info.text;
    w.language.SetLanguage(Language::kEnglish);
    // The label keeps the text it was given at the opening and does not follow the language.
    EXPECT_EQ(help().info.text, russian);
    // A single topic closes on its first turn, so the next call is a fresh opening.
    help().ActionNext();
    w.shop->ActionShowTutorialByIndex(Tutorial::kRegistration);
    EXPECT_NE(help().info.text, russian);
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(help().info.text.rfind("How to register.", 0), 0u);
}

TEST_F(TutorialTest, PagesOfSeveralTopicsTurnAndAnnounceTheirIndex) {
    std::vector<int> announced;
    help().TutorialPage.Add([&](int page) { announced.push_back(page); });
    w.shop->ActionShowTutorialByIndex(Tutorial::kRegistration);
    // Registration has one page of its own, so the second is added by hand, and isSingle is
    // cleared to make the viewer turn pages and announce them.
    help().isSingle = false;
    help().tutorialInfo.push_back({"second page"});
    help().ActionNext();
    EXPECT_TRUE(help().shown());
    EXPECT_EQ(help().info.text, "second page");
    EXPECT_EQ(help().page.text, "2/2");
    // Turning past the last page is announced too: with pages 0 and 1 the calls give 1 and then 2,
    // and 2 closes the viewer.
    help().ActionNext();
    EXPECT_FALSE(help().shown());
    EXPECT_EQ(announced, (std::vector<int>{1, 2}));
}

TEST_F(TutorialTest, TheShopsHelpButtonsOpenTheirTopics) {
    // Without this the first three buttons are not on offer and a tap could not reach them.
    w.shop->SetOnlineHelp(true);
    w.shop->ShowPanelShop(true);
    const char* keys[] = {"index204", "index205", "index206", "index208"};
    for (size_t i = 0; i < w.shop->helpButtons().size(); ++i) {
        SCOPED_TRACE(i);
        w.Tap(*w.shop->helpButtons()[i]);
        ASSERT_TRUE(help().shown());
        EXPECT_EQ(help().info.text, w.texts.ByKey(keys[i]));
        // One tap for each page: a single topic closes after one, the rules after four.
        for (size_t page = 0; page < help().tutorialInfo.size(); ++page) w.Tap(help().next);
        EXPECT_FALSE(help().shown());
        EXPECT_TRUE(w.shop->PanelShop.activeInHierarchy()) << "back on the shop";
    }
}

TEST_F(TutorialTest, TheRulesTurnToAWorkedExampleOfEachVariantAndTheLegend) {
    const struct {
        int lang;
        const char* torva;   // the cover of the Torva example
        const char* krevel;  // the cover of the Krevel example
    } cases[] = {
        {Language::kRussian, "№1 ходит 9♠\u00A0К♠", "№2 покрывает Т♣\u00A07♥"},
        {Language::kEnglish, "No.\u00A01 leads 9♠\u00A0K♠", "No.\u00A02 covers with A♣\u00A07♥"}};
    const char* keys[] = {"index208", "index209", "index210", "index211"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        w.language.SetLanguage(c.lang);
        w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
        ASSERT_EQ(help().tutorialInfo.size(), 4u);
        for (size_t page = 0; page < 4; ++page) {
            SCOPED_TRACE(page);
            ASSERT_TRUE(help().shown());
            EXPECT_EQ(help().info.text, w.texts.ByKey(keys[page]));
            EXPECT_EQ(help().page.text, std::to_string(page + 1) + "/4");
            // The same button goes on from the first three pages and closes from the last, and its
            // caption says which.
            EXPECT_EQ(help().next.label().text, w.labels.Get(page == 3 ? "close" : "next"));
            EXPECT_EQ(help().legend().root().activeInHierarchy(), page == 3);
            // The fourth call comes from the last page and closes the viewer, which is checked
            // right after the loop.
            help().ActionNext();
        }
        EXPECT_FALSE(help().shown());
        // The viewer is closed by now, so the phrases are looked up in the texts themselves, which
        // follow this round's language.
        EXPECT_NE(w.texts.index209().find(c.torva), std::string::npos);
        EXPECT_NE(w.texts.index209().find("31"), std::string::npos);
        EXPECT_NE(w.texts.index210().find(c.krevel), std::string::npos);
        EXPECT_NE(w.texts.index210().find("6, 8"), std::string::npos);
    }
}

TEST_F(TutorialTest, TheLegendShowsEachMarkAloneBesideItsOwnLine) {
    const char* marks[] = {"trick",   "isturn", "pass",   "turn",
                           "iconwin", "ver",    "turnir", "timesprite"};
    for (int lang : {Language::kRussian, Language::kEnglish}) {
        w.language.SetLanguage(lang);
        w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
        // Three turns from the first page lead to the fourth, which holds the legend.
        for (int page = 0; page < 3; ++page) help().ActionNext();
        ASSERT_TRUE(help().legend().root().activeInHierarchy());
        // A set drops equal lines, so its size matches the number of rows only when no two rows
        // share a text.
        std::set<std::string> lines;
        for (size_t row = 0; row < PlaceIconLegend::kRows.size(); ++row) {
            const auto& [mark, key] = PlaceIconLegend::kRows[row];
            SCOPED_TRACE(mark);
            Node& icon = help().legend().icon(row).node();
            EXPECT_TRUE(icon.activeInHierarchy());
            EXPECT_TRUE(icon.Find("UserImage")->activeSelf()) << "the player's picture";
            // Every listed mark is looked up on every icon, so a mark left showing beside the
            // right one is caught too. The names are compared as strings because comparing the
            // char pointers would compare addresses.
            for (const char* other : marks) {
                // The turn ring comes with its clock.
                const bool expected =
                    std::string(other) == mark ||
                    (std::string(mark) == "turn" && std::string(other) == "timesprite");
                EXPECT_EQ(icon.Find(other)->activeSelf(), expected) << other;
            }
            EXPECT_EQ(help().legend().text(row).text, w.labels.Get(key));
            lines.insert(help().legend().text(row).text);
        }
        EXPECT_EQ(lines.size(), PlaceIconLegend::kRows.size()) << "a line of its own for each";
    }
}

TEST_F(TutorialTest, TheOnlineTopicsAreOfferedOnlyWithOnlinePlayOpen) {
    auto& buttons = w.shop->helpButtons();
    // Heights grow upwards here, so a button further down the column has the smaller value.
    auto top = [](const Button* button) { return button->anchoredPosition.y; };
    w.shop->ShowPanelShop(true);
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(w.Tappable(*buttons[i])) << "closed at first " << i;
    ASSERT_TRUE(w.Tappable(*buttons[3])) << "the rules are always there";
    // The rules button stands alone at this point, so its height marks the top of the list, where
    // the first button on offer must stand in both states.
    const float alone = top(buttons[3]);
    // Opened and then closed again, so the rules button also has to move back up once the three
    // above it are gone.
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        w.shop->SetOnlineHelp(open);
        w.shop->ShowPanelShop(true);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(w.Tappable(*buttons[i]), open) << i;
        EXPECT_TRUE(w.Tappable(*buttons[3]));
        // The buttons on offer stand one under another from the same top.
        EXPECT_EQ(top(buttons[open ? 0 : 3]), alone);
        if (open) {
            EXPECT_LT(top(buttons[3]), top(buttons[2]));
        }
    }
}

TEST_F(TutorialTest, AScrollBarFollowsAPageTallerThanItsSheet) {
    w.language.SetLanguage(Language::kEnglish);
    w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
    ScrollList& scroll = help().scroll();
    ASSERT_NE(scroll.bar(), nullptr);
    ASSERT_GT(scroll.MaxOffset(), 0) << "the rules are taller than the sheet";
    // The pointer was asserted above; only then is it safe to follow.
    Image& bar = *scroll.bar();
    EXPECT_TRUE(bar.activeInHierarchy());
    const float view = scroll.Size().y;
    const float whole = scroll.content().Size().y;
    // The bar takes the same share of the view as the view takes of the whole page: a view of 600
    // on a page of 2400 gives 600 * 600 / 2400 = 150.
    EXPECT_NEAR(bar.Size().y, view * view / whole, 0.5f);
    EXPECT_EQ(bar.anchoredPosition.y, 0) << "at the top";
    scroll.ScrollTo(scroll.MaxOffset() / 2);
    // The bar's position goes negative as it moves down, hence the minus. Half-way through the
    // page it has used half of its free way: (600 - 150) / 2 = 225 in the same example.
    EXPECT_NEAR(-bar.anchoredPosition.y, (view - bar.Size().y) / 2, 0.5f);
    scroll.ScrollTo(scroll.MaxOffset());
    // At the end the bar's lower edge meets the bottom of the view: 450 + 150 = 600.
    EXPECT_NEAR(-bar.anchoredPosition.y + bar.Size().y, view, 0.5f) << "at the bottom";

    // Opened over the long page, so the bar that was showing has to be hidden again when the new
    // text fits.
    w.shop->ActionShowTutorialByIndex(Tutorial::kPasswordReset);
    EXPECT_EQ(scroll.MaxOffset(), 0) << "a short page";
    EXPECT_FALSE(bar.activeSelf());
}

}  // namespace
}  // namespace torva::test

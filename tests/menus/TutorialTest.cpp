// The help viewer on the coin screen: each topic's text in the language of its opening, the page
// counter, the next button that closes a single topic, and indexes that are no topic.
#include <string>

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "engine/ScrollList.h"
#include "tests/menus/ShopWorld.h"

namespace torva::test {
namespace {

class TutorialTest : public ::testing::Test {
protected:
    ShopWorld w;
    Tutorial& help() { return w.shop->tutorial(); }
};

TEST_F(TutorialTest, EachTopicShowsItsTextInTheLanguageOfTheMoment) {
    const struct {
        int index;
        const char* key;
    } topics[] = {{4, "index204"}, {5, "index205"}, {6, "index206"}, {7, "index208"}};
    for (int lang : {Language::kRussian, Language::kEnglish}) {
        w.language.SetLanguage(lang);
        for (const auto& topic : topics) {
            SCOPED_TRACE(std::to_string(topic.index) + " in " + std::to_string(lang));
            w.shop->ActionShowTutorialByIndex(topic.index);
            EXPECT_TRUE(help().shown());
            EXPECT_TRUE(help().Sub.activeInHierarchy());
            EXPECT_EQ(help().info.text, w.texts.ByKey(topic.key));
            EXPECT_FALSE(help().info.text.empty());
            EXPECT_EQ(help().page.text, "1/1");
        }
    }
}

TEST_F(TutorialTest, TheRulesInEnglishNameBothVariants) {
    w.language.SetLanguage(Language::kEnglish);
    w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
    EXPECT_NE(help().info.text.find("(Torva)"), std::string::npos);
    EXPECT_NE(help().info.text.find("(Krevel)"), std::string::npos);
    EXPECT_EQ(help().page.text, "1/1");
    // The long text scrolls inside its sheet, and opens at its top.
    auto* scroll = dynamic_cast<ScrollList*>(help().Sub.Find("scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->MaxOffset(), 0);
    scroll->ScrollTo(200);
    w.shop->ActionShowTutorialByIndex(Tutorial::kRules);
    EXPECT_EQ(scroll->Offset(), 0);
}

TEST_F(TutorialTest, AnIndexThatIsNoTopicLeavesTheViewerHidden) {
    for (int index : {3, 8, -1, 204}) {
        SCOPED_TRACE(index);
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
    EXPECT_EQ(help().page.text, "2/1");
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(w.Plays(w.audio->button), 1);
}

TEST_F(TutorialTest, ALanguageChangeKeepsTheOpenTextAndTheNextOpeningUsesTheNewOne) {
    w.shop->ActionShowTutorialByIndex(Tutorial::kRegistration);
    const std::string russian = help().info.text;
    w.language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(help().info.text, russian);
    help().ActionNext();
    w.shop->ActionShowTutorialByIndex(Tutorial::kRegistration);
    EXPECT_NE(help().info.text, russian);
    EXPECT_EQ(help().info.text.rfind("How to register.", 0), 0u);
}

TEST_F(TutorialTest, PagesOfSeveralTopicsTurnAndAnnounceTheirIndex) {
    std::vector<int> announced;
    help().TutorialPage.Add([&](int page) { announced.push_back(page); });
    w.shop->ActionShowTutorialByIndex(Tutorial::kRegistration);
    help().isSingle = false;
    help().tutorialInfo.push_back({"second page"});
    help().ActionNext();
    EXPECT_TRUE(help().shown());
    EXPECT_EQ(help().info.text, "second page");
    EXPECT_EQ(help().page.text, "2/2");
    help().ActionNext();
    EXPECT_FALSE(help().shown());
    EXPECT_EQ(announced, (std::vector<int>{1, 2}));
}

TEST_F(TutorialTest, TheShopsHelpButtonsOpenTheirTopics) {
    w.shop->ShowPanelShop(true);
    const char* keys[] = {"index204", "index205", "index206", "index208"};
    for (size_t i = 0; i < w.shop->helpButtons().size(); ++i) {
        SCOPED_TRACE(i);
        w.Tap(*w.shop->helpButtons()[i]);
        ASSERT_TRUE(help().shown());
        EXPECT_EQ(help().info.text, w.texts.ByKey(keys[i]));
        w.Tap(help().next);
        EXPECT_FALSE(help().shown());
        EXPECT_TRUE(w.shop->PanelShop.activeInHierarchy()) << "back on the shop";
    }
}

}  // namespace
}  // namespace torva::test

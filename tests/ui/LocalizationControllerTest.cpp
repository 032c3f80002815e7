// The label component: fixed labels follow every language change, once shown and when shown again,
// and stop following once their node is destroyed.
#include <gtest/gtest.h>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "ui/LocalizationController.h"
#include "ui/LocalizationText.h"

namespace torva {
namespace {

class LocalizationControllerTest : public ::testing::Test {
protected:
    LocalizationControllerTest() { scene.SetScreenSize({720, 1280}); }

    // A label under the root carrying the component.
    Label& LocalizedLabel(const std::string& name, TextPair local, Node* parent = nullptr) {
        Label& label = (parent ? *parent : scene.Root()).Add<Label>(name, "placeholder");
        label.AddComponent<LocalizationController>(language, std::move(local));
        return label;
    }

    // Declared first: the screens' components unsubscribe from it when the scene goes.
    Language language;
    Scheduler sched;
    Scene scene{sched};
};

TEST_F(LocalizationControllerTest, AppliesItsTextWhenCreated) {
    EXPECT_EQ(LocalizedLabel("ru", {"Настройки", "Settings"}).text, "Настройки");
    language.SetSelectLang(Language::kEnglish);
    EXPECT_EQ(LocalizedLabel("en", {"Настройки", "Settings"}).text, "Settings");
}

TEST_F(LocalizationControllerTest, SwitchingChangesEveryLabelAtOnceButNotTextsAlreadyShown) {
    Label& title = LocalizedLabel("title", {"Настройки", "Settings"});
    Node& panel = scene.Root().Add("panel");
    Label& nested = LocalizedLabel("nested", {"Звук", "Sound"}, &panel);
    // A question's text, set once from the table when it was opened.
    const LocalizationText texts(language);
    Label& question = scene.Root().Add<Label>("question", texts.index24());

    language.SetLanguage(Language::kEnglish);  // no frame needed

    EXPECT_EQ(title.text, "Settings");
    EXPECT_EQ(nested.text, "Sound");
    EXPECT_EQ(question.text, "Выйти?");
    EXPECT_EQ(texts.index24(), "Quit?");

    language.SetLanguage(Language::kRussian);
    EXPECT_EQ(title.text, "Настройки");
    EXPECT_EQ(nested.text, "Звук");
}

TEST_F(LocalizationControllerTest, ShownAgainItAppliesTheCurrentLanguage) {
    Node& panel = scene.Root().Add("panel");
    Label& label = LocalizedLabel("label", {"Звук", "Sound"}, &panel);
    panel.SetActive(false);
    language.SetSelectLang(Language::kEnglish);  // set without the event while hidden
    EXPECT_EQ(label.text, "Звук");
    panel.SetActive(true);
    EXPECT_EQ(label.text, "Sound");
}

TEST_F(LocalizationControllerTest, UsesItsCurrentPair) {
    Label& label = LocalizedLabel("label", {"Звук", "Sound"});
    label.GetComponent<LocalizationController>()->local = {"Музыка", "Music"};
    language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(label.text, "Music");
}

TEST_F(LocalizationControllerTest, OnANodeWithoutALabelItDoesNothing) {
    Node& plain = scene.Root().Add("plain");
    Label& child = plain.Add<Label>("child", "untouched");
    plain.AddComponent<LocalizationController>(language, TextPair{"Звук", "Sound"});
    language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(child.text, "untouched");
    EXPECT_EQ(plain.GetComponent<LocalizationController>()->local[1], "Sound");
}

TEST_F(LocalizationControllerTest, ADestroyedLabelIsNoLongerCalled) {
    const size_t before = language.GlobalChangeLang.Count();
    Label& label = LocalizedLabel("label", {"Звук", "Sound"});
    Node& panel = scene.Root().Add("panel");
    LocalizedLabel("inner", {"Музыка", "Music"}, &panel);
    EXPECT_EQ(language.GlobalChangeLang.Count(), before + 2);

    label.Destroy();  // still in the tree until the frame ends
    language.SetLanguage(Language::kEnglish);
    EXPECT_EQ(label.text, "Звук");

    panel.Destroy();  // only the parent is told; its child's component goes with the node
    scene.Frame(0.02f);
    EXPECT_EQ(language.GlobalChangeLang.Count(), before);
    // Freed components would be touched here if they were still listening (sanitizer build).
    language.SetLanguage(Language::kRussian);
}

}  // namespace
}  // namespace torva

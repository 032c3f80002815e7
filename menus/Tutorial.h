// The help viewer: one help topic at a time over the menu (registering an account, resetting the
// password, the social functions and the personal cabinet, the rules of both variants with a
// worked example of each and the legend of a player's place marks), its pages and their counter.
// A page taller than its sheet scrolls, with a bar showing the part in view. The next button
// turns the page and closes the viewer after the last one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace torva {

class Button;
class CoreController;
class Label;
class LocalizationText;
class Node;
class PlaceIconLegend;
class ScreenTexts;
class ScrollList;

class Tutorial {
public:
    // One page of a topic.
    struct TutorialInfo {
        std::string info;
        bool legend = false;  // the place marks' legend follows the text
    };

    // The topics by the index the menu's help buttons pass.
    static constexpr int kRegistration = 4;
    static constexpr int kPasswordReset = 5;
    static constexpr int kSocial = 6;
    static constexpr int kRules = 7;

    // Builds the viewer inside `panel` (the viewer itself, stretched over its parent) and hides it;
    // `sound` is the world's button sound.
    Tutorial(CoreController& core, Node& panel, const LocalizationText& texts,
             const ScreenTexts& labels, std::function<void()> sound);
    ~Tutorial();
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    void ViewTutorByIndex(int index);
    void ActionNext();
    void HideTutorial();
    bool shown() const;
    ScrollList& scroll() const { return scroll_; }
    PlaceIconLegend& legend() const { return *legend_; }

    // Raised with the new page's index when a page turns in a viewer of several topics.
    Event<int> TutorialPage;

    CoreController& coreController;
    Node& Sub;
    Label& info;
    Label& page;
    Button& next;
    std::vector<TutorialInfo> tutorialInfo;
    int currentshow = 0;
    bool isSingle = true;

private:
    // The topic's pages in the current language; none for an index that is no topic.
    std::vector<TutorialInfo> TopicPages(int index) const;
    // Writes page `currentshow` and shows the viewer when it has text.
    void ShowPage();
    void WriteCounter();
    // Sizes the scrolled content to the page and returns to its top.
    void FitContent(bool legend);

    Node& panel_;
    ScrollList& scroll_;
    const LocalizationText& texts_;
    const ScreenTexts& labels_;
    std::unique_ptr<PlaceIconLegend> legend_;
};

}  // namespace torva

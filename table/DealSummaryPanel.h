// The panel over the table that shows what a deal gave each seat once it ends. Display only: it
// closes by itself after a few seconds or on a tap, and nothing in the game waits for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/DealSummary.h"
#include "engine/Scheduler.h"
#include "engine/Subscription.h"

namespace torva {

class Button;
class Label;
class Node;
class Scene;
class DealSummaryText;

class DealSummaryPanel {
public:
    static constexpr double kShowSeconds = 3.0;

    // Builds the hidden panel in `parent`, centred over the table; a tap on it plays
    // `playButton`, the world's button sound.
    DealSummaryPanel(Scene& scene, Node& parent, const DealSummaryText& text,
                     std::function<void()> playButton);
    ~DealSummaryPanel();
    DealSummaryPanel(const DealSummaryPanel&) = delete;
    DealSummaryPanel& operator=(const DealSummaryPanel&) = delete;

    // Shows the summary, replacing one still shown, for kShowSeconds.
    void Show(const DealSummary& summary);
    void Hide();
    bool Shown() const;

    Button& plate() { return *plate_; }
    // The lines shown now, title first.
    std::vector<std::string> ShownLines() const;

private:
    Scheduler& scheduler_;
    const DealSummaryText& text_;
    Button* plate_ = nullptr;
    Label* title_ = nullptr;
    Label* body_ = nullptr;
    Label* hint_ = nullptr;
    TaskHandle closing_;
    Subscription tap_;
};

}  // namespace torva

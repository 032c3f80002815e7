// Builds, fills and closes the deal summary panel.
#include "table/DealSummaryPanel.h"

#include <algorithm>
#include <utility>

#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "ui/DealSummaryText.h"
#include "ui/UIOnClick.h"

namespace torva {

namespace {

// Sizes share one unit with the plate; kLineHeight only sets the least body height, since wrapped
// text may need more.
constexpr float kWidth = 600;
constexpr float kTitleHeight = 70;
constexpr float kHintHeight = 44;
constexpr float kLineHeight = 34;
constexpr float kMargin = 24;
constexpr Color kPlateColour{0.07f, 0.16f, 0.12f, 1};
constexpr Color kTitleColour{1.0f, 0.86f, 0.45f, 1};
constexpr Color kHintColour{0.8f, 0.85f, 0.8f, 1};

// The line is stretched across the plate's top edge and hangs from its own top, so a width of -2 *
// kMargin means 600 - 48 = 552, and offsets down the plate are negative.
Label& AddLine(Node& plate, const char* name, float size, Color colour) {
    Label& label = plate.Add<Label>(name, std::string(), size);
    label.SetAnchors({0, 1}, {1, 1});
    label.pivot = {0.5f, 1};
    label.color = colour;
    return label;
}

// The break goes before a line only once some text exists, so empty lines at the start leave no
// gap.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

}  // namespace

// Keeps references to the scene's scheduler and to `text`, so both must outlive the panel.
DealSummaryPanel::DealSummaryPanel(Scene& scene, Node& parent, const DealSummaryText& text,
                                   std::function<void()> playButton)
    : scheduler_(scene.scheduler()), text_(text) {
    plate_ = &parent.Add<Button>("DealSummaryPanel");
    plate_->AddComponent<UIOnClick>(std::move(playButton));
    plate_->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    plate_->color = kPlateColour;
    plate_->label().SetActive(false);
    title_ = &AddLine(*plate_, "title", 34, kTitleColour);
    title_->bold = true;
    body_ = &AddLine(*plate_, "lines", 27, Color::White());
    hint_ = &AddLine(*plate_, "hint", 22, kHintColour);
    tap_ = plate_->onClick.Subscribe([this] { Hide(); });
    plate_->SetActive(false);
}

DealSummaryPanel::~DealSummaryPanel() {
    // A close still pending would call Hide on a destroyed panel.
    closing_.Cancel();
}

void DealSummaryPanel::Show(const DealSummary& summary) {
    const std::vector<std::string> lines = text_.Lines(summary);
    plate_->sizeDelta = {kWidth, 0};  // the width the lines wrap at
    title_->text = text_.Title();
    title_->sizeDelta = {-2 * kMargin, kTitleHeight};
    title_->anchoredPosition = {0, -kMargin / 2};
    body_->text = Joined(lines);
    // The width must be set before PreferredHeight measures the wrapping.
    body_->sizeDelta = {-2 * kMargin, 0};
    // A long name may wrap its line: the plate grows with the text.
    const float bodyHeight =
        std::max(kLineHeight * static_cast<float>(std::max<size_t>(lines.size(), 1)),
                 body_->PreferredHeight());
    body_->sizeDelta = {-2 * kMargin, bodyHeight};
    body_->anchoredPosition = {0, -kMargin / 2 - kTitleHeight};
    hint_->text = text_.Hint();
    hint_->sizeDelta = {-2 * kMargin, kHintHeight};
    // With three unwrapped lines the body is 102 high: title at -12, body at -82, hint at -196 and
    // ending at -240, so the plate's 264 leaves 24 below.
    hint_->anchoredPosition = {0, -kMargin / 2 - kTitleHeight - bodyHeight - kMargin / 2};
    plate_->sizeDelta = {kWidth, kTitleHeight + bodyHeight + kHintHeight + 2 * kMargin};
    plate_->SetActive(true);
    plate_->SetSiblingIndex(-1);  // over the results and the end controls
    // Without this, the timer of an earlier summary would close the new one too soon.
    closing_.Cancel();
    closing_ = scheduler_.After(kShowSeconds, [this] { Hide(); });
}

void DealSummaryPanel::Hide() {
    closing_.Cancel();
    plate_->SetActive(false);
}

bool DealSummaryPanel::Shown() const {
    return plate_->activeSelf();
}

std::vector<std::string> DealSummaryPanel::ShownLines() const {
    // The body is one entry with its line breaks inside, so the result holds at most two; the text
    // stays readable after Hide.
    std::vector<std::string> lines{title_->text};
    if (!body_->text.empty()) lines.push_back(body_->text);
    return lines;
}

}  // namespace torva

// Builds, fills and closes the pass-the-device panel.
#include "table/PassDevicePanel.h"

#include <utility>

#include "engine/Button.h"
#include "engine/Label.h"
#include "ui/ScreenTexts.h"
#include "ui/UIOnClick.h"

namespace torva {

namespace {

// Keeps one opaque button stretched over its parent, inactive until it is needed. Show stores the
// person's name, writes both texts and only then activates the plate, so the labels are empty
// before the first Show. A tap travels from the button to the handler made in the constructor,
// which closes the panel and passes control to the `taken` callback.
constexpr float kTextWidth = 600;
constexpr float kTitleHeight = 200;
constexpr float kReadyHeight = 60;
constexpr Color kPlateColour{0.07f, 0.16f, 0.12f, 1};
constexpr Color kTitleColour{1.0f, 0.86f, 0.45f, 1};
constexpr Color kReadyColour{0.8f, 0.85f, 0.8f, 1};

Label& AddText(Node& plate, const char* name, float size, Color colour, Vec2 box, float y) {
    Label& label = plate.Add<Label>(name, std::string(), size);
    label.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    label.sizeDelta = box;
    label.anchoredPosition = {0, y};
    label.color = colour;
    return label;
}

}  // namespace

PassDevicePanel::PassDevicePanel(Node& parent, const ScreenTexts& labels,
                                 std::function<void()> playButton, std::function<void()> taken)
    : labels_(labels), taken_(std::move(taken)) {
    plate_ = &parent.Add<Button>("PassDevicePanel");
    plate_->AddComponent<UIOnClick>(std::move(playButton));
    plate_->Stretch();
    plate_->color = kPlateColour;
    plate_->label().SetActive(false);
    title_ = &AddText(*plate_, "title", 48, kTitleColour, {kTextWidth, kTitleHeight}, 60);
    title_->bold = true;
    ready_ = &AddText(*plate_, "ready", 30, kReadyColour, {kTextWidth, kReadyHeight}, -80);
    // Hiding comes before the callback: if `taken_` opened the panel again for somebody else, the
    // other order would close it at once. The handler captures `this`, which the deleted copy
    // operations suit.
    tap_ = plate_->onClick.Subscribe([this] {
        Hide();
        if (taken_) taken_();
    });
    plate_->SetActive(false);
}

void PassDevicePanel::Show(const std::string& name) {
    name_ = name;
    RefreshTexts();
    plate_->SetActive(true);
}

void PassDevicePanel::Hide() {
    plate_->SetActive(false);
}

bool PassDevicePanel::Shown() const {
    return plate_->activeSelf();
}

void PassDevicePanel::RefreshTexts() {
    std::string title = labels_.Get("pass_device");
    const std::string mark = "{name}";
    // Only the first mark is replaced, and a text without it is shown unchanged.
    if (const size_t at = title.find(mark); at != std::string::npos)
        title.replace(at, mark.size(), name_);
    title_->text = title;
    ready_->text = labels_.Get("pass_device_ready");
}

}  // namespace torva

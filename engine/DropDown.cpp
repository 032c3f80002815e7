// Drop-downs.
#include "engine/DropDown.h"

#include <algorithm>

#include "engine/Scene.h"

namespace torva {

namespace {

// The list lies elsewhere in the tree: when the drop-down is hidden or destroyed it must close,
// or it would stay over the next screen and call back into one that is gone.
class CloseWhenDisabled : public Component {
public:
    using Component::Component;
    void OnDisable() override { static_cast<DropDown&>(node()).Close(); }
};

}  // namespace

DropDown::DropDown(Scene& scene, Node* parent, std::string name)
    : Button(scene, parent, std::move(name)) {
    onClick.Add([this] { IsOpen() ? Close() : Open(); });
    AddComponent<CloseWhenDisabled>();
}

DropDown::~DropDown() {
    Close();
}

int DropDown::Clamp(int index) const {
    if (options_.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void DropDown::ShowValue() {
    label().text = options_.empty() ? std::string() : options_[static_cast<size_t>(value_)];
}

void DropDown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    value_ = Clamp(value_);
    ShowValue();
}

void DropDown::SetValueWithoutNotify(int index) {
    value_ = Clamp(index);
    ShowValue();
}

void DropDown::SetValue(int index) {
    const int before = value_;
    SetValueWithoutNotify(index);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void DropDown::Open() {
    if (IsOpen() || options_.empty()) return;
    // The list lies on the canvas root so that nothing draws over it; a backdrop closes it.
    Panel& backdrop = scene().Root().Add<Panel>(name() + "-list", Color{0, 0, 0, 0.3f});
    backdrop.Stretch();
    list_ = backdrop.Ref();
    // The list may outlive the drop-down (it lies elsewhere in the tree): it holds a reference.
    const NodeRef self = Ref();
    const Rect bounds = WorldBounds();
    // The list hangs below the drop-down but stays on the canvas, so every option can be
    // reached: it moves up when it would run off the bottom, and its rows get lower when even
    // the whole canvas is too short for them.
    const float canvasHeight = scene().CanvasSize().y;
    const auto count = static_cast<float>(options_.size());
    const float rowHeight = std::min(bounds.h, canvasHeight / count);
    const float listHeight = rowHeight * count;
    auto& column = backdrop.Add<Panel>("options", Color{1, 1, 1, 1});
    column.SetAnchors({0, 0}, {0, 0});
    column.pivot = {0, 1};
    column.anchoredPosition = {bounds.x, std::clamp(bounds.y, listHeight, canvasHeight)};
    column.sizeDelta = {bounds.w, listHeight};
    rows_.clear();
    for (size_t i = 0; i < options_.size(); ++i) {
        auto& row = column.Add<Button>("option" + std::to_string(i), options_[i]);
        row.SetAnchors({0, 1}, {1, 1});
        row.pivot = {0.5f, 1};
        row.sizeDelta = {0, rowHeight};
        row.anchoredPosition = {0, -rowHeight * static_cast<float>(i)};
        row.color = static_cast<int>(i) == value_ ? Color{0.85f, 0.92f, 1, 1} : Color::White();
        // The options read in the drop-down's own type, as far as the rows leave room.
        row.label().fontSize = std::min(label().fontSize, rowHeight * 0.6f);
        const int index = static_cast<int>(i);
        row.onClick.Add([self, index] {
            if (auto* dropDown = self.as<DropDown>()) {
                dropDown->Close();
                dropDown->SetValue(index);
            }
        });
        rows_.push_back(&row);
    }
    // A tap on the backdrop beside the list closes it.
    backdrop.raycastTarget = true;
    auto& closer = backdrop.Add<Button>("closer");
    closer.Stretch();
    closer.color = {0, 0, 0, 0};
    closer.SetSiblingIndex(0);
    closer.onClick.Add([self] {
        if (auto* dropDown = self.as<DropDown>()) dropDown->Close();
    });
}

void DropDown::Close() {
    if (Node* list = list_.get()) list->Destroy();
    list_ = NodeRef();
    rows_.clear();
}

Button* DropDown::OptionButton(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<size_t>(index)];
}

}  // namespace torva

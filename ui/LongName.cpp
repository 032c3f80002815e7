// Name labels that cut their text and widen on a tap.
#include "ui/LongName.h"

#include <vector>

#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/Painter.h"
#include "engine/Scene.h"

namespace torva {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // "…"

// Byte offsets where each UTF-8 character starts, plus the end; names are often Cyrillic.
std::vector<size_t> CharacterStarts(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. "Я1", bytes D0 AF 31, gives
    // {0, 2, 3}. The entry count minus one is the character count, and empty text gives just {0}.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

// The short width is read once, here; every later cut and shortening goes by the frame as it stood
// at construction.
LongName::LongName(Node& node)
    : Component(node), label_(dynamic_cast<Label*>(&node)), shortWidth_(node.Size().x) {
    if (label_ == nullptr) return;
    full_ = label_->text;
    // An invisible button over the label takes the taps; labels themselves do not.
    Button& tap = node.Add<Button>("longname_tap");
    tap.Stretch();
    tap.color = {1, 1, 1, 0};
    tap.onClick.Add([this] { Toggle(); });
    label_->text = ShortText();
}

// Callers check label_ first. Scale and painter are part of the key because TextWidth() depends on
// both. The result refers into cut_, so a later recut changes it.
const std::string& LongName::ShortText() {
    const Scene& scene = node().scene();
    const bool same = cut_.made && cut_.name == full_ && cut_.fontSize == label_->fontSize &&
                      cut_.bold == label_->bold && cut_.width == shortWidth_ &&
                      cut_.scale == scene.ScaleFactor() && cut_.measure == scene.TextMeasure();
    if (!same) {
        cut_.text = CutToWidth(scene, full_, label_->fontSize, label_->bold, shortWidth_);
        cut_.name = full_;
        cut_.fontSize = label_->fontSize;
        cut_.bold = label_->bold;
        cut_.width = shortWidth_;
        cut_.scale = scene.ScaleFactor();
        cut_.measure = scene.TextMeasure();
        cut_.made = true;
    }
    return cut_.text;
}

void LongName::SetName(std::string name) {
    full_ = std::move(name);
    if (label_ == nullptr) return;
    // A wide label stays wide: Widen() runs again to fit the frame to the new name.
    if (widened_) {
        Widen();
    } else {
        label_->text = ShortText();
    }
}

void LongName::Toggle() {
    if (widened_) {
        Shorten();
    } else {
        Widen();
    }
}

void LongName::Widen() {
    if (label_ == nullptr) return;
    const float width = TextWidth(node().scene(), full_, label_->fontSize, label_->bold) + kSpare;
    label_->SetSize({width, label_->Size().y});
    label_->text = full_;
    widened_ = true;
    Node* parent = node().parent();
    if (parent == nullptr) return;
    // This node is skipped, or its own widening would be undone at once. Reordering waits until
    // the loop over the children is done.
    for (const auto& sibling : parent->children()) {
        if (sibling.get() == &node()) continue;
        if (auto* other = sibling->GetComponent<LongName>()) other->Shorten();
    }
    node().SetSiblingIndex(-1);  // drawn last: above its neighbours
    // SetName() can bring Widen() here while a watch is running; cancelling keeps it to one.
    watch_.Cancel();
    watch_ = scheduler().EveryFrame(
        [this, parent](float) {
            // The centre is tested, so a wide name may hang over the parent's edge without being
            // cut.
            const Vec2 centre = node().WorldBounds().Center();
            if (parent->ContainsCanvasPoint(centre)) return true;
            Shorten();
            return false;
        },
        &node());
}

void LongName::Shorten() {
    watch_.Cancel();
    if (label_ == nullptr || !widened_) return;
    widened_ = false;
    label_->SetSize({shortWidth_, label_->Size().y});
    label_->text = ShortText();
}

void LongName::OnDisable() {
    Shorten();
}

float LongName::TextWidth(const Scene& scene, const std::string& text, float fontSize, bool bold) {
    // Measured at the scaled size, then brought back to canvas units: font 20 at scale 2 is
    // measured at 40, and 120 pixels become 60.
    const float k = scene.ScaleFactor();
    if (Painter* painter = scene.TextMeasure()) {
        return painter->MeasureText(text, fontSize * k, bold, 0).x / k;
    }
    const auto characters = static_cast<float>(CharacterStarts(text).size() - 1);
    return characters * fontSize * 0.5f;
}

std::string LongName::CutToWidth(const Scene& scene, const std::string& text, float fontSize,
                                 bool bold, float width) {
    if (TextWidth(scene, text, fontSize, bold) <= width) return text;
    const std::vector<size_t> starts = CharacterStarts(text);
    // Longest first; names are short, so trying every length is cheap.
    for (size_t n = starts.size() - 1; n-- > 0;) {
        std::string cut = text.substr(0, starts[n]) + kEllipsis;
        if (n == 0 || TextWidth(scene, cut, fontSize, bold) <= width) return cut;
    }
    return kEllipsis;
}

}  // namespace torva

// Letter-by-letter reveal of a label.
#include "ui/ChainText.h"

#include "engine/Label.h"

namespace torva {

namespace {

// Byte offsets where each UTF-8 character begins, so Cyrillic letters stay whole.
std::vector<size_t> CharacterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) starts.push_back(i);
    }
    return starts;
}

}  // namespace

ChainText::ChainText(Node& node) : Component(node), label(dynamic_cast<Label*>(&node)) {}

std::string ChainText::Stage(const std::string& text, size_t shown) {
    const std::vector<size_t> starts = CharacterStarts(text);
    if (shown >= starts.size()) return text;
    const size_t cut = starts[shown];
    return text.substr(0, cut) + "<color=#77777700>" + text.substr(cut) + "</color>";
}

void ChainText::Show(const std::string& text) {
    if (label != nullptr) label->text = text;
}

void ChainText::OnEnable() {
    if (AutoAnime && label != nullptr) SetTextChain(label->text);
}

void ChainText::OnDisable() {
    task_.Cancel();
    Show(nowtext);
}

void ChainText::SetTextChain(const std::string& text) {
    if (!node().activeInHierarchy()) return;
    nowtext = text;
    task_.Cancel();
    const size_t letters = CharacterStarts(text).size();
    // Each stage appears when its wait ends, so the whole text is there `letters` x `seconds`
    // after the first wait, to the frame.
    Sequence sequence;
    sequence.Over(waitseconds, [this](double f) {
        if (f >= 1) Show(Stage(nowtext, 0));
    });
    for (size_t n = 0; n < letters; ++n) {
        sequence.Over(seconds, [this, n](double f) {
            if (f >= 1) Show(Stage(nowtext, n + 1));
        });
    }
    task_ = sequence.Start(scheduler(), &node());
}

}  // namespace torva

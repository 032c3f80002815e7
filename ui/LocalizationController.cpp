// The label component that follows the language.
#include "ui/LocalizationController.h"

#include <utility>

#include "engine/Label.h"
#include "ui/LocalizationText.h"

namespace torva {

LocalizationController::LocalizationController(Node& node, Language& language, TextPair text)
    : Component(node), local(std::move(text)), language_(language) {
    subscription_ = language_.GlobalChangeLang.Subscribe([this] { GlobalChangeLang(); });
    GlobalChangeLang();
}

void LocalizationController::GlobalChangeLang() {
    if (auto* label = dynamic_cast<Label*>(&node())) {
        label->text = LocalizationText::localization(local, language_.selectlang());
    }
}

void LocalizationController::OnEnable() {
    GlobalChangeLang();
}

// Destroy() removes the node only between frames; from now on the label no longer follows.
void LocalizationController::OnDestroy() {
    subscription_.Reset();
}

}  // namespace torva

// The label component: keeps a fixed label of a screen in the current language. It carries the
// label's own pair of texts and rewrites the label whenever the language changes.
#pragma once

#include "engine/Node.h"
#include "engine/Subscription.h"
#include "ui/Language.h"

namespace torva {

// The world's Language must outlive the screens that carry these components.
class LocalizationController : public Component {
public:
    LocalizationController(Node& node, Language& language, TextPair local);

    // The label's texts, Russian first.
    TextPair local;

    // Writes local[selectlang] into the node when it is a Label; does nothing otherwise.
    void GlobalChangeLang();

    // Shown again: the language may have changed while the label was hidden.
    void OnEnable() override;
    void OnDestroy() override;

private:
    Language& language_;
    Subscription subscription_;
};

}  // namespace torva

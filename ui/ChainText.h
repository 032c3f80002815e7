// Reveals a label's text letter by letter; the hidden rest stays laid out but transparent.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace torva {

class Label;

class ChainText : public Component {
public:
    explicit ChainText(Node& node);  // `label` is the node itself when it is a Label

    bool AutoAnime = false;
    float seconds = 0.1f;
    float waitseconds = 0;
    std::string nowtext;
    Label* label;

    // Only while active: reveal `text` from nothing.
    void SetTextChain(const std::string& text);

    void OnEnable() override;
    void OnDisable() override;  // shows the whole text

    // The first `shown` letters (UTF-8 characters) followed by the rest as transparent markup.
    static std::string Stage(const std::string& text, size_t shown);

private:
    void Show(const std::string& text);

    TaskHandle task_;
};

}  // namespace torva

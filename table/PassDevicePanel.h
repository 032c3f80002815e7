// The opaque panel that covers the table of a game passed from hand to hand before a person's
// move: it names who is to take the device and waits for their tap.
#pragma once

#include <functional>
#include <string>

#include "engine/Subscription.h"

namespace torva {

class Button;
class Label;
class Node;
class ScreenTexts;

class PassDevicePanel {
public:
    // Builds the hidden panel stretched over `parent`; a tap on it plays `playButton`, hides it
    // and runs `taken`.
    PassDevicePanel(Node& parent, const ScreenTexts& labels, std::function<void()> playButton,
                    std::function<void()> taken);
    PassDevicePanel(const PassDevicePanel&) = delete;
    PassDevicePanel& operator=(const PassDevicePanel&) = delete;

    // Shows the panel for the person named `name`, over the table.
    void Show(const std::string& name);
    void Hide();
    bool Shown() const;
    // Writes the texts in the current language.
    void RefreshTexts();

    Button& plate() { return *plate_; }
    Label& title() { return *title_; }
    Label& ready() { return *ready_; }

private:
    const ScreenTexts& labels_;
    std::function<void()> taken_;
    std::string name_;
    Button* plate_ = nullptr;
    Label* title_ = nullptr;
    Label* ready_ = nullptr;
    Subscription tap_;
};

}  // namespace torva

// A drop-down: shows the chosen option; a tap opens the list of options over everything else, a
// tap on one chooses it, a tap beside the list closes it.
#pragma once

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Event.h"

namespace torva {

class DropDown : public Button {
public:
    DropDown(Scene& scene, Node* parent, std::string name);
    ~DropDown() override;

    void SetOptions(std::vector<std::string> options);
    const std::vector<std::string>& options() const { return options_; }
    int value() const { return value_; }
    // Chooses an option and reports it; an index beyond the options chooses the nearest one.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    Event<int> onValueChanged;

    bool IsOpen() const { return list_.get() != nullptr && !list_.get()->destroyed(); }
    void Open();
    void Close();
    // The option rows while the list is open (for tests and keyboard-free use).
    Button* OptionButton(int index);

private:
    int Clamp(int index) const;
    void ShowValue();

    std::vector<std::string> options_;
    int value_ = 0;
    NodeRef list_;
    std::vector<Button*> rows_;
};

}  // namespace torva

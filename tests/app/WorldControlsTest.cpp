// Every control of the whole application sounds when pressed, and pressing one really plays the
// button sound.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameWorld.h"
#include "engine/Button.h"
#include "engine/audio/RecordingSoundDevice.h"
#include "tests/e2e/TableDriver.h"
#include "ui/UIOnClick.h"

namespace torva::test {
namespace {

// The question panel plays the sound from its own answers, made anew for each question.
bool IsQuestionPanel(const Node& node) {
    // The walk starts at the node itself and goes up to the root, so a button at any depth below
    // the question panel is excused.
    for (const Node* n = &node; n != nullptr; n = n->parent()) {
        if (n->name() == "AskPanel") return true;
    }
    return false;
}

// Walks the whole tree and adds each button that lacks the click component, named with its parent,
// as in "column/ButConfig".
void Silent(Node& node, std::vector<std::string>& found) {
    if (auto* button = dynamic_cast<Button*>(&node)) {
        if (button->GetComponent<UIOnClick>() == nullptr && !IsQuestionPanel(node)) {
            found.push_back(node.parent() != nullptr ? node.parent()->name() + "/" + node.name()
                                                     : node.name());
        }
    }
    for (const auto& child : node.children()) Silent(*child, found);
}

TEST(WorldControls, EveryButtonOfEveryScreenPlaysTheButtonSound) {
    TempFolder folder{"torva-controls"};
    RecordingSoundDevice* sound = nullptr;
    GameWorldOptions options = HeadlessGame(folder, 1);
    options.openSound = [&](Log&, std::function<double()> now) {
        auto device = std::make_unique<RecordingSoundDevice>(std::move(now));
        // The world receives the device itself; the test keeps a plain pointer, usable only while
        // the world lives.
        sound = device.get();
        return device;
    };
    GameWorld world(std::move(options));
    std::vector<std::string> silent;
    Silent(world.scene().Root(), silent);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(silent.empty()) << "first without a sound: " << silent.front();

    ASSERT_NE(sound, nullptr);
    // Sounds played while the world was starting are dropped, so a "button" clip found below comes
    // from the click.
    sound->ClearRecords();
    TableDriver table(world);
    table.Click(*world.scene().Root().Find("menus/PanelMenu/PanelGUIMenu/column/ButConfig"));
    bool played = false;
    for (const SoundRecord& record : sound->Plays()) played |= record.clip == "button";
    EXPECT_TRUE(played);
}

}  // namespace
}  // namespace torva::test

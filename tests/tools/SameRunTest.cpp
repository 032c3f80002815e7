// Self-play runs that must not change while the code under them is made faster: the committed
// states of fixed seeds, and the whole screen frame by frame (every node's layout, looks, text,
// picture and place on the canvas, in drawing order, and every sound played), against fingerprints
// taken from the code before.
//
// A change that is meant to change what a game or the table does (a rule, the robot, the layout)
// changes these fingerprints too: the failure prints the new values to put below.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/GameWorld.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/TempFolder.h"
#include "engine/audio/RecordingSoundDevice.h"
#include "tools/Simulator.h"
#include "ui/AudioController.h"

namespace torva::test {
namespace {

// FNV-1a over everything fed to it.
class Fingerprint {
public:
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 0x100000001B3ULL;
        }
    }
    void Text(std::string_view text) {
        Int(static_cast<long long>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Int(long long value) { Bytes(&value, sizeof value); }
    // Thousandths of a unit: the same picture whatever the last bits of a float.
    void Float(float value) { Int(std::llround(static_cast<double>(value) * 1000.0)); }
    void Point(Vec2 p) { Float(p.x), Float(p.y); }
    void Point(Vec3 p) { Float(p.x), Float(p.y), Float(p.z); }
    void Paint(Color c) { Float(c.r), Float(c.g), Float(c.b), Float(c.a); }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

void AddNode(const Node& node, Fingerprint& print) {
    print.Text(node.name());
    print.Int(node.activeSelf() ? 1 : 0);
    print.Int(node.destroyed() ? 1 : 0);
    print.Point(node.anchorMin), print.Point(node.anchorMax), print.Point(node.pivot);
    print.Point(node.anchoredPosition), print.Float(node.depth), print.Point(node.sizeDelta);
    print.Point(node.scale), print.Point(node.rotation);
    print.Paint(node.color), print.Float(node.alpha);
    print.Int(node.interactable ? 1 : 0);
    if (node.activeInHierarchy()) {
        // Where the painter puts it.
        const ScreenQuad quad = QuadOf(node);
        print.Float(quad.rect.x), print.Float(quad.rect.y), print.Float(quad.rect.w);
        print.Float(quad.rect.h), print.Float(quad.rotation);
        print.Float(node.GroupAlpha());
    }
    if (const auto* image = dynamic_cast<const Image*>(&node)) {
        print.Text(image->sprite);
        print.Float(image->fillAmount);
    }
    if (const auto* label = dynamic_cast<const Label*>(&node)) {
        print.Text(label->text);
        print.Float(label->fontSize);
    }
    print.Int(static_cast<long long>(node.children().size()));
    for (const auto& child : node.children()) AddNode(*child, print);
}

// The sounds of the frame that ended at `now`: the records made since `before`.
void AddSounds(GameWorld& world, double before, Fingerprint& print) {
    const auto* device = dynamic_cast<const RecordingSoundDevice*>(&world.audio().device());
    ASSERT_NE(device, nullptr);
    const auto& records = device->Records();
    auto first = records.end();
    while (first != records.begin() && std::prev(first)->time > before) --first;
    for (auto it = first; it != records.end(); ++it) {
        print.Int(static_cast<int>(it->kind));
        print.Int(it->source);
        print.Text(it->clip);
        print.Float(static_cast<float>(it->pitch));
    }
}

struct RunCase {
    GameName variant;
    int players;
    int games;
    std::uint64_t seed;
    std::uint64_t states;  // the fingerprint of the states file
    std::uint64_t screen;  // the fingerprint of every frame
};

std::string VariantName(GameName variant) {
    return variant == GameName::Torva ? "torva" : "krevel";
}

TEST(SameRun, TheStatesAndEveryFrameOfTheTableStayAsTheyWere) {
    const RunCase cases[] = {
        {GameName::Torva, 3, 2, 1, 0x99f04347382f4e88, 0xf387517402ed2614},
        {GameName::Krevel, 3, 1, 1, 0xe212165781849380, 0xd4947750ddc30f82},
        {GameName::Torva, 2, 1, 7, 0x551c8f945516e916, 0x81d0ab2a5a55ff05},
        {GameName::Krevel, 4, 1, 7, 0xc5112c929772eca7, 0xe1d543ab9a41d03f},
    };
    TempFolder folder("torva-same-run");
    for (const RunCase& c : cases) {
        const std::string name = VariantName(c.variant) + ", " + std::to_string(c.players) +
                                 " players, seed " + std::to_string(c.seed);
        SCOPED_TRACE(name);
        SimOptions options;
        options.variant = c.variant;
        options.players = c.players;
        options.games = c.games;
        options.seed = c.seed;
        options.statesFile = (folder.path() / "states.jsonl").string();

        Fingerprint screen;
        // Each game has a world of its own, whose clock starts at 0.
        int lastGame = -1;
        double before = -1;
        Simulator simulator(options);
        simulator.WatchFrames([&](int game, GameWorld& world) {
            if (game != lastGame) lastGame = game, before = -1;
            screen.Int(game);
            AddNode(world.scene().Root(), screen);
            AddSounds(world, before, screen);
            before = world.scheduler().Now();
        });
        std::ofstream file(options.statesFile);
        const SimSummary summary = simulator.Run(&file);
        file.close();
        ASSERT_TRUE(summary.Ok()) << summary.firstProblem;

        std::ifstream in(options.statesFile);
        std::ostringstream text;
        text << in.rdbuf();
        Fingerprint states;
        states.Text(text.str());
        EXPECT_EQ(states.Value(), c.states) << name << ": states 0x" << std::hex << states.Value();
        EXPECT_EQ(screen.Value(), c.screen) << name << ": screen 0x" << std::hex << screen.Value();
    }
}

}  // namespace
}  // namespace torva::test

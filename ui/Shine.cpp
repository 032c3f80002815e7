// Sparkles over texts.
#include "ui/Shine.h"

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "ui/AnimeFaderGUI.h"
#include "ui/AnimeScaleGUI.h"

namespace torva {

namespace {

constexpr Color kGlint{1.0f, 0.97f, 0.70f, 1};

// One ray pair of the glint: a long thin bar through the centre.
void AddBar(Node& glint, const char* name, float degrees, Vec2 size) {
    Image& bar = glint.Add<Image>(name);
    bar.sizeDelta = size;
    bar.rotation = {0, 0, degrees};
    bar.color = kGlint;
}

}  // namespace

Node& prefShine(Node& parent) {
    Node& glint = parent.Add<Node>("shine");
    glint.sizeDelta = {64, 64};
    AddBar(glint, "ray_long", 0, {64, 7});
    AddBar(glint, "ray_cross", 90, {64, 7});
    AddBar(glint, "ray_diagonal", 45, {30, 5});
    AddBar(glint, "ray_antidiagonal", -45, {30, 5});

    auto& grow = glint.AddComponent<AnimeScaleGUI>();
    grow.From = {0.2f, 0.2f, 1};
    grow.To = {1.3f, 1.3f, 1};
    grow.ScaleTimer = Shine::kSeconds;
    // Automatic too, so a sparkle made under a hidden text still plays out when it is shown.
    grow.AutoAnime = true;
    grow.RunAnime();

    auto& fade = glint.AddComponent<AnimeFaderGUI>();
    fade.waitdelayfadeout = Shine::kSeconds / 3;
    fade.durationFadeOut = Shine::kSeconds * 2 / 3;
    fade.DestroyAfterOut = true;
    fade.autofadeout = true;
    fade.FadeOut();
    return glint;
}

Node& Shine::ActiveShine(Node& parent) {
    Node& glint = PrefShine ? PrefShine(parent) : prefShine(parent);
    glint.anchorMin = glint.anchorMax = {0.5f, 0.5f};
    glint.anchoredPosition = {};
    return glint;
}

}  // namespace torva

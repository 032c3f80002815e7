// A best-players row.
#include "menus/PlayerGUITable.h"

#include <string>

#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "table/PlayerIconGUI.h"
#include "ui/LocalizationText.h"
#include "ui/ratingstarcontroller.h"

namespace torva {

namespace {

constexpr Color kInk = Color::White();
constexpr Color kDimInk{0.78f, 0.82f, 0.88f, 1};
constexpr Color kLikes{1.0f, 0.45f, 0.55f, 1};
constexpr float kIconScale = 0.7f;

// Wrapping is off, so a long text stays on one line instead of growing downwards into the line
// below.
Label& MakeText(Node& row, const char* name, Vec2 at, Vec2 size, float font, bool bold, Color ink,
                HAlign align = HAlign::Center) {
    Label& text = row.Add<Label>(name, "", font);
    text.anchoredPosition = at;
    text.sizeDelta = size;
    text.bold = bold;
    text.color = ink;
    text.halign = align;
    text.wrap = false;
    return text;
}

ratingstarcontroller& MakeRating(Node& row) {
    Image& track = row.Add<Image>("rating");
    track.anchoredPosition = {142, -34};
    track.sizeDelta = {200, 12};
    track.color = {1, 1, 1, 0.18f};
    Image& stars = track.Add<Image>("starsline");
    // The fill is pinned to the track's left edge over its full height and starts with no width;
    // with its pivot on that edge, a greater width extends it to the right only.
    stars.SetAnchors({0, 0}, {0, 1});
    stars.pivot = {0, 0.5f};
    stars.sizeDelta = {0, 0};
    stars.color = {1.0f, 0.80f, 0.10f, 1};
    auto& rating = track.AddComponent<ratingstarcontroller>();
    rating.starsline = &stars;
    return rating;
}

}  // namespace

PlayerGUITable::PlayerGUITable(Node& node, CoreController& core, LocalizationText& texts,
                               const Parts& parts)
    : Component(node),
      netgameindex(parts.netgameindex),
      playerIconGUI(parts.icon),
      nameplayer(parts.nameplayer),
      score(parts.score),
      bestword(parts.bestword),
      place(parts.place),
      otherinfo(parts.otherinfo),
      likes(parts.likes),
      bgimage(parts.bgimage),
      rating(parts.rating),
      coreController(core),
      texts_(texts) {}

void PlayerGUITable::SetBGImageAlpha(float alpha) {
    bgimage.color.a = alpha;
}

void PlayerGUITable::SetPlace(int number) {
    place.text = number == 0 ? std::string() : std::to_string(number);
}

// Empties what belongs to one variant's standing, the rating and the turn mark, but keeps the name
// and likes, so it can be used alone while the same player stays in the row.
void PlayerGUITable::ClearScore() {
    score.text.clear();
    bestword.text.clear();
    otherinfo.text.clear();
    rating.FillRating(0);
    playerIconGUI.ClearTurn();
}

// Place, netgameindex and the background keep their values; a row that is to show no place number
// needs SetPlace(0) as well.
void PlayerGUITable::Clear() {
    nameplayer.text.clear();
    likes.text = "0";
    likes.SetActive(false);
    ClearScore();
}

void PlayerGUITable::UpdateScore(const Player& player) {
    // Emptying comes first: a player with no entry for the chosen variant would otherwise show the
    // experience and wins of the row's previous player.
    Clear();
    playerIconGUI.SetIcons(player);
    nameplayer.text = player.dataplayer.playername;
    const size_t likers = player.netparameters.likerslistindex.size();
    likes.text = std::to_string(likers);
    // The heart is a child of this label, so with no likers both disappear.
    likes.SetActive(likers > 0);
    const GameName variant = coreController.configSystem.indexgamename;
    // Set before the search so the variant's name shows even when the player has no entry for it.
    otherinfo.text = texts_.GameLabel(variant);
    // There is no early exit, so the last matching entry wins: two entries for the variant with
    // exp 10 and then 25 show 25.
    for (const Data& entry : player.datatopscore.datalist) {
        if (entry.field != ToInt(variant)) continue;
        score.text = std::to_string(entry.exp);
        bestword.text = std::to_string(entry.win);
        otherinfo.text = texts_.GameLabel(static_cast<GameName>(entry.field));
    }
}

PlayerGUITable& prefPlayerGUITable(Node& parent, CoreController& core, LocalizationText& texts,
                                   Random& random) {
    Node& row = parent.Add<Node>("playerguitable");
    row.sizeDelta = PlayerGUITable::kSize;
    Image& background = row.Add<Image>("bgimage");
    background.Stretch();
    // Fully transparent until SetBGImageAlpha gives it an opacity.
    background.color = {1, 1, 1, 0};

    Label& place = MakeText(row, "place", {-310, 8}, {50, 44}, 30, true, kInk);
    Label& netgameindex = MakeText(row, "netgameindex", {-310, -30}, {56, 22}, 14, false, kDimInk);
    PlayerIconGUI& icon = prefPlayerIcon(row, random);
    icon.node().anchoredPosition = {-235, 0};
    icon.node().scale = {kIconScale, kIconScale, 1};
    Label& name = MakeText(row, "nameplayer", {-78, 18}, {200, 40}, 30, true, kInk, HAlign::Left);
    Label& other =
        MakeText(row, "otherinfo", {-78, -24}, {200, 34}, 28, false, kDimInk, HAlign::Left);
    // Centred at 90 and 195 with a width of 100, the two columns cover 40 to 140 and 145 to 245,
    // which leaves 5 between them.
    const float columns = PlayerGUITable::kColumnWidth;
    Label& score =
        MakeText(row, "score", {PlayerGUITable::kScoreX, 12}, {columns, 40}, 32, true, kInk);
    Label& best =
        MakeText(row, "bestword", {PlayerGUITable::kBestwordX, 12}, {columns, 40}, 30, false, kInk);
    Label& likes = MakeText(row, "likes", {295, 12}, {70, 36}, 28, true, kLikes);
    Label& heart = likes.Add<Label>("heart", "\u2665", 28);
    heart.SetAnchors({0, 0.5f}, {0, 0.5f});
    heart.sizeDelta = {24, 36};
    heart.color = kLikes;
    likes.text = "0";
    likes.SetActive(false);

    // Filled by position, so the order must follow the members of Parts; many are Label
    // references, and swapping two of them would still compile.
    const PlayerGUITable::Parts parts{netgameindex, icon,  name,  score,      best,
                                      place,        other, likes, background, MakeRating(row)};
    return row.AddComponent<PlayerGUITable>(core, texts, parts);
}

}  // namespace torva

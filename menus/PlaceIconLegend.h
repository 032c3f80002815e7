// The legend of the marks on a player's place, for the help pages: one row per mark, each a real
// player icon showing just that mark beside a line saying what it means.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace torva {

class Label;
class Node;
class PlayerIconGUI;
class Random;
class ScreenTexts;

class PlaceIconLegend {
public:
    // One row: the icon's mark shown (its node's name on the icon) and the text key.
    struct Row {
        const char* mark;
        const char* key;
    };
    // The winner's star stands over the icon and the clock under it: the star's row comes first
    // and the clock's row is followed by one marked at the top corner only, so no mark touches
    // the next row's.
    static constexpr std::array<Row, 7> kRows{{{"iconwin", "legend_win"},
                                               {"trick", "legend_trick"},
                                               {"isturn", "legend_isturn"},
                                               {"pass", "legend_pass"},
                                               {"turn", "legend_turn"},
                                               {"ver", "legend_ver"},
                                               {"turnir", "legend_turnir"}}};
    static constexpr float kRowHeight = 132;

    // Builds the rows, hidden, under `parent` (stretched across it, hung from its top); the icons
    // are buttons like every icon and carry the world's button `sound`.
    PlaceIconLegend(Node& parent, Random& random, const ScreenTexts& labels,
                    const std::function<void()>& sound);
    PlaceIconLegend(const PlaceIconLegend&) = delete;
    PlaceIconLegend& operator=(const PlaceIconLegend&) = delete;

    // Writes the rows' texts in the language of the moment.
    void RefreshTexts();
    Node& root() const { return root_; }
    float Height() const;
    PlayerIconGUI& icon(size_t row) const { return *icons_[row]; }
    Label& text(size_t row) const { return *texts_[row]; }

private:
    Node& root_;
    const ScreenTexts& labels_;
    std::array<PlayerIconGUI*, kRows.size()> icons_{};
    std::array<Label*, kRows.size()> texts_{};
};

}  // namespace torva

// The sheet of every picture the game draws.
#include "app/ShowcaseScreen.h"

#include <string>

#include "engine/Image.h"
#include "engine/Label.h"
#include "table/art/CardArt.h"

namespace torva {

namespace {

// A picture at a top-left position in canvas units, measured from the screen's top-left corner.
Image& Place(Node& parent, const std::string& sprite, float left, float top, float width,
             float height) {
    Image& image = parent.Add<Image>(sprite, sprite);
    // Anchors and pivot both sit at the top-left corner and y grows upwards, so the distance down
    // is negated: a top of 160 becomes y = -160.
    image.SetAnchors({0, 1}, {0, 1});
    image.pivot = {0, 1};
    image.anchoredPosition = {left, -top};
    image.sizeDelta = {width, height};
    return image;
}

// The face gives the column and the set and suit give the row, so the second set starts four rows
// down. Its ace (14) of suit 1 lands in column 8, row 5: left 9 + 78 * 8 = 633, top 160 + 114 * 5
// = 730.
void CardGrid(Node& root) {
    // Two sets, each four rows (one a suit) of nine faces, 6 to ace.
    const CardSet sets[] = {CardSet::Russian, CardSet::English};
    for (int set = 0; set < 2; ++set) {
        for (int suit = 0; suit < CardArt::kSuits; ++suit) {
            for (int face = CardArt::kLowestFace; face <= 14; ++face) {
                const int column = face - CardArt::kLowestFace;
                const int row = set * CardArt::kSuits + suit;
                Place(root, CardArt::FaceName(sets[set], CardArt::CardIndex(suit, face)),
                      ShowcaseScreen::kLeft + ShowcaseScreen::kStepX * static_cast<float>(column),
                      ShowcaseScreen::kTop + ShowcaseScreen::kStepY * static_cast<float>(row),
                      ShowcaseScreen::kCardWidth, ShowcaseScreen::kCardHeight);
            }
        }
    }
}

void BottomRow(Node& root) {
    // The 8 rows are two sets of four suits; a change to the grid must be repeated here. The row
    // starts at 160 + 912 + 8 = 1080.
    const float top = ShowcaseScreen::kTop + ShowcaseScreen::kStepY * 8 + 8;
    // The suit signs start at 250, which leaves room for three backs: a fourth would span 243 to
    // 315 and overlap them.
    for (int back = 0; back < CardArt::kBacks; ++back) {
        Place(root, CardArt::BackName(back),
              ShowcaseScreen::kLeft + 78.0f * static_cast<float>(back), top,
              ShowcaseScreen::kCardWidth, ShowcaseScreen::kCardHeight);
    }
    for (int suit = 0; suit < CardArt::kSuits; ++suit) {
        // The offsets centre smaller pictures on the 108-high backs: (108 - 48) / 2 = 30 here,
        // (108 - 88) / 2 = 10 for the two below.
        Place(root, CardArt::SuitName(suit), 250 + 56.0f * static_cast<float>(suit), top + 30, 48,
              48);
    }
    Place(root, CardArt::kUserEmpty, 480, top + 10, 88, 88);
    Place(root, CardArt::PimmoName(0), 590, top + 10, 88, 88);
}

}  // namespace

// Adds a new sheet on every call and does not look for an earlier one.
Node& ShowcaseScreen::Build(Node& parent) {
    Panel& root = parent.Add<Panel>("showcase", Color{0.10f, 0.36f, 0.22f, 1});
    root.Stretch();
    Label& title = root.Add<Label>("title", "Торва · Кревель", 46);
    title.SetAnchors({0, 1}, {1, 1});
    title.pivot = {0.5f, 1};
    title.anchoredPosition = {0, -78};  // below the notices, which stack under the top
    // The anchors span the parent's width, so a width of 0 means full width. The title ends at 78
    // + 72 = 150, just above the cards at 160.
    title.sizeDelta = {0, 72};
    title.bold = true;
    title.color = {0.98f, 0.93f, 0.75f, 1};
    CardGrid(root);
    BottomRow(root);
    return root;
}

}  // namespace torva

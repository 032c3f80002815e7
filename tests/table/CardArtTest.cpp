// The game's pictures: every face of both sets exists, carries its suit's colour in the corner,
// and the sets differ exactly where their letters do; backs and mascot frames are distinct.
// Also writes the sheets of all pictures for people to look at.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/art/CardArt.h"
#include "tests/support/DrawSupport.h"

namespace torva::test {
namespace {

// The backdrop behind each test shot. A pixel that still has this colour was left uncovered by the
// picture, which is how the tests check round corners.
constexpr Color kGreen{0, 0.6f, 0, 1};

// Drawing all pictures is done once for the suite, so the painter and the result are static and
// shared by the tests. What a test may change is the canvas: SetUp restores its size and Shot
// clears it, so the tests do not depend on their order.
class CardArtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // release() hands ownership to the static pointer, and TearDownTestSuite deletes it.
        // Without a painter, && leaves drawn_ false instead of dereferencing null.
        painter_ = MakePainter(CardArt::kCardWidth, CardArt::kCardHeight).release();
        drawn_ = painter_ && CardArt::DrawAll(*painter_);
    }
    static void TearDownTestSuite() {
        // Deleting null does nothing, so a painter that could not be made needs no check.
        delete painter_;
        painter_ = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use painter_
        // without checking it.
        ASSERT_TRUE(painter_);
        ASSERT_TRUE(drawn_);
        painter_->Resize(CardArt::kCardWidth, CardArt::kCardHeight);
    }

    // The picture drawn at its own size over green.
    static SurfacePtr Shot(const std::string& name) {
        // Clearing first removes the previous picture, which would otherwise show through the
        // transparent parts. The picture is drawn from the top left corner, so the canvas must be
        // at least as large as the picture; tests of larger ones resize it beforehand.
        painter_->Clear(kGreen);
        const Vec2 size = painter_->ImageSize(name);
        painter_->DrawImage(name, {0, 0, size.x, size.y}, Color::White(), 1, 0);
        return painter_->Capture();
    }

    // Counts the pixels that differ by more than the small tolerance. The loops run over the size
    // of a, so b must be at least as large; shots taken on one canvas size meet this.
    static int Differences(const SDL_Surface& a, const SDL_Surface& b) {
        int count = 0;
        for (int y = 0; y < a.h; ++y) {
            for (int x = 0; x < a.w; ++x) count += !Near(PixelOf(a, x, y), PixelOf(b, x, y), 0.01f);
        }
        return count;
    }

    static SdlPainter* painter_;
    static bool drawn_;
};

SdlPainter* CardArtTest::painter_ = nullptr;
bool CardArtTest::drawn_ = false;

TEST_F(CardArtTest, EveryPictureIsRegistered) {
    for (int suit = 0; suit < CardArt::kSuits; ++suit) {
        EXPECT_TRUE(painter_->HasImage(CardArt::SuitName(suit)));
        for (int face = CardArt::kLowestFace; face <= CardArt::kHighestFace; ++face) {
            for (const CardSet set : {CardSet::Russian, CardSet::English}) {
                const std::string name = CardArt::FaceName(set, CardArt::CardIndex(suit, face));
                EXPECT_EQ(painter_->ImageSize(name),
                          (Vec2{CardArt::kCardWidth, CardArt::kCardHeight}))
                    << name;
            }
        }
    }
    // Names written out in full check the naming itself, which the loop above cannot, as it asks
    // CardArt for each name. By the numbering MakeCard uses, 4 is a six, 51 the ace of the last
    // suit and 3 a five, which the English set must not have.
    EXPECT_TRUE(painter_->HasImage("ImageCards/cardsfullhdrus/4"));
    EXPECT_TRUE(painter_->HasImage("ImageCards/cardsfullhdeng/51"));
    EXPECT_FALSE(painter_->HasImage("ImageCards/cardsfullhdeng/3"));
    for (int back = 0; back < CardArt::kBacks; ++back) {
        EXPECT_TRUE(painter_->HasImage("shirts/" + std::to_string(back)));
    }
    EXPECT_TRUE(painter_->HasImage("userempty"));
    EXPECT_TRUE(painter_->HasImage("placering"));
    EXPECT_TRUE(painter_->HasImage("badge"));
    for (int frame = 0; frame < CardArt::kPimmoFrames; ++frame) {
        EXPECT_TRUE(painter_->HasImage("pimmo/" + std::to_string(frame)));
    }
}

TEST_F(CardArtTest, FacesAreWhiteWithTheSuitColourInTheCorner) {
    // The corner's suit sign lies below the rank, about x 10 ... 60, y 80 ... 128.
    const SDL_Rect cornerSign{8, 78, 56, 52};
    const SDL_Rect middle{70, 40, 100, 280};
    for (int suit = 0; suit < CardArt::kSuits; ++suit) {
        for (int face = CardArt::kLowestFace; face <= CardArt::kHighestFace; ++face) {
            for (const CardSet set : {CardSet::Russian, CardSet::English}) {
                const std::string name = CardArt::FaceName(set, CardArt::CardIndex(suit, face));
                const SurfacePtr shot = Shot(name);
                // The backdrop showing at the very corner proves that the card is transparent
                // outside its rounding; the next check looks at the paper itself, beside the
                // corner's rank.
                EXPECT_TRUE(Near(PixelOf(*shot, 1, 1), kGreen)) << name << ": rounded corner";
                EXPECT_TRUE(Near(PixelOf(*shot, 120, 20), Color::White())) << name;
                // The sign's box has 56 * 52 = 2912 pixels, so more than 300 is about a tenth of
                // it: enough for a real sign, not for a few stray pixels. The other colour must be
                // wholly absent, which catches a sign drawn in the wrong ink.
                const int red = CountPixels(*shot, cornerSign, IsRed);
                const int dark = CountPixels(*shot, cornerSign, IsDark);
                if (CardArt::IsRed(suit)) {
                    EXPECT_GT(red, 300) << name;
                    EXPECT_EQ(dark, 0) << name;
                } else {
                    EXPECT_GT(dark, 300) << name;
                    EXPECT_EQ(red, 0) << name;
                }
                // White paper has full green, while red and dark inks have little, so one
                // threshold serves both colours of suit. The box has 28,000 pixels, and 1500 is a
                // little over a twentieth.
                const int inked = CountPixels(*shot, middle, [](Color c) { return c.g < 0.7f; });
                EXPECT_GT(inked, 1500) << name << ": blank centre";
            }
        }
    }
}

TEST_F(CardArtTest, SetsDifferOnlyInTheirLetters) {
    for (int suit = 0; suit < CardArt::kSuits; ++suit) {
        for (int face = CardArt::kLowestFace; face <= CardArt::kHighestFace; ++face) {
            const int index = CardArt::CardIndex(suit, face);
            const SurfacePtr russian = Shot(CardArt::FaceName(CardSet::Russian, index));
            const SurfacePtr english = Shot(CardArt::FaceName(CardSet::English, index));
            // Number cards carry no letters and must match in every pixel. From the jack (11) up
            // the letters differ, and the floor of 200 asks for a changed glyph, not just a
            // different edge.
            if (face <= 10) {
                EXPECT_EQ(Differences(*russian, *english), 0) << index;
            } else {
                EXPECT_GT(Differences(*russian, *english), 200) << index;
            }
        }
    }
    // Different cards of one set differ too.
    EXPECT_GT(Differences(*Shot(CardArt::FaceName(CardSet::Russian, CardArt::CardIndex(0, 6))),
                          *Shot(CardArt::FaceName(CardSet::Russian, CardArt::CardIndex(0, 7)))),
              500);
}

TEST_F(CardArtTest, BacksAndMascotFramesAreDistinct) {
    std::vector<SurfacePtr> backs;
    for (int back = 0; back < CardArt::kBacks; ++back)
        backs.push_back(Shot(CardArt::BackName(back)));
    // Two backs must differ in more than half of the card's pixels, so that they can be told apart
    // at a glance. Starting b at a + 1 compares each pair once.
    const int area = CardArt::kCardWidth * CardArt::kCardHeight;
    for (int a = 0; a < CardArt::kBacks; ++a) {
        for (int b = a + 1; b < CardArt::kBacks; ++b) {
            EXPECT_GT(Differences(*backs[a], *backs[b]), area / 2) << a << " " << b;
        }
    }
    // The canvas grows for the mascot and the user picture; the backs above were shot at card
    // size. SetUp puts the card size back for the next test.
    painter_->Resize(256, 256);
    // Starting from the last frame makes the first comparison last against first, so the step
    // where the animation starts over is checked too. Only neighbouring frames are compared;
    // frames further apart may be alike.
    SurfacePtr previous = Shot(CardArt::PimmoName(CardArt::kPimmoFrames - 1));
    for (int frame = 0; frame < CardArt::kPimmoFrames; ++frame) {
        SurfacePtr shot = Shot(CardArt::PimmoName(frame));
        EXPECT_GT(Differences(*previous, *shot), 30) << frame;
        previous = std::move(shot);
    }
    const SurfacePtr user = Shot(CardArt::kUserEmpty);
    EXPECT_TRUE(Near(PixelOf(*user, 2, 2), kGreen));       // round picture
    EXPECT_FALSE(Near(PixelOf(*user, 128, 104), kGreen));  // head
}

TEST_F(CardArtTest, RedSuitSignsAreRedAndBlackOnesDark) {
    // With a canvas of 128 by 128, the pixel at 64, 64 is its centre, where the sign must have
    // ink.
    painter_->Resize(128, 128);
    for (int suit = 0; suit < CardArt::kSuits; ++suit) {
        const SurfacePtr shot = Shot(CardArt::SuitName(suit));
        const Color centre = PixelOf(*shot, 64, 64);
        // The two checks together make the colours exclusive: a red suit must be red and not dark,
        // a black one dark and not red, so a grey or brownish sign that passes neither test fails.
        EXPECT_EQ(IsRed(centre), CardArt::IsRed(suit)) << suit;
        EXPECT_EQ(IsDark(centre), !CardArt::IsRed(suit)) << suit;
        EXPECT_TRUE(Near(PixelOf(*shot, 1, 1), kGreen)) << suit;
    }
}

// Every face of both sets, the backs, the signs, the user picture and the mascot; and a
// hand of small cards as the other players' hands show them.
TEST_F(CardArtTest, WritesTheSheets) {
    constexpr int kCell = 124;
    constexpr int kColumns = 12;
    constexpr float kScale = 0.5f;
    const float cw = CardArt::kCardWidth * kScale;
    const float ch = CardArt::kCardHeight * kScale;
    const int rowHeight = static_cast<int>(ch) + 8;
    // Seven rows of twelve. With nine faces from six to ace, the two sets fill 2 * 4 * 9 = 72
    // slots, which is six rows, and the other pictures go on from there. More faces or backs need
    // more rows here.
    painter_->Resize(kColumns * kCell + 8, rowHeight * 7 + 8);
    painter_->Clear({0.10f, 0.35f, 0.22f, 1});
    int slot = 0;
    auto place = [&](const std::string& name, float w, float h) {
        // The picture is centred in its cell. Slot 13 is column 1 of row 1, so a sign 80 wide
        // starts at 4 + 124 + 22 = 150. The row comes from an integer division, which must happen
        // before the conversion to float.
        const float x = 4 + static_cast<float>(slot % kColumns) * kCell + (kCell - w) / 2;
        const float y = 4 + static_cast<float>(slot / kColumns) * rowHeight + (rowHeight - h) / 2;
        painter_->DrawImage(name, {x, y, w, h}, Color::White(), 1, 0);
        ++slot;
    };
    // The order of these calls is the order on the sheet, since place takes the next free slot
    // each time.
    for (const CardSet set : {CardSet::Russian, CardSet::English}) {
        for (int suit = 0; suit < CardArt::kSuits; ++suit) {
            for (int face = CardArt::kLowestFace; face <= CardArt::kHighestFace; ++face) {
                place(CardArt::FaceName(set, CardArt::CardIndex(suit, face)), cw, ch);
            }
        }
    }
    for (int back = 0; back < CardArt::kBacks; ++back) place(CardArt::BackName(back), cw, ch);
    for (int suit = 0; suit < CardArt::kSuits; ++suit) place(CardArt::SuitName(suit), 80, 80);
    place(CardArt::kUserEmpty, 100, 100);
    // Mascot frames fill what is left of the row and stop at its end, so they cannot start a row
    // beyond the canvas. If the row is already full, none are drawn.
    for (int frame = 0; frame < CardArt::kPimmoFrames && slot % kColumns != 0; ++frame) {
        place(CardArt::PimmoName(frame), 100, 100);
    }
    // The test only checks that the file was written; how the pictures look is left to the person
    // who opens it.
    EXPECT_TRUE(painter_->SavePng((ArtefactFolder() / "cards.png").string()));

    // Small cards overlapping as in a hand, both sets, and a few turned.
    painter_->Resize(720, 330);
    painter_->Clear({0.10f, 0.35f, 0.22f, 1});
    int n = 0;
    for (const CardSet set : {CardSet::Russian, CardSet::English}) {
        for (int suit = 0; suit < CardArt::kSuits; ++suit) {
            // Six faces of four suits make 24 cards, so each set takes one row. The selection has
            // the lowest card, the two-digit ten and the faces whose letters differ between the
            // sets.
            for (int face : {6, 10, 11, 12, 13, 14}) {
                // Cards 60 wide placed 29 apart leave a little less than half of each one visible,
                // as in a held hand.
                const float x = 10 + static_cast<float>(n % 24) * 29;
                const float y = 10 + static_cast<float>(n / 24) * 105;
                painter_->DrawImage(CardArt::FaceName(set, CardArt::CardIndex(suit, face)),
                                    {x, y, 60, 90}, Color::White(), 1, 0);
                ++n;
            }
        }
    }
    // The angle goes from -40 to 44 in steps of 12. The face runs from 8 to 14 and then starts
    // again at 8, while the suit goes round every four cards.
    for (int i = 0; i < 8; ++i) {
        painter_->DrawImage(
            CardArt::FaceName(CardSet::Russian, CardArt::CardIndex(i % 4, 8 + i % 7)),
            {20 + static_cast<float>(i) * 85, 225, 60, 90}, Color::White(), 1,
            static_cast<float>(i * 12 - 40));
    }
    EXPECT_TRUE(painter_->SavePng((ArtefactFolder() / "cards_small.png").string()));

    // A few at their own size, to judge the details.
    painter_->Resize(6 * (CardArt::kCardWidth + 8) + 8, CardArt::kCardHeight + 16);
    painter_->Clear({0.10f, 0.35f, 0.22f, 1});
    // The first four cards go through the four suits, from number cards to Russian letters; the
    // last two show English letters. The loop's bound and the canvas width both count on six
    // entries, so all three change together.
    const std::pair<CardSet, int> big[] = {{CardSet::Russian, CardArt::CardIndex(0, 8)},
                                           {CardSet::Russian, CardArt::CardIndex(1, 10)},
                                           {CardSet::Russian, CardArt::CardIndex(2, 11)},
                                           {CardSet::Russian, CardArt::CardIndex(3, 12)},
                                           {CardSet::English, CardArt::CardIndex(0, 13)},
                                           {CardSet::English, CardArt::CardIndex(1, 14)}};
    for (int i = 0; i < 6; ++i) {
        painter_->DrawImage(CardArt::FaceName(big[i].first, big[i].second),
                            {8 + static_cast<float>(i) * (CardArt::kCardWidth + 8), 8,
                             CardArt::kCardWidth, CardArt::kCardHeight},
                            Color::White(), 1, 0);
    }
    EXPECT_TRUE(painter_->SavePng((ArtefactFolder() / "cards_full.png").string()));
}

}  // namespace
}  // namespace torva::test

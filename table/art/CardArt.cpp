// Card faces, backs, suit signs, the user picture and the mascot, drawn with ImageBuilder. The
// corner index is large so that a card drawn at a quarter of its size (the other players' hands)
// still shows its rank and suit.
#include "table/art/CardArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace torva {
namespace {

// Paints each picture once from geometric shapes and registers it under a name by which the rest
// of the program can draw it. DrawAll runs the painters one after another. Each of them fills an
// ImageBuilder of fixed size from back to front and reports whether registering worked. SuitShape
// supplies the suit signs for corners, pips, picture cards, backs and single signs alike, so a
// change there shows in all of them. Coordinates are pixels with y growing downwards, and
// hand-shaded parts use signed distances, negative inside a shape.
constexpr Color kRed{0.80f, 0.08f, 0.12f, 1};
constexpr Color kBlack{0.08f, 0.08f, 0.12f, 1};
constexpr Color kBorder{0.55f, 0.57f, 0.62f, 1};
constexpr float kW = CardArt::kCardWidth;
constexpr float kH = CardArt::kCardHeight;
constexpr float kRadius = 18;
constexpr int kCornerWidth = 70;
constexpr int kCornerHeight = 132;

// The outer tangent point from `from` to the circle (centre, r) on the side of `side` (+1 right).
Vec2 Tangent(Vec2 from, Vec2 center, float r, float side) {
    const Vec2 d = center - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const float base = std::atan2(-d.y, -d.x);  // from the centre towards `from`
    // The radius meets the tangent at a right angle, so the angle at the centre is acos(r /
    // length). The limit of 1 keeps acos defined when `from` lies inside the circle. From (0, 0)
    // to a circle at (0, 5) with r = 3 the two points are (2.4, 3.2) and (-2.4, 3.2), and `side` 1
    // picks the first.
    const float turn = std::acos(std::min(1.0f, r / length));
    const std::array<float, 2> angles{base + turn, base - turn};
    Vec2 best = center;
    for (const float a : angles) {
        const Vec2 t{center.x + r * std::cos(a), center.y + r * std::sin(a)};
        // The centre serves as the mark for "nothing chosen yet"; a tangent point lies r away from
        // it and cannot be equal to it.
        if (best == center || (t.x - best.x) * side > 0) best = t;
    }
    return best;
}

// A heart in unit coordinates: two lobes and the point at (0, tip).
void AddLobes(std::vector<std::pair<Vec2, float>>& circles, std::vector<std::vector<Vec2>>& polys,
              float lobeY, float lobeX, float r, float tipY) {
    const Vec2 left{-lobeX, lobeY};
    const Vec2 right{lobeX, lobeY};
    const Vec2 tip{0, tipY};
    circles.push_back({left, r});
    circles.push_back({right, r});
    // The polygon runs from the tip along one tangent, through both lobe centres and back along
    // the other tangent. As its sides touch the circles at tangent points, the outline passes into
    // the lobes without a kink.
    polys.push_back({tip, Tangent(tip, right, r, 1), right, left, Tangent(tip, left, r, -1)});
}

Rect CardRect() {
    // Half a pixel is left free on each side so that the smoothed edge still falls inside the
    // picture.
    return {0.5f, 0.5f, kW - 1, kH - 1};
}

Shape CardShape() {
    return Shape().RoundedRect(CardRect(), kRadius);
}

// White face, thin border.
ImageBuilder BlankFace(SdlPainter& painter) {
    ImageBuilder base(painter, CardArt::kCardWidth, CardArt::kCardHeight);
    base.Fill(CardShape(), Color::White());
    // The line is 2 wide and centred 1.5 from the border, so it covers 0.5 to 2.5 and its outer
    // side meets the edge of the card shape.
    base.Outline(Shape().RoundedRect({1.5f, 1.5f, kW - 3, kH - 3}, kRadius - 1), 2, kBorder);
    return base;
}

// Expects a face from 6 to 14, since both tables are indexed without a check. Face 8 takes entry 2
// of the numbers; face 12 takes entry 1 of the letters, "Д" or "Q".
const char* RankText(CardSet set, int face) {
    static constexpr std::array<const char*, 5> kNumbers{"6", "7", "8", "9", "10"};
    if (face <= 10) return kNumbers[face - 6];
    static constexpr std::array<const char*, 4> kRussian{"В", "Д", "К", "Т"};
    static constexpr std::array<const char*, 4> kEnglish{"J", "Q", "K", "A"};
    return set == CardSet::Russian ? kRussian[face - 11] : kEnglish[face - 11];
}

// The rank over the suit sign, for the top-left corner (and turned for the bottom right).
ImageBuilder Corner(SdlPainter& painter, CardSet set, int suit, int face) {
    ImageBuilder corner(painter, kCornerWidth, kCornerHeight);
    TextStyle style;
    style.bold = true;
    style.color = CardArt::SuitColor(suit);
    // "10" has two characters, so it needs a smaller font to fit the 70-wide corner, and it starts
    // 8 pixels lower to sit level with the other ranks.
    style.size = face == 10 ? 50 : 64;
    style.wrap = false;
    style.valign = VAlign::Top;
    const float top = face == 10 ? 6 : -2;
    corner.Text(RankText(set, face), {0, top, kCornerWidth, 80}, style);
    // The sign is centred at y = 100 and 46 high, so it spans 77 to 123 and stays inside the
    // 132-high corner.
    corner.Fill(CardArt::SuitShape(suit, {kCornerWidth / 2.0f, 100}, 46), style.color);
    return corner;
}

void AddCorners(ImageBuilder& card, SdlPainter& painter, CardSet set, int suit, int face) {
    // Drawn once and pasted twice. The second copy is turned and has the same margins of 2 and 4
    // from the opposite edges, so the card reads the same from either end.
    const ImageBuilder corner = Corner(painter, set, suit, face);
    card.Paste(corner, 2, 4);
    card.Paste(corner, CardArt::kCardWidth - kCornerWidth - 2,
               CardArt::kCardHeight - kCornerHeight - 4, true);
}

// Pips in the usual places: columns left, centre, right; rows 0 ... 1 from top to bottom.
struct Pip {
    int column;
    float row;
};

// Pairs fill the outer columns and the centre column brings the count up to the face. A 7 has
// three pairs and one pip; a 10 has four pairs and two. Off-centre pips lie halfway between two
// rows of pairs: 0.25 between 0 and 0.5, and 1/6 between 0 and 1/3.
std::vector<Pip> PipLayout(int face) {
    std::vector<Pip> pips;
    auto pair = [&](float row) {
        pips.push_back({0, row});
        pips.push_back({2, row});
    };
    if (face <= 8) {
        for (const float row : {0.0f, 0.5f, 1.0f}) pair(row);
        if (face >= 7) pips.push_back({1, 0.25f});
        if (face == 8) pips.push_back({1, 0.75f});
    } else {
        for (const float row : {0.0f, 1 / 3.0f, 2 / 3.0f, 1.0f}) pair(row);
        if (face == 9) pips.push_back({1, 0.5f});
        if (face == 10) {
            pips.push_back({1, 1 / 6.0f});
            pips.push_back({1, 5 / 6.0f});
        }
    }
    return pips;
}

void DrawPips(ImageBuilder& card, int suit, int face) {
    constexpr std::array<float, 3> kColumns{90, 120, 150};
    constexpr float kTop = 62;
    constexpr float kSpan = kH - 2 * kTop;
    for (const Pip& pip : PipLayout(face)) {
        const Vec2 at{kColumns[pip.column], kTop + pip.row * kSpan};
        // Pips below the middle are turned upside down; the comparison is strict, so those at
        // exactly 0.5 stay upright.
        card.Fill(CardArt::SuitShape(suit, at, 44, pip.row > 0.5f), CardArt::SuitColor(suit));
    }
}

Color Pale(int suit) {
    return CardArt::IsRed(suit) ? Color{1.0f, 0.93f, 0.92f, 1} : Color{0.92f, 0.94f, 1.0f, 1};
}

// A small crown (king), tiara (queen) or cap (jack) above the letter, told apart at a glance.
void DrawHeadwear(ImageBuilder& card, int face, Color ink) {
    const Color gold{0.85f, 0.65f, 0.15f, 1};
    const float cx = kW / 2;
    const float y = 118;
    if (face == 13) {
        Shape crown;
        // The band is 60 wide and 16 high. Three spikes with a ball on each tip join it in one
        // shape, so a single fill and a single outline cover the whole crown.
        crown.Polygon({{cx - 30, y + 14}, {cx + 30, y + 14}, {cx + 30, y - 2}, {cx - 30, y - 2}});
        for (const float dx : {-30.0f, 0.0f, 30.0f}) {
            crown.Polygon({{cx + dx - 11, y}, {cx + dx + 11, y}, {cx + dx, y - 22}});
            crown.Circle({cx + dx, y - 24}, 5);
        }
        card.Fill(crown, gold);
        card.Outline(crown, 1.5f, ink);
    } else if (face == 12) {
        Shape tiara;
        tiara.Ellipse({cx, y + 8}, 30, 7);
        // The outer balls sit lower to give an arch: at dx = 0 the centre is at y - 6, and at 20
        // the added 6 brings it to y.
        for (const float dx : {-20.0f, 0.0f, 20.0f})
            tiara.Circle({cx + dx, y - 6 + std::fabs(dx) * 0.3f}, 7);
        card.Fill(tiara, gold);
        card.Outline(tiara, 1.5f, ink);
    } else if (face == 11) {
        // A beret with a feather.
        Shape beret;
        // The ellipse reaches from y - 9 to y + 25, and the clip cuts it flat at y + 14, exactly
        // where the band added next ends.
        beret.Ellipse({cx, y + 8}, 27, 17)
            .ClipTo(Shape().Polygon(
                {{cx - 40, y - 20}, {cx + 40, y - 20}, {cx + 40, y + 14}, {cx - 40, y + 14}}));
        beret.RoundedRect({cx - 29, y + 6, 58, 8}, 3);
        Shape feather;
        feather.Polygon({{cx + 8, y - 2}, {cx + 14, y - 10}, {cx + 40, y - 30}, {cx + 14, y + 2}});
        // The feather goes first so that the beret covers its lower end.
        card.Fill(feather, ink);
        card.Fill(beret, gold);
        card.Outline(beret, 1.5f, ink);
    }
}

void DrawPicture(ImageBuilder& card, CardSet set, int suit, int face) {
    const Color ink = CardArt::SuitColor(suit);
    // The corners are pasted 2 from the edge and are 70 wide, so a frame starting at 72 just
    // clears them on both sides.
    const Rect frame{72, 44, kW - 144, kH - 88};
    const Shape panel = Shape().RoundedRect(frame, 12);
    card.Fill(panel, Pale(suit));
    card.Outline(panel, 3, ink);
    card.Outline(Shape().RoundedRect({frame.x + 6, frame.y + 6, frame.w - 12, frame.h - 12}, 8),
                 1.5f, Color{0.85f, 0.65f, 0.15f, 1});
    DrawHeadwear(card, face, ink);
    TextStyle style;
    style.bold = true;
    style.color = ink;
    style.size = 96;
    style.wrap = false;
    card.Text(RankText(set, face), {frame.x, kH / 2 - 50, frame.w, 120}, style);
    card.Fill(CardArt::SuitShape(suit, {kW / 2, 76}, 34), ink);
    card.Fill(CardArt::SuitShape(suit, {kW / 2, kH - 76}, 34, true), ink);
}

void DrawFace(ImageBuilder& card, SdlPainter& painter, CardSet set, int suit, int face) {
    AddCorners(card, painter, set, suit, face);
    // Faces 6 to 10 get pips, 14 one large sign, and 11 to 13 the framed letter. The ace has to be
    // caught before the last branch, which would give it a panel without headwear.
    if (face <= 10) {
        DrawPips(card, suit, face);
    } else if (face == 14) {
        card.Fill(CardArt::SuitShape(suit, {kW / 2, kH / 2}, 120), CardArt::SuitColor(suit));
    } else {
        DrawPicture(card, set, suit, face);
    }
}

bool DrawFaces(SdlPainter& painter) {
    // The blank face is the same for every card, so it is painted once and copied.
    const ImageBuilder blank = BlankFace(painter);
    bool ok = true;
    for (int suit = 0; suit < CardArt::kSuits; ++suit) {
        for (int face = CardArt::kLowestFace; face <= CardArt::kHighestFace; ++face) {
            const int index = CardArt::CardIndex(suit, face);
            for (const CardSet set : {CardSet::Russian, CardSet::English}) {
                // Number cards are the same in both sets: draw once, register twice.
                if (face <= 10 && set == CardSet::English) continue;
                ImageBuilder card(painter, CardArt::kCardWidth, CardArt::kCardHeight);
                card.CopyFrom(blank);
                DrawFace(card, painter, set, suit, face);
                // `&=` evaluates its right side even when `ok` is already false, so one failure
                // does not keep the remaining cards from being drawn.
                ok &= card.Register(CardArt::FaceName(set, index));
                if (face <= 10) {
                    // English number cards were skipped above, so `set` is Russian here. The new
                    // name comes first and the registered picture second, so this has to follow
                    // Register.
                    ok &= painter.AliasImage(CardArt::FaceName(CardSet::English, index),
                                             CardArt::FaceName(set, index));
                }
            }
        }
    }
    return ok;
}

float Fract(float v) {
    // Floor rounds down for negative values too, so the result stays from 0 up to 1: -0.25 gives
    // 0.75. Lattice relies on this where x is smaller than y.
    return v - std::floor(v);
}

// The colour a fraction `k` of the way from `from` to `to`, opaque.
Color Mix(Color from, Color to, float k) {
    return {from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k,
            from.b + (to.b - from.b) * k, 1};
}

// Card backs: a white rim around a patterned field.
using Pattern = Color (*)(Vec2 p);

Color Lattice(Vec2 p) {
    const Color field{0.13f, 0.24f, 0.55f, 1};
    const Color line{0.45f, 0.60f, 0.90f, 1};
    constexpr float step = 26;
    // `a` and `b` measure how far the pixel is from the nearest line of each diagonal family,
    // along x. The factor 0.7071 turns that into the perpendicular distance, and 1.2 is half the
    // line's width. At (6.5, 6.5) `a` is 0, d is -1.2 and k is 1, the full line colour; at (0, 0)
    // both are 13, d is about 8 and k is 0.
    const float a = std::fabs(Fract((p.x + p.y) / step) - 0.5f) * step;
    const float b = std::fabs(Fract((p.x - p.y) / step) - 0.5f) * step;
    const float d = std::min(a, b) * 0.7071f - 1.2f;
    const float k = std::clamp(0.5f - d, 0.0f, 1.0f);
    return Mix(field, line, k);
}

Color Dots(Vec2 p) {
    const Color field{0.62f, 0.09f, 0.14f, 1};
    const Color dot{0.96f, 0.80f, 0.35f, 1};
    constexpr float step = 22;
    const float row = std::floor(p.y / step);
    // Every other row is moved by half a step, which staggers the dots. The point (11, 11) is the
    // centre of a dot in row 0, while in row 1 a centre lies at (0, 33).
    const float shift = std::fmod(row, 2.0f) == 0 ? 0 : step / 2;
    const float dx = Fract((p.x + shift) / step) * step - step / 2;
    const float dy = Fract(p.y / step) * step - step / 2;
    const float d = std::sqrt(dx * dx + dy * dy) - 3.5f;
    const float k = std::clamp(0.5f - d, 0.0f, 1.0f);
    return Mix(field, dot, k);
}

Color Stripes(Vec2 p) {
    const Color field{0.08f, 0.40f, 0.24f, 1};
    const Color stripe{0.16f, 0.55f, 0.34f, 1};
    constexpr float step = 18;
    // The weights 0.8 and 0.6 form a vector of length 1, so the value is already a distance in
    // pixels and needs no correction as in Lattice. Subtracting 4 makes stripes 8 wide in every
    // 18.
    const float d = std::fabs(Fract((p.x * 0.8f + p.y * 0.6f) / step) - 0.5f) * step - 4;
    const float k = std::clamp(0.5f - d, 0.0f, 1.0f);
    return Mix(field, stripe, k);
}

bool DrawBack(SdlPainter& painter, int back) {
    // `back` indexes this table and must be below kBacks. When kBacks grows, a pattern has to be
    // added here, as a missing entry would be a null function pointer.
    constexpr std::array<Pattern, CardArt::kBacks> kPatterns{Lattice, Dots, Stripes};
    ImageBuilder card(painter, CardArt::kCardWidth, CardArt::kCardHeight);
    card.Fill(CardShape(), Color::White());
    card.Outline(Shape().RoundedRect({1.5f, 1.5f, kW - 3, kH - 3}, kRadius - 1), 2, kBorder);
    const Shape field = Shape().RoundedRect({12, 12, kW - 24, kH - 24}, 10);
    const Pattern pattern = kPatterns[back];
    card.Shade(field.Bounds(), [&](Vec2 p) {
        Color c = pattern(p);
        // The bounds are a plain rectangle, so the alpha cuts the rounded corners: half a pixel or
        // more inside the field gives 1, the very edge 0.5, and half a pixel outside 0.
        c.a = std::clamp(0.5f - field.Distance(p), 0.0f, 1.0f);
        return c;
    });
    const Color rim{1, 1, 1, 0.9f};
    const Vec2 mid{kW / 2, kH / 2};
    if (back == 0) {
        const Shape medal = Shape().Ellipse(mid, 52, 70);
        // The medallion has the ground colour of the Lattice pattern, which blanks out the lines
        // behind the spade. The diamond of the second back does the same for Dots.
        card.Fill(medal, Color{0.13f, 0.24f, 0.55f, 1});
        card.Outline(medal, 4, rim);
        card.Fill(CardArt::SuitShape(0, mid, 56), rim);
    } else if (back == 1) {
        const Shape diamond = Shape().Polygon(
            {{mid.x, mid.y - 80}, {mid.x + 56, mid.y}, {mid.x, mid.y + 80}, {mid.x - 56, mid.y}});
        card.Fill(diamond, Color{0.62f, 0.09f, 0.14f, 1});
        card.Outline(diamond, 4, Color{0.96f, 0.80f, 0.35f, 1});
        card.Fill(CardArt::SuitShape(1, mid, 48), Color{0.96f, 0.80f, 0.35f, 1});
    } else {
        for (const float r : {64.0f, 48.0f, 32.0f}) card.Outline(Shape().Circle(mid, r), 4, rim);
        card.Fill(Shape().Circle(mid, 16), rim);
    }
    // Drawn last, over the pattern's smoothed edge.
    card.Outline(field, 2, rim);
    return card.Register(CardArt::BackName(back));
}

bool DrawSuits(SdlPainter& painter) {
    bool ok = true;
    for (int suit = 0; suit < CardArt::kSuits; ++suit) {
        ImageBuilder sign(painter, 128, 128);
        // A height of 120 in a 128 picture leaves a margin of 4 above and below.
        sign.Fill(CardArt::SuitShape(suit, {64, 64}, 120), CardArt::SuitColor(suit));
        ok &= sign.Register(CardArt::SuitName(suit));
    }
    return ok;
}

bool DrawUserEmpty(SdlPainter& painter) {
    ImageBuilder picture(painter, 256, 256);
    const Shape disc = Shape().Circle({128, 128}, 126);
    picture.Fill(disc, Color{0.80f, 0.82f, 0.86f, 1});
    const Color figure{0.56f, 0.59f, 0.66f, 1};
    picture.Fill(Shape().Circle({128, 104}, 46), figure);
    // The shoulders are an ellipse centred at y = 252 that begins at 168 and runs past the
    // picture's bottom, so it is clipped to the disc.
    picture.Fill(Shape().Ellipse({128, 252}, 90, 84).ClipTo(disc), figure);
    return picture.Register(CardArt::kUserEmpty);
}

// A white ring with a thin dark rim on both edges, so it reads on any board colour.
bool DrawPlaceRing(SdlPainter& painter) {
    ImageBuilder picture(painter, 256, 256);
    // Lines are centred on this radius. The dark one covers 107 to 127, just inside the half width
    // of 128, and the white one 110 to 124, which leaves 3 of dark on either side.
    const Shape ring = Shape().Circle({128, 128}, 117);
    picture.Outline(ring, 20, Color{0, 0, 0, 0.35f});
    picture.Outline(ring, 14, Color::White());
    return picture.Register(CardArt::kPlaceRing);
}

// A white disc with a soft dark edge.
bool DrawBadge(SdlPainter& painter) {
    ImageBuilder picture(painter, 64, 64);
    picture.Fill(Shape().Circle({32, 32}, 31), Color{0, 0, 0, 0.35f});
    picture.Fill(Shape().Circle({32, 32}, 28), Color::White());
    return picture.Register(CardArt::kBadge);
}

// The shadow behind a card view: a white card shape with a soft edge, tinted by its use. A picture
// rather than a plain fill, so a turned card's shadow takes the painter's cached turned copies.
bool DrawCardShadow(SdlPainter& painter) {
    ImageBuilder picture(painter, 64, 92);
    // The half-transparent shape shows only as a rim of 2 around the opaque one, and that rim is
    // the soft edge.
    picture.Fill(Shape().RoundedRect({0, 0, 64, 92}, 10), Color{1, 1, 1, 0.5f});
    picture.Fill(Shape().RoundedRect({2, 2, 60, 88}, 8), Color::White());
    return picture.Register(CardNames::kCardShadow);
}

// The mascot: a friendly robot head; `open` 1 is wide-open eyes, 0 closed.
bool DrawPimmo(SdlPainter& painter, int frame, float open) {
    ImageBuilder picture(painter, 256, 256);
    const Color dark{0.16f, 0.30f, 0.40f, 1};
    picture.Fill(Shape().Segment({128, 62}, {128, 30}, 7), dark);
    picture.Fill(Shape().Circle({128, 24}, 13), Color{0.96f, 0.45f, 0.30f, 1});
    const Shape ears = Shape().RoundedRect({22, 108, 24, 56}, 8).RoundedRect({210, 108, 24, 56}, 8);
    picture.Fill(ears, Color{0.40f, 0.62f, 0.72f, 1});
    picture.Outline(ears, 3, dark);
    const Shape head = Shape().RoundedRect({40, 60, 176, 160}, 40);
    picture.Fill(head, Color{0.62f, 0.84f, 0.90f, 1});
    picture.Outline(head, 5, dark);
    const Shape screen = Shape().RoundedRect({62, 88, 132, 104}, 26);
    picture.Fill(screen, Color{0.12f, 0.18f, 0.28f, 1});
    const Color glow{0.55f, 0.95f, 1.0f, 1};
    for (const float x : {100.0f, 156.0f}) {
        // The eye's half height is 18 times `open`, so a nearly closed eye would shrink to almost
        // nothing; a short line stands for it instead. At 0.35 the eye is still an ellipse, 6.3 in
        // half height.
        if (open < 0.12f) {
            picture.Fill(Shape().Segment({x - 14, 126}, {x + 14, 126}, 5), glow);
        } else {
            picture.Fill(Shape().Ellipse({x, 126}, 14, 18 * open), glow);
            picture.Fill(Shape().Circle({x + 4, 126 - 6 * open}, 4 * open), Color::White());
        }
    }
    // The smile: the lower part of a ring.
    const Vec2 c{128, 146};
    picture.Shade({96, 150, 64, 34}, [&](Vec2 p) {
        const Vec2 d = p - c;
        const float ring = std::fabs(std::sqrt(d.x * d.x + d.y * d.y) - 26) - 3;
        // The larger of two distances keeps only what lies in both shapes: the ring of radius 26
        // and the area below y = 156. At (128, 172) they are -3 and -16, so the ink is opaque; at
        // y = 153 the second is 3 and nothing is drawn.
        const float edge = std::max(ring, 156 - p.y);
        Color ink = glow;
        ink.a = std::clamp(0.5f - edge, 0.0f, 1.0f);
        return ink;
    });
    const Color cheek{0.98f, 0.55f, 0.60f, 0.8f};
    picture.Fill(Shape().Circle({80, 170}, 9).Circle({176, 170}, 9), cheek);
    return picture.Register(CardArt::PimmoName(frame));
}

}  // namespace

Color CardArt::SuitColor(int suit) {
    return IsRed(suit) ? kRed : kBlack;
}

// Each sign is described in a unit box from -0.5 to 0.5 around its centre and then scaled to
// `height`. Suits 0, 1 and 2 have their own cases, and any other number gives a diamond.
Shape CardArt::SuitShape(int suit, Vec2 center, float height, bool flipped) {
    std::vector<std::pair<Vec2, float>> circles;
    std::vector<std::vector<Vec2>> polys;
    switch (suit) {
        case 0:  // spade: a heart upside down on a stem
            AddLobes(circles, polys, 0.08f, 0.235f, 0.25f, -0.5f);
            polys.push_back({{0, 0.02f}, {0.17f, 0.5f}, {-0.17f, 0.5f}});
            break;
        case 1:  // heart
            AddLobes(circles, polys, -0.2f, 0.235f, 0.265f, 0.5f);
            break;
        case 2:  // club: three leaves on a stem
            circles.push_back({{0, -0.27f}, 0.21f});
            circles.push_back({{-0.24f, 0.07f}, 0.21f});
            circles.push_back({{0.24f, 0.07f}, 0.21f});
            // The three leaves barely touch one another and leave a gap in the middle, which this
            // small circle closes.
            circles.push_back({{0, 0.0f}, 0.13f});
            polys.push_back({{0, -0.05f}, {0.16f, 0.5f}, {-0.16f, 0.5f}});
            break;
        default:  // diamond
            polys.push_back({{0, -0.5f}, {0.38f, 0}, {0, 0.5f}, {-0.38f, 0}});
            break;
    }
    // A negative factor on both axes turns the sign by half a circle. With height 44 the heart's
    // tip at 0.5 lands 22 below the centre, or 22 above it when flipped. Radii are scaled by
    // `height` itself, as they must stay positive.
    const float k = flipped ? -height : height;
    auto place = [&](Vec2 u) { return Vec2{center.x + u.x * k, center.y + u.y * k}; };
    Shape shape;
    for (const auto& [c, r] : circles) shape.Circle(place(c), r * height);
    for (const auto& poly : polys) {
        std::vector<Vec2> corners;
        for (const Vec2 u : poly) corners.push_back(place(u));
        shape.Polygon(std::move(corners));
    }
    return shape;
}

// Returns true only if every picture was registered; after a failure the others are still drawn.
bool CardArt::DrawAll(SdlPainter& painter) {
    bool ok = DrawFaces(painter);
    for (int back = 0; back < kBacks; ++back) ok &= DrawBack(painter, back);
    ok &= DrawSuits(painter);
    ok &= DrawUserEmpty(painter);
    ok &= DrawPlaceRing(painter);
    ok &= DrawBadge(painter);
    ok &= DrawCardShadow(painter);
    // How far the eyes are open in each frame: they close up to frame 3 and open again, and the
    // last value, 0.8, leads back to the 1 of frame 0 when the frames repeat.
    constexpr std::array<float, kPimmoFrames> kOpen{1.0f, 0.75f, 0.35f, 0.0f, 0.4f, 0.8f};
    for (int frame = 0; frame < kPimmoFrames; ++frame)
        ok &= DrawPimmo(painter, frame, kOpen[frame]);
    return ok;
}

}  // namespace torva

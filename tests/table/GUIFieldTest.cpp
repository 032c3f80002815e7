// The table layout headless on a 50 Hz virtual clock: where the deck, the trump, the centre lines,
// the hands and the trick piles are sent, the deal's gathering and spreading, the hit test and the
// marking of playable cards. The field is 720 x 1280 canvas units, the centre area 500 x 400, and a
// card 110 x 165 before its placing scale.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/audio/RecordingSoundDevice.h"
#include "table/CardImages.h"
#include "table/GUIField.h"
#include "table/GuiCard.h"
#include "tests/support/TestWorld.h"
#include "ui/AudioController.h"

namespace torva::test {
namespace {

constexpr float kFrame = 0.02f;
constexpr float kCardW = 110;
constexpr float kCardH = 165;

// The position of a name in faces is the cardindex it belongs to, so a test can rebuild the
// expected sprite as "face/" plus the index. Only four suit signs exist, which makes any suit
// above 3 one without a picture.
CardImages MakeImages() {
    CardImages images;
    for (int i = 0; i < 52; ++i) images.faces.push_back("face/" + std::to_string(i));
    for (int suit = 0; suit < 4; ++suit) images.suits.push_back("suit/" + std::to_string(suit));
    images.back = "back";
    return images;
}

// The table's angle of a view: the scene turns clockwise, the table counter-clockwise.
float Tilt(const GuiCard& view) {
    return -view.RotateTarget().z;
}
// This is the place a view is being sent to, not where it stands now, so a layout can be checked
// right after a redraw without running any frames.
Vec2 Target(const GuiCard& view) {
    return {view.MoveTarget().x, view.MoveTarget().y};
}

// The order of the members matters, since they are built from top to bottom. The scene needs the
// scheduler, the nodes need the scene, and gui refers to nearly all of them and so comes last. The
// recorder pointer must stand before audio: declared after it, its nullptr initialiser would wipe
// out the pointer that audio's initialiser has just stored.
class FieldTest : public ::testing::Test {
protected:
    // Prepares a table of four players in a Single game with seat 1 as a robot. The seats matter
    // to the hand tests: the robot's cards are expected face down, those of seats 0 and 2 face up.
    FieldTest() {
        scene.SetScreenSize({720, 1280});
        field.Stretch();
        layerdeck.Stretch();
        layerplayers.Stretch();
        layercenter.sizeDelta = {500, 400};
        SetUpTable(state(), 4, MakeCard(3, 6));
        state().cardsonfield.beatoff.cardslist.clear();  // the trump lies in the deck here
        state().cardsonfield.trumplist.cardslist.clear();
        state().gameSettings.indexgametype = GameType::Single;
        Player& robot = state().players.playerslist[1];
        robot.dataplayer.playertype = PlayerType::CPU;
    }

    GameState& state() { return world.core().gameState; }
    CardsOnField& cards() { return state().cardsonfield; }
    // Makes the views and places every card.
    void Show() {
        // The views have to exist before a redraw can send them anywhere. Each call also builds
        // the views anew, so a pointer or reference taken from View before Show must not be used
        // after it.
        gui.MakesOnField();
        gui.RedrawGUIField();
    }
    // Finds the view by the card's short name. A missing view is recorded as a failure, and the
    // first view is returned so that the caller still gets a valid reference. That needs at least
    // one view on the table.
    GuiCard& View(const std::string& card) {
        GuiCard* view = gui.GetGuiCard(ParseCards(card).front());
        EXPECT_NE(view, nullptr) << card;
        return view != nullptr ? *view : *gui.guicardslist().front();
    }
    void Seconds(double seconds) {
        // The half added before the cast rounds to the nearest frame. 0.02f is not exact, so a
        // quotient a hair under 14 for 0.28 s would otherwise be cut to 13 frames.
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) scene.Frame(kFrame);
    }
    std::size_t CardSounds() const { return recorder->Plays(audio.audiocards).size(); }

    TestWorld world;
    Scheduler sched;
    Scene scene{sched};
    Node& field = scene.Root().Add<Node>("field");
    Node& layerdeck = field.Add<Node>("layerdeck");
    Node& layercenter = field.Add<Node>("layercenter");
    Node& layerplayers = field.Add<Node>("layerplayers");
    Image& trumpImage = field.Add<Image>("trump");
    CardImages images = MakeImages();
    // Seat 3 has no place on the table.
    std::vector<Vec2> places{{0, -450}, {0, 450}, {-250, 100}};
    // Not owned: the device belongs to audio, and this pointer only reads its records.
    RecordingSoundDevice* recorder = nullptr;
    AudioController audio{
        world.core(), [this] {
            // The lambda is called on the spot, and its result is the device handed to audio. The
            // recorder takes its time from the scheduler, so the sounds age with the virtual clock
            // and Seconds can outlast them.
            auto device = std::make_unique<RecordingSoundDevice>([this] { return sched.Now(); });
            recorder = device.get();
            return device;
        }()};
    GUIField gui{world.core(),
                 audio,
                 field,
                 layerdeck,
                 layercenter,
                 layerplayers,
                 trumpImage,
                 images,
                 [this](int seat) -> std::optional<Vec2> {
                     // A seat outside the list yields an empty optional, not a point at zero. With
                     // three places, seat 3 of the four players takes this way.
                     if (seat < 0 || seat >= static_cast<int>(places.size())) return {};
                     return places[static_cast<size_t>(seat)];
                 }};
};

// --- building ------------------------------------------------------------------------------------

TEST_F(FieldTest, MakesOneViewPerRealCardAndDropsTheLastGamesViews) {
    // One card or more in every kind of pile: 3 in the deck, 1 beaten off, 2 on the lines, 2 in a
    // hand and 1 in a trick make the nine views expected below.
    cards().deck = Pile("6S 7S 8S");
    cards().beatoff = Pile("9S");
    cards().fieldlist = {Pile("10S"), Pile("JS")};
    cards().Hand(0)->cardslist = ParseCards("QS KS");
    cards().Trick(1)->cardslist = ParseCards("AS");
    gui.MakesOnField();
    ASSERT_EQ(gui.guicardslist().size(), 9u);
    // Points are measured from the field's centre, so on a field 720 wide the deck sits on the
    // left edge and the beaten-off pile on the right one.
    EXPECT_EQ(gui.DeckPoint, (Vec2{-360, 0}));
    EXPECT_EQ(gui.BeatoffPoint, (Vec2{360, 0}));
    const GuiCard& six = View("6S");
    // New views start in the deck's layer whatever pile their card is in; the redraw moves them to
    // other layers later.
    EXPECT_EQ(six.parent(), &layerdeck);
    EXPECT_EQ(six.face.sprite, "face/" + std::to_string(MakeCard(0, 6).cardindex));
    EXPECT_EQ(six.shirt.sprite, "back");
    EXPECT_NEAR(six.ScaleSize().x, kCardW, 1e-3);
    EXPECT_NEAR(six.ScaleSize().y, kCardH, 1e-3);

    // A damaged state: a card index outside the deck, a card named twice.
    cards().deck.cardslist.push_back(Card{99, 6, 7, 0});
    cards().deck.cardslist.push_back(Card{-1, 6, 0, 0});
    cards().beatoff.cardslist.push_back(MakeCard(0, 6));
    gui.MakesOnField();
    // The state now names twelve cards, but the two bad indexes and the second 6S get no view of
    // their own.
    EXPECT_EQ(gui.guicardslist().size(), 9u);
    EXPECT_EQ(gui.GetGuiCard(Card{99, 6, 7, 0}), nullptr);
    scene.Frame(kFrame);  // the old views leave between frames
    EXPECT_EQ(layerdeck.children().size(), 9u);
}

// --- deck, beaten-off pile and trump -------------------------------------------------------------

TEST_F(FieldTest, DeckIsAShiftedPileWithTheFirstCardOnTopAndTheTrumpKeepsItsSlot) {
    // 9T is both the last card of the deck and the trump. It counts towards the height of the pile
    // although it is laid out by the trump's own rule.
    cards().deck = Pile("6S 7S 8S 9T");
    cards().trumplist = Pile("9T");
    cards().beatoff = Pile("AH KH");
    Show();
    const char* deck[] = {"6S", "7S", "8S"};
    for (int i = 0; i < 3; ++i) {
        const GuiCard& view = View(deck[i]);
        // The pile grows by half a unit to the left and half a unit up per card. 6S has k = 3 and
        // goes to (-389, 1.5), 7S to (-388.5, 1) and 8S to (-388, 0.5).
        const float k = static_cast<float>(3 - i);  // four cards in the count, the trump last
        EXPECT_NEAR(Target(view).x, -360 - kCardW * 0.25f - k * 0.5f, 1e-3) << deck[i];
        EXPECT_NEAR(Target(view).y, k * 0.5f, 1e-3) << deck[i];
        EXPECT_FALSE(view.IsFaceUp());
        EXPECT_EQ(view.ScaleTarget(), view.startScale);
        EXPECT_EQ(view.face.color, GuiCard::kFaceNormal);
    }
    // Drawn bottom to top: the trump, then the deck from its last card, then the beaten-off pile.
    EXPECT_LT(View("8S").SiblingIndex(), View("7S").SiblingIndex());
    // A higher sibling index is drawn later and so lies on top. The comparisons run from the
    // bottom of the stock upwards.
    EXPECT_LT(View("7S").SiblingIndex(), View("6S").SiblingIndex());
    EXPECT_LT(View("6S").SiblingIndex(), View("AH").SiblingIndex());
    EXPECT_EQ(Target(View("AH")), gui.BeatoffPoint);
    EXPECT_FALSE(View("KH").IsFaceUp());
    EXPECT_EQ(View("9T").SiblingIndex(), 0);  // under the deck
    EXPECT_FALSE(trumpImage.activeSelf());
}

TEST_F(FieldTest, TrumpCardsStandUprightUnderTheStockFanningOutToTheRight) {
    struct Case {
        const char* trumps;
        std::vector<float> angles;
    };
    // The angles run evenly from 12 down to -12 degrees, and a single trump stands straight.
    // Positive means leaning to the left, so the first card of a fan leans left and the last one
    // right.
    const Case table[] = {{"9T", {0}}, {"9T 6H", {12, -12}}, {"9T 6H 7C", {12, 0, -12}}};
    for (const Case& c : table) {
        cards().deck = Pile(std::string("6S ") + c.trumps);
        cards().trumplist = Pile(c.trumps);
        gui.DeckPoint = {};
        Show();
        const std::vector<Card> trumps = ParseCards(c.trumps);
        for (size_t i = 0; i < trumps.size(); ++i) {
            const GuiCard& view = *gui.GetGuiCard(trumps[i]);
            const Vec2 size = view.ScaleSize();
            EXPECT_EQ(Tilt(view), c.angles[i]) << c.trumps << " #" << i;
            // Measured from the deck point as it is after Show, so the check does not depend on
            // where that point lies. For three trumps on a 110 x 165 card the offsets are x =
            // -27.5, -1.5 and 24.5, each with y = -220.
            const Vec2 from = Target(view) - gui.DeckPoint;
            EXPECT_NEAR(from.x, -size.x * 0.25f + 26 * static_cast<float>(i), 1e-3);
            EXPECT_NEAR(from.y, -size.y - 55, 1e-3) << "clear of the stock above";
            EXPECT_TRUE(view.IsFaceUp());
        }
        EXPECT_FALSE(trumpImage.activeSelf());
    }
}

TEST_F(FieldTest, AnEmptyDeckShowsOnlyTheTrumpSuitsSignOrNothing) {
    struct Case {
        std::vector<Card> trump;
        bool shown;
        std::string sprite;
    };
    const Case table[] = {{{MakeCard(2, 9)}, true, "suit/2"},
                          {{}, false, ""},
                          {{Card{99, 9, 9, 0}}, false, ""}};  // a suit no sign exists for
    cards().beatoff = Pile("9C");
    cards().deck.cardslist.clear();
    Show();
    for (const Case& c : table) {
        // The sign starts in the opposite state with its sprite cleared, so each row passes only
        // if the redraw itself switches the image and picks the sprite.
        trumpImage.SetActive(!c.shown);
        trumpImage.sprite.clear();
        cards().trumplist.cardslist = c.trump;
        // Only the trump changes between the rows, so the views made by Show are kept and a redraw
        // is enough.
        gui.RedrawGUIField();
        EXPECT_EQ(trumpImage.activeSelf(), c.shown) << c.sprite;
        if (c.shown) {
            EXPECT_EQ(trumpImage.sprite, c.sprite);
        }
        // The trump card itself stays in its pile, face down.
        EXPECT_EQ(Target(View("9C")), gui.BeatoffPoint);
        EXPECT_FALSE(View("9C").IsFaceUp());
    }
}

// --- centre lines --------------------------------------------------------------------------------

TEST_F(FieldTest, CentreLinesFormRowsEachAnswerAThirdOfACardLower) {
    cards().fieldlist = {Pile("6S 7S 8S"), Pile("9S 10S JS"), Pile("")};
    Show();
    // Three cards of 115 units' step; two lines (the empty last one does not count), 55 apart.
    const char* lines[][3] = {{"6S", "7S", "8S"}, {"9S", "10S", "JS"}};
    // A step of 115 is the card's width plus 5, giving -115, 0 and 115, and the whole row sits
    // half a unit to the right. The lines at 27.5 and -27.5 sit half a unit lower, which gives 27
    // and -28.
    const float xs[] = {-114.5f, 0.5f, 115.5f}, ys[] = {27, -28};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            const GuiCard& view = View(lines[i][j]);
            EXPECT_NEAR(Target(view).x, xs[j], 1e-3) << lines[i][j];
            EXPECT_NEAR(Target(view).y, ys[i], 1e-3) << lines[i][j];
            EXPECT_EQ(view.parent(), &layercenter);
            EXPECT_TRUE(view.IsFaceUp());
            EXPECT_EQ(Tilt(view), 0);
        }
    }
}

TEST_F(FieldTest, CrowdedCentreLinesOverlapToSpanTheAreaExactly) {
    // Five led cards do not fit 500 units at 115 apart; eight lines do not fit 400 at 55.
    cards().fieldlist = {Pile("6S 7S 8S 9S 10S")};
    for (const char* card : {"6H", "7H", "8H", "9H", "10H", "JH", "QH"}) {
        cards().fieldlist.push_back(Pile(card));
    }
    Show();
    // A target is the middle of a card, so half a card is added or taken to reach its outer edge.
    // Comparing the distance between edges also cancels any shift of the whole row.
    const float left = Target(View("6S")).x - kCardW / 2;
    const float right = Target(View("10S")).x + kCardW / 2;
    EXPECT_NEAR(right - left, 500, 1e-3);
    EXPECT_NEAR(Target(View("7S")).x - Target(View("6S")).x, (500 - kCardW) / 4, 1e-3);
    const float top = Target(View("6S")).y + kCardH / 2;
    const float bottom = Target(View("QH")).y - kCardH / 2;
    EXPECT_NEAR(top - bottom, 400, 1e-3);
}

TEST_F(FieldTest, APassLineLiesFaceDownAndOtherLinesFaceUp) {
    cards().fieldlist = {Pile("6S 7S"), Pile("8H 9H"), Pile("10S JS")};
    // Only the middle line is marked, so the checks on 7S before it and JS after it show that the
    // mark does not spill over to its neighbours.
    cards().fieldlist[1].MarkDrop();
    Show();
    EXPECT_TRUE(View("7S").IsFaceUp());
    EXPECT_FALSE(View("8H").IsFaceUp());
    EXPECT_FALSE(View("9H").IsFaceUp());
    EXPECT_TRUE(View("JS").IsFaceUp());
}

TEST_F(FieldTest, SwappedViewsKeepTheirPlacesSoAPlayedCardComesFromTheHand) {
    // Online: this client imagined 6S in the stock and QS in the robot's hand; the robot plays 6S.
    cards().deck = Pile("6S 7S");
    cards().Hand(1)->cardslist = ParseCards("QS KS");
    Show();
    Seconds(1);
    // Kept as pointers because the test follows the two view objects. After the swap, looking a
    // card up by name gives the other object.
    GuiCard* inHand = &View("QS");
    GuiCard* inStock = &View("6S");
    const Vec2 handAt = Target(*inHand);
    const Vec2 stockAt = Target(*inStock);
    // The swap exchanges which card each view stands for, its index and its face picture, while
    // both views stay where they are and keep their side. The robot's card is therefore still face
    // down afterwards.
    ASSERT_TRUE(gui.SwapViews(MakeCard(0, 6).cardindex, MakeCard(0, 12).cardindex));
    EXPECT_EQ(gui.GetGuiCard(MakeCard(0, 6)), inHand);
    EXPECT_EQ(gui.GetGuiCard(MakeCard(0, 12)), inStock);
    EXPECT_EQ(inHand->face.sprite, "face/" + std::to_string(MakeCard(0, 6).cardindex));
    EXPECT_EQ(inHand->cardindex, MakeCard(0, 6).cardindex);
    EXPECT_FALSE(inHand->IsFaceUp());

    // The state now catches up with the swap: QS takes the first slot of the stock and 6S lies on
    // a line. The redraw runs without MakesOnField, as new views would lose the places the swap
    // has kept.
    cards().deck = Pile("QS 7S");
    cards().Hand(1)->cardslist = ParseCards("KS");
    cards().fieldlist = {Pile("6S")};
    gui.RedrawGUIField();
    EXPECT_EQ(inHand->parent(), &layercenter) << "6S leaves the robot's hand for the table";
    EXPECT_TRUE(inHand->IsFaceUp());
    EXPECT_NE(Target(*inHand), handAt);
    EXPECT_EQ(Target(*inStock), stockAt) << "QS lies in the stock where 6S lay";
    EXPECT_FALSE(inStock->IsFaceUp());

    // A refused swap returns false and leaves both cards as they were, which the lookup of 6S
    // afterwards confirms.
    EXPECT_FALSE(gui.SwapViews(MakeCard(0, 6).cardindex, 51)) << "a card with no view";
    EXPECT_FALSE(gui.SwapViews(-1, MakeCard(0, 6).cardindex));
    EXPECT_EQ(gui.GetGuiCard(MakeCard(0, 6)), inHand);
}

// The layers have different origins, so changing the parent alone would make the card jump. The
// position in world units has to be the same just before and just after the change, and only then
// does the travel begin.
TEST_F(FieldTest, AViewChangingLayerStartsItsTravelWhereItIs) {
    cards().deck = Pile("6S 7S");
    Show();
    Seconds(0.5);
    GuiCard& view = View("6S");
    const Vec3 before = view.WorldPosition();
    // In a stock of two the first card has one card below it, hence a single half-unit shift. Its
    // world x is 360 - 360 - 27.5 - 0.5 = -28.
    EXPECT_NEAR(before.x, 360 - 360 - kCardW * 0.25f - 0.5f, 1e-3);  // the field's centre: x 360

    cards().fieldlist = {Pile("")};
    // Moves the card in the state only, out of the deck and into the line; the view learns of it
    // in the next call.
    cards().fieldlist[0].TakeCardFrom(cards(), MakeCard(0, 6));
    gui.UpdateCardsToCenterPlace();
    EXPECT_EQ(view.parent(), &layercenter);
    EXPECT_NEAR(view.WorldPosition().x, before.x, 1e-3);
    EXPECT_NEAR(view.WorldPosition().y, before.y, 1e-3);
    Seconds(0.1);
    EXPECT_GT(view.WorldPosition().x, before.x + 10);  // on its way
    // Half a second after the start the card must have arrived. No task may then be left in the
    // scheduler, so a finished move does not keep running.
    Seconds(0.4);
    EXPECT_NEAR(view.WorldPosition().x, 360 + Target(view).x, 1e-3);
    EXPECT_NEAR(view.WorldPosition().y, 640 + Target(view).y, 1e-3);
    EXPECT_EQ(sched.PendingTasks(), 0u);
}

TEST_F(FieldTest, CardToPlaceSoundsOnALongJumpOrATurnAndSetsColourAndOrder) {
    cards().deck = Pile("6S 7S");
    gui.MakesOnField();
    const Card six = MakeCard(0, 6);
    // The views have been made but not placed, so the card starts from the middle and travels 300
    // units, far enough to sound.
    gui.CardToPlace(MakeCard(0, 7), {-300, 0}, &layerplayers, {});
    EXPECT_EQ(CardSounds(), 1u);
    Seconds(2);  // the sound has ended
    gui.CardToPlace(six, {300, 0}, &layerplayers, {.order = GUIField::CardOrder::Bottom});
    EXPECT_EQ(CardSounds(), 2u);
    EXPECT_EQ(View("6S").SiblingIndex(), 0);
    EXPECT_EQ(View("6S").face.color, GuiCard::kFaceNormal);
    Seconds(2);
    // The way from (300, 0) is the root of 80 x 80 + 50 x 50, about 94 units. A null layer keeps
    // the present parent, and with no order given the card goes on top, so 6S rises from index 0
    // to 1.
    gui.CardToPlace(six, {380, 50}, nullptr, {.scale = 2, .color = GuiCard::kFaceChosen});
    EXPECT_EQ(CardSounds(), 2u);  // 94 units, still face down: quiet
    EXPECT_EQ(View("6S").face.color, GuiCard::kFaceChosen);
    EXPECT_EQ(View("6S").SiblingIndex(), 1);
    EXPECT_EQ(View("6S").ScaleTarget(), View("6S").startScale * 2);
    Seconds(2);
    // The place is the same as before, so only the turn can cause the sound. AsIs keeps the card's
    // index, and with no colour given the chosen colour stays.
    gui.CardToPlace(six, {380, 50}, nullptr,
                    {.face = GUIField::CardFace::Up, .order = GUIField::CardOrder::AsIs});
    EXPECT_EQ(CardSounds(), 3u);  // turned face up
    EXPECT_TRUE(View("6S").IsFaceUp());
    EXPECT_EQ(View("6S").SiblingIndex(), 1);
    EXPECT_EQ(View("6S").face.color, GuiCard::kFaceChosen);
    // The list may hold null entries, which are passed over.
    gui.ClearArrangeCardsColor({&View("6S"), nullptr});
    EXPECT_EQ(View("6S").face.color, GuiCard::kFaceNormal);
    gui.CardToPlace(Card{99, 0, 0, 0}, {0, 0}, &layerplayers, {.face = GUIField::CardFace::Up});
    EXPECT_EQ(CardSounds(), 3u);  // no view, nothing happens
}

// --- hands and trick piles -----------------------------------------------------------------------

TEST_F(FieldTest, HandsLieOnArcsWithTheFirstCardLeftmostAndLeaningLeft) {
    struct Case {
        int seat;
        const char* hand;
        float half;  // half the chord
        float radius, offsetY, scaler;
        bool faceUp;
    };
    const float pi = 3.14159265f;
    const Case table[] = {
        {0, "6S 7S 8S", kCardW / 1.2f, 500, 50, 1.3f, true},            // the person's hand
        {0, "6S 7S 8S 9S", kCardW / 1.2f * 1.5f, 500, 50, 1.3f, true},  // chord w / 1.2 x 3
        {0, "6S", 0, 500, 50, 1.3f, true},
        {1, "6H 7H 8H", 15, 200, -50, 0.5f, false},  // a robot's, small and face down
        {2, "6C 7C 8C", 15, 200, -50, 0.5f, true},   // a person's at a far place: small, face up
    };
    for (const Case& c : table) {
        // All the hands are emptied first, because the rows reuse seats and cards and an earlier
        // hand would otherwise be laid out along with the new one.
        for (Cards& hand : cards().cardshandlist) hand.cardslist.clear();
        cards().Hand(c.seat)->cardslist = ParseCards(c.hand);
        Show();
        const std::vector<Card> hand = ParseCards(c.hand);
        const float alpha = std::asin(c.half / c.radius) * 180 / pi;
        const Vec2 place = places[static_cast<size_t>(c.seat)];
        for (size_t i = 0; i < hand.size(); ++i) {
            const GuiCard& view = *gui.GetGuiCard(hand[i]);
            // A single card has no gaps to divide the angle by, so it is handled apart: the
            // formula would divide zero by zero.
            const float theta = hand.size() == 1 ? 0
                                                 : alpha - 2 * alpha * static_cast<float>(i) /
                                                               static_cast<float>(hand.size() - 1);
            const float rad = theta * pi / 180;
            EXPECT_NEAR(Tilt(view), theta, 1e-3) << c.hand << " #" << i;
            // The sine is subtracted because a positive angle leans to the left, and the card has
            // to lie on that same side.
            EXPECT_NEAR(Target(view).x, place.x - c.radius * std::sin(rad), 1e-2) << c.hand;
            EXPECT_NEAR(Target(view).y, place.y + c.offsetY + c.radius * std::cos(rad) - c.radius,
                        1e-2)
                << c.hand;
            EXPECT_EQ(view.IsFaceUp(), c.faceUp);
            EXPECT_EQ(view.parent(), &layerplayers);
            EXPECT_NEAR(view.ScaleTarget().x, view.startScale.x * c.scaler, 1e-6);
        }
        // The ends lie half a chord either side of the place.
        EXPECT_NEAR(Target(*gui.GetGuiCard(hand.front())).x, place.x - c.half, 1e-2);
        EXPECT_NEAR(Target(*gui.GetGuiCard(hand.back())).x, place.x + c.half, 1e-2);
        EXPECT_GE(Tilt(*gui.GetGuiCard(hand.front())), 0);
    }
}

TEST_F(FieldTest, TrickPilesLieTurnedFaceDownByThePlaces) {
    cards().Trick(0)->cardslist = ParseCards("6S 7S");
    cards().Trick(1)->cardslist = ParseCards("8H");
    Show();
    // Halves and whole numbers of this size are exact in a float, so the points can be compared
    // without a tolerance.
    EXPECT_EQ(Target(View("6S")), (Vec2{0, -450 + 50 - 100}));
    EXPECT_EQ(Target(View("7S")), (Vec2{0.5f, -450 + 50 - 100 + 0.5f}));
    EXPECT_EQ(Tilt(View("6S")), 20);
    // The far pile lies across between the place's label and the hand, a little smaller.
    EXPECT_EQ(Target(View("8H")), (Vec2{0, 450 - 50 + 74}));
    EXPECT_EQ(Tilt(View("8H")), 90);
    EXPECT_FALSE(View("6S").IsFaceUp());
    EXPECT_EQ(View("6S").parent(), &layerdeck);
    EXPECT_NEAR(View("8H").ScaleTarget().x, View("8H").startScale.x * 0.45f, 1e-6);
}

// At half a unit per card the eighth card would be shifted by 3.5 and the ninth by 4. Both stop at
// 2, so a long pile does not creep away from its place.
TEST_F(FieldTest, AFullTrickPileThickensOnlyByItsFirstCards) {
    cards().Trick(1)->cardslist = ParseCards("6S 7S 8S 9S JS QS KS 10S AS");
    Show();
    EXPECT_EQ(Target(View("10S")), (Vec2{2, 450 - 50 + 74 + 2}));
    EXPECT_EQ(Target(View("AS")), Target(View("10S")));
}

TEST_F(FieldTest, AFreshDealGathersAtThePlacesThenSpreadsAfterAThirdOfASecond) {
    cards().Hand(0)->cardslist = ParseCards("6S 7S 8S");
    cards().Hand(1)->cardslist = ParseCards("6H 7H 8H");
    state().gameTurn.gameHistory.anyeventcards = GameHistoryEnyEvent::prepare;
    Show();
    // The redraw uses the event up, so a later redraw of the same deal does not gather the cards
    // again.
    EXPECT_EQ(state().gameTurn.gameHistory.anyeventcards, GameHistoryEnyEvent::none);
    for (const char* card : {"6S", "7S", "8S"}) {
        // The gathering point is the top of the hand's arc, -450 + 50 for seat 0 and 450 - 50 for
        // seat 1. The cards already have the hand's layer and scale here, and only their place and
        // side change when they spread.
        EXPECT_EQ(Target(View(card)), (Vec2{0, -400})) << card;
        EXPECT_FALSE(View(card).IsFaceUp());
        EXPECT_NEAR(View(card).ScaleTarget().x, View(card).startScale.x * 1.3f, 1e-6);
        EXPECT_EQ(View(card).parent(), &layerplayers);
    }
    EXPECT_EQ(Target(View("7H")), (Vec2{0, 400}));

    // A newer deal 0.2 s later restarts the wait.
    Seconds(0.2);
    state().gameTurn.gameHistory.anyeventcards = GameHistoryEnyEvent::prepare;
    gui.RedrawGUIField();
    // This is 0.48 s after the first deal but 0.28 s after the second. A wait left over from the
    // first would have spread the cards by now, so finding them still gathered shows that it was
    // dropped.
    Seconds(0.28);
    EXPECT_EQ(Target(View("6S")), (Vec2{0, -400}));
    // Now 0.32 s have passed since the second deal, and the hands spread without another redraw
    // being asked for.
    Seconds(0.04);
    EXPECT_LT(Target(View("6S")).x, -50);  // spread: the first card leftmost
    EXPECT_TRUE(View("6S").IsFaceUp());
    EXPECT_GT(Target(View("8H")).x, 5);
    EXPECT_FALSE(View("8H").IsFaceUp());
}

// --- hit test ------------------------------------------------------------------------------------

TEST_F(FieldTest, HitTestTakesTheNearestViewWithinTwoThirdsOfItsHeight) {
    cards().deck = Pile("6S 7S 8S 9S");
    gui.MakesOnField();
    GuiCard& a = View("6S");
    GuiCard& b = View("7S");
    GuiCard& c = View("8S");
    GuiCard& twin = View("9S");  // at the same point as a, later in the list
    // The views are set down by hand and no redraw follows, so no movement changes these places
    // while the test runs.
    a.anchoredPosition = {0, 0};
    b.anchoredPosition = {50, 0};
    c.anchoredPosition = {30, 0};
    twin.anchoredPosition = {0, 0};
    // The null entry must be skipped. The order also matters, since a tie goes to the view that
    // comes first.
    const std::vector<GuiCard*> list{&a, &b, nullptr, &c, &twin};
    struct Case {
        Vec3 pos;  // canvas units; the field's centre is (360, 640)
        GuiCard* want;
    };
    const Case table[] = {
        {{388, 640, 0}, &c},         // 2 from c, 22 from b, 28 from a
        {{360, 640, 0}, &a},         // a tie with its twin: the earlier stays
        {{360, 749, 0}, &a},         // 109, within 110
        {{360, 751, 0}, nullptr},    // 111: beyond two thirds of 165
        {{360, 640, 200}, nullptr},  // depth counts
    };
    for (const Case& row : table) {
        EXPECT_EQ(gui.GetGuiCard(row.pos, list), row.want) << row.pos.x << "," << row.pos.y;
    }
    // A card so large that two thirds of it pass the bound: the bound of 500 still holds.
    a.SetProportionsScaleX(1000);
    EXPECT_EQ(gui.GetGuiCard({360, 640 + 499, 0}, {&a}), &a);
    EXPECT_EQ(gui.GetGuiCard({360, 640 + 501, 0}, {&a}), nullptr);
}

// --- marking -------------------------------------------------------------------------------------

TEST_F(FieldTest, MarksPlayableCardsGreenAndRefusedHandsRedOnlyOnThisDevicesTurn) {
    const Color none = GuiCard::kShadowNeutral;
    const Color green = GuiCard::kShadowPlayable;
    const Color red = GuiCard::kShadowRefused;
    struct Case {
        const char* what;
        GameType gametype;
        PlayerTurnType turntype;
        PlayerTurnEvent turnevent;
        bool isturn, markcards;
        const char* lead;
        Color six, seven, eight;  // shadows of 6S 7H 8S
    };
    const GameType single = GameType::Single;
    const PlayerTurnType cover = PlayerTurnType::Cover, lead = PlayerTurnType::Throw;
    const PlayerTurnEvent turn = PlayerTurnEvent::Turn;
    const Case table[] = {
        {"leading after 9S", single, lead, turn, true, true, "9S", green, none, green},
        {"covering 7S", single, cover, turn, true, true, "7S", none, none, green},
        {"passing", single, cover, PlayerTurnEvent::Pass, true, true, "7S", red, red, red},
        {"nothing beats AT", single, cover, turn, true, true, "AT", red, red, red},
        {"moved already", single, lead, turn, false, true, "9S", none, none, none},
        {"marking off", single, lead, turn, true, false, "9S", none, none, none},
        {"friend game", GameType::Friend, lead, turn, true, true, "9S", none, none, none},
    };
    cards().Hand(0)->cardslist = ParseCards("6S 7H 8S");
    cards().trumplist = Pile("6T");
    for (const Case& c : table) {
        cards().fieldlist = {Pile(c.lead), Pile("")};
        cards().throwline = 0;
        cards().coverline = 1;
        Show();
        // The rows that expect a neutral or red 6S thus also show that the old mark is replaced
        // and not merely left alone.
        View("6S").shadow.color = green;  // left over from an earlier turn
        state().gameSettings.indexgametype = c.gametype;
        state().gameTurn.playerturnindex = 0;
        *state().gameTurn.Turn(0) = TurnPlayers{c.turntype, c.turnevent, c.isturn};
        world.core().configSystem.markcards = c.markcards;
        gui.MarkerPlayerCards(0);
        EXPECT_EQ(View("6S").shadow.color, c.six) << c.what;
        EXPECT_EQ(View("7H").shadow.color, c.seven) << c.what;
        EXPECT_EQ(View("8S").shadow.color, c.eight) << c.what;
    }
    gui.NormShadowCard();
    EXPECT_EQ(View("8S").shadow.color, none);
}

// --- untrusted state -----------------------------------------------------------------------------

TEST_F(FieldTest, DamagedStateIsSkippedWithoutHarm) {
    cards().deck = Pile("6S");
    cards().Hand(0)->cardslist = {Card{99, 6, 0, 0}, MakeCard(1, 9)};
    cards().Hand(3)->cardslist = ParseCards("7S 8S");  // seat 3 has no place
    cards().fieldlist = {Pile("10H"), Pile("")};
    Show();
    // The five are 6S, 9H, 7S, 8S and 10H. The card with index 99 gets none, while the cards of
    // seat 3 do, although there is nowhere to lay them.
    EXPECT_EQ(gui.guicardslist().size(), 5u);
    EXPECT_EQ(Target(View("7S")), (Vec2{0, 0}));  // left where it was made
    // The card without a view keeps its slot in seat 0's fan: 9H is the right one of two.
    EXPECT_NEAR(Target(View("9H")).x, kCardW / 1.2f / 2, 1e-2);

    // Fewer hands, piles and turn entries than players; line indexes and seats out of range.
    cards().cardshandlist.resize(1);
    cards().cardstricklist.clear();
    cards().throwline = -4;
    cards().coverline = 77;
    state().gameTurn.turnPlayers.resize(1);
    *state().gameTurn.Turn(0) = TurnPlayers{PlayerTurnType::Cover, PlayerTurnEvent::Turn, true};
    state().gameTurn.playerturnindex = 9;
    // This also starts the delayed spread, which then has to run in the half second below with
    // most of the hands already gone.
    state().gameTurn.gameHistory.anyeventcards = GameHistoryEnyEvent::prepare;
    gui.RedrawGUIField();
    gui.UpdateField();
    gui.UpdateCenterAndArange();
    for (int seat : {-1, 0, 1, 3, 9}) {
        gui.ArrangePlayerCards(seat, 0);
        gui.MarkerPlayerCards(seat);
    }
    // With a valid seat on turn again, the marking gets past the seat check and meets the line
    // indexes -4 and 77.
    state().gameTurn.playerturnindex = 0;
    gui.MarkerPlayerCards(0);
    Seconds(0.5);
    cards().cardshandlist.clear();
    cards().fieldlist.clear();
    gui.UpdateField();
    gui.UpdateCenterAndArange();
    Seconds(0.5);
    EXPECT_EQ(gui.guicardslist().size(), 5u);
    // With its hand gone from the state, the card is no longer laid out and keeps the last place
    // it was sent to.
    EXPECT_NEAR(Target(View("9H")).x, kCardW / 1.2f / 2, 1e-2);
}

}  // namespace
}  // namespace torva::test

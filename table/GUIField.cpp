// The table layout: where every card view lies.
#include "table/GUIField.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/CoreController.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "table/CardImages.h"
#include "table/GuiCard.h"
#include "ui/AudioController.h"

namespace torva {

namespace {

// Every card is this many units wide before its placing scale.
constexpr float kCardWidth = 110;
// The trick piles: the person's tilted under the hand; the others' lying across between the
// place's combination label and the hand, this far above the hand and this much smaller.
constexpr float kNearPileTurn = 20;
constexpr float kFarPileTurn = 90;
constexpr float kFarPileAboveHand = 74;
constexpr float kFarPileScale = 0.9f;
constexpr size_t kPileSteps = 4;
// The trump cards: this far below the stock (room for its count), fanned this many degrees either
// way and stepped this far apart when there are several.
constexpr float kTrumpBelowStock = 55;
constexpr float kTrumpFan = 12;
constexpr float kTrumpStep = 26;
// How far beside the far place of a two-player table its hand lies.
constexpr float kHandBesidePlace = 200;
// A view that jumps further than this makes the card sound.
constexpr float kHitDistance = 100;
// The hit test never reaches further than this.
constexpr float kHitBound = 500;

constexpr float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}
constexpr float Degrees(float radians) {
    return radians * 180.0f / std::numbers::pi_v<float>;
}

float Length(Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

GUIField::GUIField(CoreController& core, AudioController& audio, Node& field, Node& layerdeck,
                   Node& layercenter, Node& layerplayers, Image& trumpImage,
                   const CardImages& images, std::function<std::optional<Vec2>(int seat)> placeOf)
    : coreController(core),
      audio_(audio),
      field_(field),
      layerdeck_(layerdeck),
      layercenter_(layercenter),
      layerplayers_(layerplayers),
      trumpImage_(trumpImage),
      images_(images),
      placeOf_(std::move(placeOf)) {}

// The pending spread would call back into this object.
GUIField::~GUIField() {
    dealSpread_.Cancel();
}

const std::vector<GuiCard*>& GUIField::guicardslist() const {
    return guicardslist_;
}

// --- building the views --------------------------------------------------------------------------

void GUIField::MakesOnField() {
    dealSpread_.Cancel();
    for (GuiCard* view : guicardslist_) view->Destroy();
    guicardslist_.clear();
    byIndex_.fill(nullptr);
    const float width = field_.Size().x;
    DeckPoint = {-width / 2, 0};
    BeatoffPoint = {width / 2, 0};

    const CardsOnField& field = coreController.gameState.cardsonfield;
    auto makeAll = [this](const Cards& pile) {
        for (const Card& card : pile.cardslist) MakeView(card);
    };
    makeAll(field.deck);
    makeAll(field.beatoff);
    for (const Cards& line : field.fieldlist) makeAll(line);
    for (const Cards& hand : field.cardshandlist) makeAll(hand);
    for (const Cards& trick : field.cardstricklist) makeAll(trick);
}

void GUIField::MakeView(const Card& card) {
    // A damaged state may name a card twice or a card that no deck holds: one view per real card
    // keeps the table at 52 views at most.
    if (card.cardindex < 0 || card.cardindex >= kCardIndexes || GetGuiCard(card) != nullptr) return;
    GuiCard& view = layerdeck_.Add<GuiCard>("card" + std::to_string(card.cardindex));
    view.SetGuiCell();
    view.SetProportionsScaleX(kCardWidth);
    view.cardindex = card.cardindex;
    view.anchoredPosition = {0, 0};
    guicardslist_.push_back(&view);
    byIndex_[static_cast<size_t>(card.cardindex)] = &view;
    ShowPictures(view);
}

void GUIField::RefreshPictures() {
    for (GuiCard* view : guicardslist_) ShowPictures(*view);
}

void GUIField::ShowPictures(GuiCard& view) const {
    view.face.sprite = images_.Face(view.cardindex);
    view.shirt.sprite = images_.back;
}

// --- sending a view ------------------------------------------------------------------------------

void GUIField::CardToPlace(const Card& card, Vec2 place, Node* layer, const CardPlacing& how) {
    GuiCard* view = GetGuiCard(card);
    if (view == nullptr) return;
    // Kept where it is on the canvas, so the travel starts from there.
    if (layer != nullptr && view->parent() != layer) view->SetParent(*layer);
    if (how.order == CardOrder::Top) view->SetSiblingIndex(-1);
    if (how.order == CardOrder::Bottom) view->SetSiblingIndex(0);

    const Vec3 target = view->MoveTarget();
    const float jump = Length({place.x - target.x, place.y - target.y, 0});
    const bool faceUp = how.face == CardFace::Up;
    if (jump > kHitDistance || faceUp != view->IsFaceUp()) audio_.PlayCardHit();
    if (how.color != kKeepColor) view->face.color = how.color;
    view->FaceUp(faceUp);
    // The table's angles turn counter-clockwise (a fan's first card leans left); the scene's
    // rotation turns clockwise.
    view->TravelTo(place, {0, 0, -how.rotate}, view->startScale * how.scale);
}

// --- redrawing -----------------------------------------------------------------------------------

void GUIField::RedrawGUIField() {
    UpdateDeckCardsToPlace();
    UpdateBeatoffToPlace();
    UpdateTrump();
    UpdateCardsToCenterPlace();
    UpdatePlayersCards();
}

void GUIField::UpdateField() {
    NormShadowCard();
    RedrawGUIField();
}

void GUIField::UpdateCenterAndArange() {
    NormShadowCard();
    UpdateCardsToCenterPlace();
    ArrangePlayerCards(coreController.gameState.gameTurn.playerturnindex, -1);
}

void GUIField::UpdateDeckCardsToPlace() {
    // The first card of the deck ends on top; each one below lies half a unit lower and further
    // right. A trump card under the deck keeps its slot in the count.
    const std::vector<Card>& deck = coreController.gameState.cardsonfield.deck.cardslist;
    const int count = static_cast<int>(deck.size());
    for (int i = count - 1; i >= 0; --i) {
        const Card& card = deck[static_cast<size_t>(i)];
        if (coreController.cardsController.EqualWithTrump(card)) continue;
        const GuiCard* view = GetGuiCard(card);
        if (view == nullptr) continue;
        const float k = static_cast<float>(count - 1 - i);
        const Vec2 at = DeckPoint + Vec2{-view->ScaleSize().x * 0.25f - k * 0.5f, k * 0.5f};
        CardToPlace(card, at, &layerdeck_,
                    {.scale = deckbitoscaler, .color = GuiCard::kFaceNormal});
    }
}

void GUIField::UpdateBeatoffToPlace() {
    for (const Card& card : coreController.gameState.cardsonfield.beatoff.cardslist) {
        CardToPlace(card, BeatoffPoint, &layerdeck_,
                    {.scale = deckbitoscaler, .color = GuiCard::kFaceNormal});
    }
}

void GUIField::UpdateTrump() {
    trumpImage_.SetActive(false);
    const CardsOnField& field = coreController.gameState.cardsonfield;
    if (field.deck.cardslist.empty()) {
        // With the stock gone only the trump suit's sign remains.
        const int suit = coreController.cardsController.GetTrump().suit;
        if (suit < 0 || suit > 3) return;
        trumpImage_.sprite = images_.Suit(suit);
        trumpImage_.SetActive(true);
        return;
    }
    const std::vector<Card>& trumps = field.trumplist.cardslist;
    const int count = static_cast<int>(trumps.size());
    for (int i = 0; i < count; ++i) {
        const Card& card = trumps[static_cast<size_t>(i)];
        const GuiCard* view = GetGuiCard(card);
        const Vec2 size = view != nullptr ? view->ScaleSize() : Vec2{kCardWidth, kCardWidth * 1.5f};
        // Upright under the stock and its count, its corner index and pips in full view; several
        // trump cards fan out to the right, each index still showing.
        const float angle = count == 1 ? 0
                                       : kTrumpFan - 2 * kTrumpFan * static_cast<float>(i) /
                                                         static_cast<float>(count - 1);
        const Vec2 at = DeckPoint + Vec2{-size.x * 0.25f + static_cast<float>(i) * kTrumpStep,
                                         -size.y - kTrumpBelowStock};
        CardToPlace(card, at, &layerdeck_,
                    {.face = CardFace::Up,
                     .scale = deckbitoscaler,
                     .rotate = angle,
                     .order = CardOrder::Bottom});
    }
}

void GUIField::UpdateCardsToCenterPlace() {
    const std::vector<Cards>& lines = coreController.gameState.cardsonfield.fieldlist;
    if (lines.empty() || guicardslist_.empty()) return;
    const Vec2 area = layercenter_.Size();
    const Vec2 card = guicardslist_.front()->ScaleSize();
    const float n = static_cast<float>(lines.front().cardslist.size());
    const float c = static_cast<float>(lines.size()) - (lines.back().cardslist.empty() ? 1 : 0);
    // A long lead overlaps so that the row spans the centre exactly; many answers crowd likewise.
    float s = card.x + 5;
    if (s * n > area.x && n > 1) s = (area.x - card.x) / (n - 1);
    float v = card.y / 3;
    if (card.y + card.y * (c - 1) / 3 > area.y && c > 1) v = (area.y - card.y) / (c - 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Cards& line = lines[i];
        // Cards given up in a pass lie face down.
        const CardFace face = line.flag != 0 ? CardFace::Down : CardFace::Up;
        for (size_t j = 0; j < line.cardslist.size(); ++j) {
            const float x = s * static_cast<float>(j) - (s * n - 1) / 2 + s / 2;
            const float y = (v * c - 1) / 2 - v / 2 - v * static_cast<float>(i);
            CardToPlace(line.cardslist[j], {x, y}, &layercenter_,
                        {.face = face, .scale = centercardscaler});
        }
    }
}

// --- the players' cards --------------------------------------------------------------------------

void GUIField::UpdatePlayersCards() {
    GameHistory& history = coreController.gameState.gameTurn.gameHistory;
    if (history.anyeventcards != GameHistoryEnyEvent::prepare) {
        Cardstoplayerplaces();
        return;
    }
    // A fresh deal: the hands gather face down at the places, then spread; a newer deal restarts
    // the wait.
    history.anyeventcards = GameHistoryEnyEvent::none;
    GatherDeal();
    dealSpread_.Cancel();
    dealSpread_ = field_.scene().scheduler().After(
        kDealSpreadSeconds, [this] { Cardstoplayerplaces(); }, &field_);
}

void GUIField::GatherDeal() {
    const int seats = coreController.gameState.players.Count();
    for (int seat = 0; seat < seats; ++seat) {
        const std::optional<Vec2> place = placeOf_(seat);
        const std::vector<Card>* hand = HandOf(seat);
        if (!place || hand == nullptr) continue;
        const bool near = IsNearSeat(seat);
        const Vec2 point = *place + Vec2{0, near ? playeroffsetY : otherplayeroffsetY};
        const float scaler = near ? playercardscaler : otherplayercardscaler;
        for (const Card& card : *hand) {
            CardToPlace(card, point, &layerplayers_, {.scale = scaler});
        }
    }
}

void GUIField::Cardstoplayerplaces() {
    CardsOnField& field = coreController.gameState.cardsonfield;
    const int seats = coreController.gameState.players.Count();
    for (int seat = 0; seat < seats; ++seat) {
        const std::optional<Vec2> place = placeOf_(seat);
        if (!place) continue;
        const Cards* trick = field.Trick(seat);
        if (IsNearSeat(seat)) {
            if (trick != nullptr) {
                UpdateTrickCardsToPlayerPlace(trick->cardslist,
                                              *place + Vec2{0, playeroffsetY - 100},
                                              playercardscaler, kNearPileTurn);
            }
            ArrangePlayerCardsAt(seat, *place, -1);
            continue;
        }
        if (trick != nullptr) {
            // Lying across in the gap between the place's combination label and the hand below,
            // so the label is never covered.
            UpdateTrickCardsToPlayerPlace(trick->cardslist,
                                          *place + Vec2{0, otherplayeroffsetY + kFarPileAboveHand},
                                          otherplayercardscaler * kFarPileScale, kFarPileTurn);
        }
        ArrangePlayerCards(seat, -1);
    }
}

void GUIField::UpdateTrickCardsToPlayerPlace(const std::vector<Card>& trick, Vec2 point,
                                             float scaler, float turn) {
    for (size_t i = 0; i < trick.size(); ++i) {
        // The pile thickens only so far, so a full pile keeps to its place.
        const float step = static_cast<float>(std::min<size_t>(i, kPileSteps)) * 0.5f;
        CardToPlace(trick[i], point + Vec2{step, step}, &layerdeck_,
                    {.scale = scaler, .rotate = turn});
    }
}

void GUIField::ArrangePlayerCards(int seat, int select) {
    if (HandOf(seat) == nullptr) return;
    const std::optional<Vec2> place = placeOf_(seat);
    if (place) ArrangePlayerCardsAt(seat, *place, select);
}

void GUIField::ArrangePlayerCardsAt(int seat, Vec2 place, int select) {
    const std::vector<Card>* hand = HandOf(seat);
    if (hand == nullptr) return;
    if (!IsNearSeat(seat)) {
        // A place along the far edge: the small fan below it, face up for a person on this
        // screen (so a shared screen shows every hand where its player sits).
        // The only far place of a two-player table has its sides free: the hand lies beside
        // it, level with it, clear of the led cards that reach up under the place.
        const bool beside = coreController.gameState.players.Count() == 2;
        const Vec2 at = beside ? place + Vec2{kHandBesidePlace, 0} : place;
        ArrangeCards(*hand, at, beside ? 0 : otherplayeroffsetY, otherplayerradius, otherplayerarea,
                     ShownFaceUp(seat) ? CardFace::Up : CardFace::Down, select,
                     otherplayercardscaler);
        return;
    }
    playerarea = CalculateSizeArea(*hand);
    ArrangeCards(*hand, place, playeroffsetY, playerradius, playerarea,
                 ShownFaceUp(seat) ? CardFace::Up : CardFace::Down, select, playercardscaler);
}

void GUIField::ArrangeCards(const std::vector<Card>& cards, Vec2 place, float offsetY, float radius,
                            float sizearea, CardFace face, int /*select*/, float scaler) {
    // The cards lie on an arc of `radius` whose chord is `sizearea`: the first leftmost and
    // leaning left, the last rightmost and leaning right. A chord longer than the circle's
    // diameter stops at a half circle.
    const size_t count = cards.size();
    if (count == 0) return;
    const float half = sizearea / 2;
    const float alpha =
        Degrees(std::atan2(half, std::sqrt(std::max(0.0f, radius * radius - half * half))));
    for (size_t i = 0; i < count; ++i) {
        const float theta =
            count == 1 ? 0
                       : alpha - 2 * alpha * static_cast<float>(i) / static_cast<float>(count - 1);
        const Vec2 at{place.x - radius * std::sin(Radians(theta)),
                      place.y + offsetY + radius * std::cos(Radians(theta)) - radius};
        CardToPlace(cards[i], at, &layerplayers_, {.face = face, .scale = scaler, .rotate = theta});
    }
}

float GUIField::CalculateSizeArea(const std::vector<Card>& hand) {
    if (hand.empty()) return 0;
    const GuiCard* first = GetGuiCard(hand.front());
    const float w = first != nullptr ? first->ScaleSize().x : kCardWidth;
    const float spread = w / 1.2f * static_cast<float>(hand.size() - 1);
    // A field narrower than one card and its margins leaves no chord at all.
    return std::max(0.0f, std::min(spread, field_.Size().x - w - 140));
}

bool GUIField::IsNearSeat(int seat) const {
    if (handOver_) return seat == handOver_->nearSeat;
    return seat == std::max(0, coreController.localplayer.dataplayer.playerindex);
}

bool GUIField::ShownFaceUp(int seat) {
    if (handOver_) return seat == handOver_->shownSeat;
    if (seat == coreController.localplayer.dataplayer.playerindex) return true;
    const Player* player = coreController.gameState.players.At(seat);
    return player != nullptr && player->dataplayer.playertype == PlayerType::Human;
}

const std::vector<Card>* GUIField::HandOf(int seat) {
    const Cards* hand = coreController.gameState.cardsonfield.Hand(seat);
    return hand == nullptr ? nullptr : &hand->cardslist;
}

// --- marking and finding -------------------------------------------------------------------------

void GUIField::MarkerPlayerCards(int seat) {
    NormShadowCard();
    GameState& state = coreController.gameState;
    // Only on this device's own turn, or in a game passed from hand to hand on the hand shown.
    const bool own =
        handOver_ ? seat == handOver_->shownSeat : coreController.playersController.IsCurrentTurn();
    if (!coreController.configSystem.markcards || !own) return;
    const Player* player = state.players.At(seat);
    const TurnPlayers* entry = state.gameTurn.Turn(seat);
    const std::vector<Card>* hand = HandOf(seat);
    if (player == nullptr || entry == nullptr || !entry->isturn || hand == nullptr) return;
    if (entry->turnevent == PlayerTurnEvent::Pass) {
        ColourShadows(*hand, GuiCard::kShadowRefused);
        return;
    }
    const std::vector<Card> allowed = coreController.logic.GetThrowCardsByTurnType(*player);
    if (allowed.empty()) {
        ColourShadows(*hand, GuiCard::kShadowRefused);
    } else {
        ColourShadows(allowed, GuiCard::kShadowPlayable);
    }
}

void GUIField::ColourShadows(const std::vector<Card>& cards, Color color) {
    for (const Card& card : cards) {
        if (GuiCard* view = GetGuiCard(card)) view->shadow.color = color;
    }
}

void GUIField::NormShadowCard() {
    for (GuiCard* view : guicardslist_) view->shadow.color = GuiCard::kShadowNeutral;
}

void GUIField::ClearArrangeCardsColor(const std::vector<GuiCard*>& list) {
    for (GuiCard* view : list) {
        if (view != nullptr) view->face.color = GuiCard::kFaceNormal;
    }
}

bool GUIField::SwapViews(int a, int b) {
    GuiCard* first = GetGuiCard(Card{a, 0, 0, 0});
    GuiCard* second = GetGuiCard(Card{b, 0, 0, 0});
    if (first == nullptr || second == nullptr || first == second) return false;
    // The nodes keep the names they were made with: nothing looks a view up by its name.
    std::swap(first->cardindex, second->cardindex);
    std::swap(byIndex_[static_cast<size_t>(a)], byIndex_[static_cast<size_t>(b)]);
    ShowPictures(*first);
    ShowPictures(*second);
    return true;
}

GuiCard* GUIField::GetGuiCard(const Card& card) {
    if (card.cardindex < 0 || card.cardindex >= kCardIndexes) return nullptr;
    return byIndex_[static_cast<size_t>(card.cardindex)];
}

GuiCard* GUIField::GetGuiCard(Vec3 pos, const std::vector<GuiCard*>& list) {
    // The nearest view within two thirds of its height; on a tie the earlier one stays.
    GuiCard* kept = nullptr;
    float nearest = kHitBound;
    for (GuiCard* view : list) {
        if (view == nullptr) continue;
        const float d = Length(view->WorldPosition() - pos);
        if (d < nearest && d < view->ScaleSize().y * 2 / 3) {
            nearest = d;
            kept = view;
        }
    }
    return kept;
}

}  // namespace torva

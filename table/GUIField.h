// The table layout: one card view for each card of the game, each sent to where the game state says
// its card lies (deck, trump, beaten-off pile, the centre lines, the hands and the trick piles). It
// decides nothing about the game; it also answers the move input's hit tests and marks the cards
// the player may play.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Scheduler.h"

namespace torva {

class AudioController;
class CoreController;
class GuiCard;
class Image;
class Node;
struct Card;
struct CardImages;

class GUIField {
public:
    // A `color` of CardPlacing that leaves the face colour as it is.
    static constexpr Color kKeepColor{0, 0, 0, 0};
    enum class CardFace { Down, Up };
    // Where the view goes among its layer's children.
    enum class CardOrder { Top, Bottom, AsIs };
    // How a view is sent to its place: `scale` times the base scale, `rotate` degrees
    // counter-clockwise, `color` the face colour unless kKeepColor.
    struct CardPlacing {
        CardFace face = CardFace::Down;
        float scale = 1;
        float rotate = 0;
        Color color = kKeepColor;
        CardOrder order = CardOrder::Top;
    };
    // A game passed from hand to hand: the seat drawn at the near edge and the one hand shown
    // face up (-1: none); every other hand lies face down, and only the shown hand is marked.
    struct HandOver {
        int nearSeat = 0;
        int shownSeat = -1;
    };
    // The pause between gathering a fresh deal at the places and spreading the hands.
    static constexpr double kDealSpreadSeconds = 0.3;

    // `field`: the table area; the three layers are stretched over it (same rectangle, centre
    // origin), `layercenter` may be a smaller centred child rectangle (its size is the centre
    // area W x H). `placeOf(seat)` answers the anchored position (centre origin, canvas units,
    // y up) of a player's place in the same coordinates as the layers, or none.
    GUIField(CoreController& core, AudioController& audio, Node& field, Node& layerdeck,
             Node& layercenter, Node& layerplayers, Image& trumpImage, const CardImages& images,
             std::function<std::optional<Vec2>(int seat)> placeOf);
    ~GUIField();
    GUIField(const GUIField&) = delete;
    GUIField& operator=(const GUIField&) = delete;

    // Drops the views of the last game and makes one for every card of this one.
    void MakesOnField();
    // Gives every view the face and back the picture names now choose; a new choice in the
    // settings reaches the running table without remaking it.
    void RefreshPictures();
    // Sends every view to its card's place.
    void RedrawGUIField();
    void UpdateField();
    // After a card is laid: the centre lines and the current player's hand.
    void UpdateCenterAndArange();
    // Fans the hand of a player shown face up (the local or a Human player). `select` names a
    // chosen card; it does not move the hands these games deal.
    void ArrangePlayerCards(int seat, int select);
    void UpdateCardsToCenterPlace();
    // Colours the shadows of the cards the player may play now (green), or the whole hand red
    // when the player passes or may play nothing.
    void MarkerPlayerCards(int seat);
    void NormShadowCard();
    void ClearArrangeCardsColor(const std::vector<GuiCard*>& list);
    // The views of cards `a` and `b` exchange identities (face pictures and card indexes) where
    // they lie; false, and nothing changed, unless both cards have a view. Meant for two views
    // lying face down, whose exchange the table does not show.
    bool SwapViews(int a, int b);
    // The view of a card, none when it has none.
    GuiCard* GetGuiCard(const Card& card);
    // `pos` in canvas units (world, y up, as Node::WorldPosition); compares with each view's
    // WorldPosition.
    GuiCard* GetGuiCard(Vec3 pos, const std::vector<GuiCard*>& list);
    // Sends one view to `place` (anchored in `layer`, or in its present layer when none).
    void CardToPlace(const Card& card, Vec2 place, Node* layer, const CardPlacing& how);
    const std::vector<GuiCard*>& guicardslist() const;
    // None: the hands as the seats' kinds show them (the local player's and people's face up).
    void SetHandOver(std::optional<HandOver> view) { handOver_ = view; }
    const std::optional<HandOver>& handOver() const { return handOver_; }

    Vec2 DeckPoint, BeatoffPoint;
    float playercardscaler = 1.3f, playerradius = 500, playerarea = 30, playeroffsetY = 50,
          otherplayercardscaler = 0.5f, otherplayerradius = 200, otherplayerarea = 30,
          otherplayeroffsetY = -50, centercardscaler = 1, deckbitoscaler = 1;

private:
    void MakeView(const Card& card);
    void ShowPictures(GuiCard& view) const;
    void UpdateDeckCardsToPlace();
    void UpdateBeatoffToPlace();
    void UpdateTrump();
    void UpdatePlayersCards();
    void GatherDeal();
    void Cardstoplayerplaces();
    void UpdateTrickCardsToPlayerPlace(const std::vector<Card>& trick, Vec2 point, float scaler,
                                       float turn);
    // ArrangePlayerCards with the place already found.
    void ArrangePlayerCardsAt(int seat, Vec2 place, int select);
    void ArrangeCards(const std::vector<Card>& cards, Vec2 place, float offsetY, float radius,
                      float sizearea, CardFace face, int select, float scaler);
    float CalculateSizeArea(const std::vector<Card>& hand);
    // The local player and Human players see their cards face up, large, at the bottom of the
    // place; the others small and face down. Passed from hand to hand, only the shown seat's.
    bool ShownFaceUp(int seat);
    // The seat at the near edge (the local player's, or the hand-over's): the large fan above its
    // place; every other seat has the small fan below its place along the far edge.
    bool IsNearSeat(int seat) const;
    const std::vector<Card>* HandOf(int seat);
    void ColourShadows(const std::vector<Card>& cards, Color color);

    CoreController& coreController;
    AudioController& audio_;
    Node& field_;
    Node& layerdeck_;
    Node& layercenter_;
    Node& layerplayers_;
    Image& trumpImage_;
    const CardImages& images_;
    std::function<std::optional<Vec2>(int seat)> placeOf_;
    std::vector<GuiCard*> guicardslist_;
    // Card indexes run 13 x suit + face - 2 over four suits.
    static constexpr int kCardIndexes = 52;
    // The same views by card index, for the lookups of every placing.
    std::array<GuiCard*, kCardIndexes> byIndex_{};
    TaskHandle dealSpread_;
    std::optional<HandOver> handOver_;
};

}  // namespace torva

// The player menu of an online game.
#include "online/PlayerMenu.h"

#include <algorithm>
#include <charconv>

#include "core/CoreController.h"
#include "menus/MenuStatistics.h"
#include "online/NetController.h"
#include "ui/AskPanel.h"
#include "ui/LocalizationText.h"
#include "ui/PopupMessage.h"

namespace torva {

namespace {

// Decides what a touch on a player leads to and carries out the chosen action. ActionSendMessage
// either shows the statistics or asks a question whose buttons come from Choices; the answer's
// number picks the action in Run, which may ask a second question. Friend requests, likes and
// complaints mark the client's sender counter, and Choices reads the same counter to leave them
// out next time. The answers arrive later through callbacks, so these hold copies of what they
// need.
constexpr int kActivated = 2;

}  // namespace

// The references are kept and the question callbacks hold `this`, so the menu and all six objects
// must outlive any open question.
PlayerMenu::PlayerMenu(CoreController& core, NetController& net, AskPanel& askPanel,
                       PopupMessage& popup, LocalizationText& texts, MenuStatistics& statistics)
    : core_(core),
      net_(net),
      askPanel_(askPanel),
      popup_(popup),
      texts_(texts),
      statistics_(statistics) {}

void PlayerMenu::ActionSendMessage(const Player* player) {
    if (player == nullptr) return;
    if (!Opens(*player)) {
        statistics_.PlayerLogoClickShowStatistics(player);
        return;
    }
    ShowMenu(*player);
}

// Every condition must hold: a net game with its turn index at 1 or more and not finished, and a
// player who is still in it, is not a CPU and has another net index than the local player.
bool PlayerMenu::Opens(const Player& player) const {
    const GameState& state = core_.gameState;
    return state.gameSettings.indexgametype == GameType::Net && state.gameTurn.gameturnindex >= 1 &&
           state.gameTurn.gameFinishStatus.finishgame == 0 &&
           player.datagamescore.resultat != ScoreResultat::outgame &&
           player.dataplayer.playertype != PlayerType::CPU &&
           player.netdatalogin.netindex != core_.localplayer.netdatalogin.netindex;
}

bool PlayerMenu::BothActivated(const Player& player) const {
    return player.netparameters.activation == kActivated &&
           core_.localplayer.netparameters.activation == kActivated;
}

// The local index is text while the lists hold numbers, so it is converted first. An index that
// cannot be converted counts as not listed.
bool PlayerMenu::LocalIn(const std::vector<int>& netindexes) const {
    const std::string& text = core_.localplayer.netdatalogin.netindex;
    int local = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), local);
    // The whole text must be a number that fits an int: "12" passes, but "12a" stops at the 'a'
    // and an overlong number reports an error, so both give false.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    return std::find(netindexes.begin(), netindexes.end(), local) != netindexes.end();
}

// The position in the result is the answer number ShowMenu gets back. If both are activated,
// nothing has been sent and the local player is already in the other's friends list, the result is
// statistics, message, like, complaint, and answer 2 means like.
std::vector<PlayerMenu::Choice> PlayerMenu::Choices(const Player& player) const {
    std::vector<Choice> choices{Choice::statistics, Choice::message};
    const SenderCounter& sent = net_.senderCounter();
    const NetParameters& theirs = player.netparameters;
    const bool social = BothActivated(player);
    // The list searched is the other player's, for the local index. The counter is not kept per
    // player: a request to one player removes the button for all others too.
    if (social && !LocalIn(theirs.friendslistindex) && sent.sendfriend == 0)
        choices.push_back(Choice::addfriend);
    if (social && !LocalIn(theirs.likerslistindex) && sent.sendlike == 0)
        choices.push_back(Choice::like);
    // Complaints have no list to check, so only the counter limits them.
    if (social && sent.sendclaim == 0) choices.push_back(Choice::complaint);
    return choices;
}

std::string PlayerMenu::Caption(Choice choice) const {
    switch (choice) {
        case Choice::statistics:
            return texts_.index57();
        case Choice::message:
            return texts_.index54();
        case Choice::addfriend:
            return texts_.index56();
        case Choice::like:
            return texts_.index76();
        case Choice::complaint:
            return texts_.index55();
    }
    return "";
}

void PlayerMenu::ShowMenu(const Player& player) {
    // The callback keeps this very list. Building it anew at the answer could shift the numbers if
    // a counter had changed meanwhile.
    const std::vector<Choice> choices = Choices(player);
    std::vector<std::string> captions;
    for (const Choice choice : choices) captions.push_back(Caption(choice));
    askPanel_.SetAskPanel(
        [this, choices, player](int answer) {
            // An answer outside the list does nothing.
            if (answer >= 0 && answer < static_cast<int>(choices.size()))
                Run(choices[static_cast<std::size_t>(answer)], player);
        },
        [] {}, player.dataplayer.playername, "", captions, AskPanel::BackdropTap::Cancels);
}

void PlayerMenu::Run(Choice choice, const Player& player) {
    // A reference into `player`, valid only during this call; the questions opened below copy the
    // index into their own callbacks.
    const std::string& to = player.netdatalogin.netindex;
    switch (choice) {
        case Choice::statistics:
            statistics_.PlayerLogoClickShowStatistics(&player);
            break;
        case Choice::message:
            AskQuickMessage(to);
            break;
        case Choice::addfriend:
            SendAddFriend(to);
            break;
        case Choice::like:
            SendLike(to);
            break;
        case Choice::complaint:
            AskComplaint(to);
            break;
    }
}

void PlayerMenu::AskQuickMessage(const std::string& tonetindex) {
    askPanel_.SetAskPanel(
        [this, tonetindex](int answer) {
            // Read again: the language may have changed while the question was open.
            const std::vector<std::string> phrases = texts_.index100();
            // The new list may be shorter than the one shown, so the number is checked against it.
            // The phrase goes out in the language current at the answer.
            if (answer >= 0 && answer < static_cast<int>(phrases.size()))
                net_.ActionSendChat(phrases[static_cast<std::size_t>(answer)], tonetindex);
        },
        [] {}, texts_.index54(), "", texts_.index100(), AskPanel::BackdropTap::Cancels);
}

void PlayerMenu::SendAddFriend(const std::string& tonetindex) {
    // Marked as soon as the request is made, without waiting for a reply, so the next menu no
    // longer offers it.
    net_.senderCounter().sendfriend = 1;
    net_.ActionSendAddFriend(tonetindex);
    net_.ActionSendChat(texts_.index58(), tonetindex);
    popup_.SetTextFast(texts_.index58(), NoticeColour::White);
}

void PlayerMenu::SendLike(const std::string& tonetindex) {
    net_.senderCounter().sendlike = 1;
    net_.ActionSendLike(tonetindex);
    // The other player gets the same words as a chat message that the local player sees in the
    // popup.
    net_.ActionSendChat(texts_.index76(), tonetindex);
    popup_.SetTextFast(texts_.index76(), NoticeColour::White);
}

// Asks for confirmation first, with a single button, so the answer's number is not looked at.
// Unlike a like or a friend request, no chat message goes to the other player.
void PlayerMenu::AskComplaint(const std::string& tonetindex) {
    askPanel_.SetAskPanel(
        [this, tonetindex](int) {
            // Marked only once confirmed: cancelling leaves the counter at 0 and the complaint
            // still on offer.
            net_.senderCounter().sendclaim = 1;
            net_.ActionSendClaim(tonetindex);
            popup_.SetTextFast(texts_.index55(), NoticeColour::White);
        },
        [] {}, texts_.index68(), texts_.index1(), {texts_.index2()},
        AskPanel::BackdropTap::Cancels);
}

}  // namespace torva

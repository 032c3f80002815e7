// The client's side of an online game: make, join, the lobby and table polls once a whole second of
// engine time, sending a step, the close request and stopping everything.
#pragma once

#include <optional>
#include <string>

#include "core/NetRecords.h"

namespace torva {

class CoreController;
class NetTransport;
struct NetEvents;

class NetGames {
public:
    NetGames(CoreController& core, NetTransport& transport, NetEvents& events);

    void ButtonGameMake();
    void ButtonGameJoin(const std::string& joinId);
    void TikList();
    void TikOntable();
    // Sends the local player's move: the seat's view of the state after it.
    void Turn();
    // The close request of the game the player is in; the caller signs in again.
    void SendClose();
    void StopTiks();
    void SwapTicksToList();
    // Once a frame with the engine's time since start: the polls due at this whole second.
    void Update(double engineSeconds);

    // Both polls stop; replies of requests already sent no longer count.
    void StopPolls();
    void StartLobbyPoll() { repeatTikList = true; }

    std::string game_id = "-1";
    bool repeatTikList = false;
    bool repeatTikOntable = false;
    int nextUpdate = 1;

    // A server's game id as this client accepts one: 1 to 64 letters, digits, '-' or '_'.
    static bool IsGameId(const std::string& text);

private:
    void OnMade(const std::optional<DataConnect>& reply, int epoch);
    void OnJoined(const std::optional<DataConnect>& reply, const std::string& joinId, int epoch);
    void OnLobby(NetGameLobby lobby, int epoch);
    void OnTable(GameState state, const std::string& sentFor, int epoch);
    // The server's answer to a step: the seat's view of the state after it, applied as a poll's.
    void OnStepReply(GameState state, const std::string& sentFor, int epoch);
    // A move of step `step` refused: that step's state from the server is to be applied again.
    void TakeStepAgain(int step);
    // The seats of the game `joinId` as the last lobby list showed them; 0 when it was not listed.
    int ListedSeats(const std::string& joinId) const;
    // A status code of make or join: a refusal or a failure sends the player back to the lobby.
    void BackToLobbyUnlessDone(const std::string& code, int epoch);
    // A make or join answered with a body that was not its record: back to the lobby.
    void DropUnreadAnswer();
    void Relay(const std::string& code);

    CoreController& core_;
    NetTransport& transport_;
    NetEvents& events_;
    // Raised by every stop, make and join: a reply to a request sent before no longer counts,
    // whatever the transport still delivers.
    int epoch_ = 0;
    // The epoch of a make or join whose reply completed but has not been read as its record yet;
    // -1 when none. The record, when it reads, comes in the same completion.
    int unreadAnswer_ = -1;
    NetGameLobby lastLobby_;
};

}  // namespace torva

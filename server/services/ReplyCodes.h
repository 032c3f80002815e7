// The reply codes and status codes the server answers with; a client reacts to these texts.
#pragma once

namespace torva::server::codes {

// Bare bodies understood by every request.
inline constexpr const char* kGameGone = "1001";  // no such game, or it has ended
inline constexpr const char* kNotAllowed =
    "1002";  // missing or wrong access code, or a token that does not match
inline constexpr const char* kRefused = "1003";  // understood and refused; nothing changed

// Values of the `error` field of sign-in records.
inline constexpr const char* kRegistered = "1";  // a confirmation letter was sent
inline constexpr const char* kGuestSignedIn = "2";
inline constexpr const char* kLoggedIn = "3";
inline constexpr const char* kLoginRefused = "103";
inline constexpr const char* kInGameElsewhere = "104";
inline constexpr const char* kResetSent = "400";
inline constexpr const char* kResetIncomplete = "401";
inline constexpr const char* kOldVersion = "1000";

// Values of `dataconnect` of a join reply.
inline constexpr const char* kJoined = "700";
inline constexpr const char* kJoinRefused = "701";

}  // namespace torva::server::codes

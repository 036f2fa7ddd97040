#pragma once

#include <cstdint>
#include <string>

// The pending match invitation that arrived from outside (a push notification or the social views),
// kept until the front end acts on it. Written on the platform's main thread, read by the game thread:
// the kind and the user name are written before the state becomes pending.

enum EPendingInviteState : int32_t { INVITE_NONE = 0, INVITE_PENDING = 1, INVITE_HANDLED = 2 };
// Where an invitation came from.
enum EPendingInviteKind : int32_t { INVITE_FROM_SOCIAL_VIEWS = 1, INVITE_FROM_LOBBY = 2 };

// The user name keeps at most this many characters (a 17-byte buffer with its terminator).
inline constexpr std::size_t kPendingInviteUserSize = 17;

// Records the invitation: pending, its kind and the inviting user's name (cut to 16 characters).
void SetPendingMatchInvite(int32_t kind, const char* userName);
int32_t GetPendingInviteState();
void SetPendingInviteState(int32_t state);
int32_t GetPendingInviteKind();
std::string GetPendingInviteUser();
// No invitation (tests).
void ResetPendingMatchInvite();

#pragma once

class gxGameState;

// What the front end does with match invitations: the one that arrived is accepted once the game is in a calm
// state, and the player invites the user of the pending invitation.

// True when an invitation may be acted on under this top state: anything but the social feature, a level's or
// the menus' loading, the social feature's loading, the start-up data and the logo.
bool MayAcceptPendingMatchInvite(const gxGameState* top);
// The pending invitation is being handled: the lobby's invitation flag is cleared, the menus are unloaded when
// the main menu is on the stack, and the menus load afresh on a cleared stack (they take the invitation up).
void AcceptPendingMatchInvite();
// Invites the user to play: the invitation message (kind 8, titled with the game's name, its text naming the
// player) goes through the match services' message component, then the tracking event 22372 (22381).
void SendInviteMessage(const char* userName);
// SendInviteMessage to the pending invitation's user.
void SendMatchInvite();

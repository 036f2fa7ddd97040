#pragma once

// Leaving a multiplayer match, shared by the screens that end one: the quit confirmation, the match-ended
// notice, the connection-lost screen and the local-match join states.
namespace online_match_exit {

// The online hub's lobby client is told it leaves the room (state 18, then 3) and disconnected.
void TellLobbyToLeave();
// An online match (a multiplayer session not on a local connection): TellLobbyToLeave. False, with nothing
// done, for a local match or no session.
bool LeaveLobby();
// The online hub's lobby client is closed and destroyed, whatever the connection.
void DropLobbyClient();
// An online match quit before its results: the match coins (the local player's match points times the coin
// percentage, plus the coins collected in the match, which are then cleared) join the balance, the match is
// reported and the upload of the player's card is queued.
void PayQuitMatch();
// The multiplayer session is ended. Only a running session is ended, so a second call (another screen on the
// way out) does nothing.
void EndSession();
// The running level is deleted, then the session ended.
void EndMatch();
// Leaves the online game from the join states: the lobby told to leave, the session ended, the menus reset,
// run through their transitions and sent back to the multiplayer menus' screens, and the states above the
// multiplayer menu popped. Without a multiplayer menu on the stack the menus load afresh instead.
void ReturnToMultiplayerMenu();

} // namespace online_match_exit

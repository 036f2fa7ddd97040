#pragma once

#include <cstdint>

class CGameObject;

// The player whose repel power an EvRepel reports. In a multiplayer game (with hostOnly: only on its host) it
// is the participant whose index the event carries, else the running level's own player. Null when there is
// none: no level, a participant index outside the session's slots, or a slot without an object.
const CGameObject* FindRepellingPlayer(int32_t participantIndex, bool hostOnly);

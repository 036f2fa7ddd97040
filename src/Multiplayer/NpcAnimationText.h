#pragma once

#include <string>

class CGameObject;

// What an NPC's animation plays, for the match's npc lines: the current state's name on each layer of its states
// set, joined by '/', "-" for a layer without a state; "-" for an object without a states set.
std::string NpcAnimationText(const CGameObject& npc);

#pragma once

class CNPCComponent;

// What the soldier sends into the world, owned by its NPC component: the grenade it lets go on its throw's event,
// the explosion that ends a self-destructing soldier, and the drones it calls.
class CNPCGrenade {
public:
    explicit CNPCGrenade(CNPCComponent& npc) : m_npc(npc) {}
    CNPCGrenade(const CNPCGrenade&) = delete;
    CNPCGrenade& operator=(const CNPCGrenade&) = delete;

    // Track event 9: the grenade in the hand flies at the target.
    void ThrowGrenade();
    // Blows up at its scene node's position and dies.
    void Explode();
    // A drone of the data's template from the level's pool, at the hand, in the NPC's zone.
    void SpawnDrone();

private:
    CNPCComponent& m_npc;
};

#pragma once

class CDynamicsWorld;

// Grows a new world's step arrays (Bullet's island lists, its solver pools, the contact manifold lists, the pair
// cache, the sorted joints) to what a few ragdolls falling at once need, by stepping a scratch heap of jointed
// capsules dropped on a box once and taking it out again: Bullet's arrays keep their room, so a level's first
// ragdoll fall allocates nothing mid-game. The world must be empty with its clock at zero, as a new one is; it is
// left so.
void WarmUpStepArrays(CDynamicsWorld& world);

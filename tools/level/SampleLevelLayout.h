#pragma once

#include "vantor/core/vector3d.h"

#include <array>
#include <string>
#include <vector>

namespace tools {

// What a surface of the sample level is made of: its texture and its collision surface type.
enum class ESampleSurface : int { Floor = 0, Concrete = 1, Metal = 2 };
constexpr int kSampleSurfaceCount = 3;

// A solid axis-aligned box of the level: walls, floors, ceilings, steps, crates. Its faces that an open space sees
// are drawn and collide; every box casts shadows into the lightmaps.
struct SLevelBox {
    vantor::core::vector3df min;
    vantor::core::vector3df max;
    ESampleSurface surface = ESampleSurface::Concrete;
    // Index into SSampleLevelLayout::zones.
    int zone = 0;
};

// An open volume of the level (a room, a corridor, a doorway): box faces that look into one are seen.
struct SOpenVolume {
    vantor::core::vector3df min;
    vantor::core::vector3df max;
};

struct SPointLightSource {
    vantor::core::vector3df position;
    std::array<float, 3> color;
    // The light reaches no further.
    float radius = 10.0f;
};

// The lights the lightmaps are baked from: the sun (a direction towards it and a colour; shadows are sharp), the
// point lights (shadowed, fading out to their radius), a sky term for what sees the open sky and an ambient term
// darkened in corners (ambient occlusion within kOcclusionReach units).
struct SLevelLighting {
    vantor::core::vector3df sunDirection;
    std::array<float, 3> sunColor{};
    std::vector<SPointLightSource> pointLights;
    std::array<float, 3> skyColor{};
    std::array<float, 3> ambientColor{};
    float occlusionReach = 2.5f;
};

// One zone of the level: its id in the level records, the base name of its files ("<name>.bdae" with the
// drawn geometry, "<name>.col" with its collision, "<name>_light.tga" with its lightmap) and, where it has one, its
// own fog (which holds while the player is in it; otherwise the level's).
struct SSampleZone {
    int id = 0;
    std::string name;
    bool ownFog = false;
    std::array<float, 3> fogColor{};
    float fogNear = 0.0f;
    float fogFar = 0.0f;
};

// The portal between the zones: the centre of its opening (which a door frame surrounds) in a wall across y, its
// width and height.
struct SSamplePortal {
    vantor::core::vector3df centre;
    float width = 0.0f;
    float height = 0.0f;
};

// The sample level's world, in level units (the player's capsule is 0.5 wide and about 1.9 high, its eye 1.5 above
// its feet, it walks 5 units a second and steps up 0.3): a courtyard open to the sky where the player starts, a
// corridor from its far wall, lit by a lamp, leading through a door frame into a roofed hall lit by another. The player
// start (kSampleStartX, 0, kSampleFloorZ) stands in the courtyard looking along +y down the corridor; the floor of
// every room is at kSampleFloorZ. The courtyard holds crates, a low wall, three steps up to a platform along its
// left wall and the soldier's yard behind a high wall; a gate in the right part of its back wall opens onto a yard
// without walls behind it, where the jeep drives; the hall holds crates.
struct SSampleLevelLayout {
    std::vector<SSampleZone> zones;
    std::vector<SLevelBox> boxes;
    std::vector<SOpenVolume> openVolumes;
    SSamplePortal portal;
    SLevelLighting lighting;
    // Where the dummy stands (its feet), down the corridor.
    vantor::core::vector3df dummy;
    // The floor the courtyard's walkers may stand on (its navigation mesh: the squares of kSampleNavigationSquare
    // over it that no box stands on), at kSampleFloorZ.
    vantor::core::vector3df walkableMin;
    vantor::core::vector3df walkableMax;
    // The soldier's yard, behind a high wall left of the start that hides it from the start and from the walk to
    // the dummy: the patrol points it walks round (the first is where it starts), the low-cover crate and the high
    // wall (boxes of `boxes`).
    std::vector<vantor::core::vector3df> patrolPoints;
    SLevelBox coverCrate;
    SLevelBox coverWall;
};
constexpr float kSampleNavigationSquare = 0.5f;
const SSampleLevelLayout& SampleLevelLayout();

// The courtyard's right wall's face (x of the plane the player walks into when it turns right) and the steps'
// height, for tests.
float SampleCourtyardRightWallX();
// The middle of the steps across x.
float SampleCourtyardStepsX();
constexpr float kSampleStepHeight = 0.25f;

} // namespace tools

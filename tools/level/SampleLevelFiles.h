#pragma once

#include "tools/bdae/MeshDatabase.h"
#include "tools/level/LevelGeometry.h"
#include "tools/textures/RgbaImage.h"

#include <string>
#include <utility>
#include <vector>

namespace tools {

// The files of the sample level's world (SampleLevelLayout), as {name, bytes}:
// - per zone its drawn geometry "<zone>.bdae" (a node "geometry" holding one mesh, a buffer per surface, every
//   material lightmapped with the surface's texture and the zone's lightmap; the courtyard's also holds its
//   particle effects, SampleCourtyardEffects.h), its collision "<zone>.col" (the same
//   faces' triangles in one group "geometry", so walls stop the player where they are drawn) and its lightmap
//   "<zone>_light.pvr" (baked by LightmapBaker from the layout's sun and lamps, kSampleLightmapDensity texels a
//   unit);
// - the surface textures "sample_floor.pvr", "sample_concrete.pvr", "sample_metal.pvr";
// - the sky: "sample_sky.bdae" (a box of six unlit faces around the camera) and its faces "sample_sky_N.pvr";
// - the sources of the level's effects.
// The databases name their textures as ".tga" files, which the game's file system serves as the ".pvr" of the
// device's texture format; every texture holds its whole mip chain. Made once per process (the baking takes a
// while), the same bytes every time.
const std::vector<std::pair<std::string, std::string>>& SampleLevelFiles();

constexpr const char* kSampleSkyFile = "sample_sky.bdae";

// The sample level's world as the files hold it, for programs that draw it without the game (the level frame's
// anchor): each zone's faces, scene and lightmap (its top level), the sky's scene, and the surface and sky textures
// by the ".tga" names the scenes give them.
struct SSampleZoneScene {
    std::string name;
    std::vector<SLevelFace> faces;
    SMeshDatabaseSource scene;
    RgbaImage lightmap;
};
const std::vector<SSampleZoneScene>& SampleZoneScenes();
// A zone's "<zone>.bdae": its scene, with the courtyard's particle effects when asked.
std::string WriteSampleZoneDatabase(const SSampleZoneScene& zone, bool withEffects);
constexpr const char* kSampleCourtyardZone = "sample_courtyard";
// The multiplayer map's courtyard: the zone's scene without the particle effects, whose sparks turn violet, the
// colour the players' figures take.
constexpr const char* kSampleMapCourtyardScene = "sample_map_courtyard.bdae";
SMeshDatabaseSource SampleSkyScene();
SMeshDatabaseSource SampleDummyScene();
std::vector<std::pair<std::string, RgbaImage>> SampleLevelTextures();

// The dummy's figure (SamplePlayer.h's kSampleDummyModel): the sample biped (SampleHumanoid.h), rigged, feet at its
// origin, under the effect "lit" with the humanoid's texture, so the lights of the level's records light it; and
// its clips (kSampleDummyClipsFile).
std::string WriteSampleDummyFigure();
std::string WriteSampleDummyClips();
// The soldier's figure and clips (kSampleHumanoidModel, kSampleHumanoidClipsFile): the sample humanoid, textured
// as the dummy is.
std::string WriteSampleHumanoidFigure();
std::string WriteSampleHumanoidClips();
// The lightmaps' texels per unit of a face.
constexpr float kSampleLightmapDensity = 3.0f;

} // namespace tools

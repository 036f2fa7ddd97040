#pragma once

#include <string>

namespace tools {

// The file a texture is written as: the TGA the game names, or the PVR of R8G8B8A8 pixels that a game file
// system serving textures in PVR opens for that name.
enum class EEffectTextureFile { Tga, Pvr };

// The decals' atlas "FX_decals_bullets.tga": 64 x 64 pixels, 4 x 4 cells of 16 pixels, each a round dark mark
// fading out towards its rim (alpha), a little larger from cell to cell so that the kinds tell apart.
std::string WriteDecalAtlasTexture(EEffectTextureFile file = EEffectTextureFile::Tga);

// The trails' "bullet_trail.tga": 16 x 64 pixels, white, opaque along the middle and fading out to both edges
// across the ribbon.
std::string WriteBulletTrailTexture(EEffectTextureFile file = EEffectTextureFile::Tga);

// The particles' "sample_particle.tga": 16 x 16 pixels, white, opaque at the centre and fading out to a round rim
// (alpha), for particles that take their colour from their emitter.
std::string WriteParticleTexture(EEffectTextureFile file = EEffectTextureFile::Tga);

} // namespace tools

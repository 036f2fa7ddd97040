/*
 * Builds the sample level's asset files in memory as pairs of file name and content. The layout's
 * boxes become faces, split by zone, and each zone's faces feed its drawn scene, its baked
 * lightmap and its collision mesh, so the three agree in shape. Zone scenes and the finished file
 * list are each built once, on first request, and kept in function-local statics; building the
 * list pulls in the zone scenes. Models refer to textures by ".tga" names while the list carries
 * the same base names as ".pvr", so both sides have to change together.
 */
#include "tools/level/SampleLevelFiles.h"

#include "HUD/CHud.h"

#include "tools/bdae/MeshDatabase.h"
#include "tools/bdae/SampleHumanoid.h"
#include "tools/bdae/SampleJeep.h"
#include "tools/level/LevelGeometry.h"
#include "tools/level/LightmapBaker.h"
#include "tools/level/SampleCourtyardEffects.h"
#include "tools/level/SampleCrate.h"
#include "tools/level/SampleHud.h"
#include "tools/level/SampleLevelLayout.h"
#include "tools/level/SamplePlayer.h"
#include "tools/level/SampleSoldier.h"
#include "tools/objects/CollisionMeshWriter.h"
#include "tools/textures/SampleTextures.h"

#include <array>

namespace tools {

namespace {

using vantor::core::vector3df;

// The surfaces' materials and textures, in ESampleSurface order.
constexpr const char* kSurfaceMaterials[kSampleSurfaceCount] = {"floor", "concrete", "metal"};
constexpr const char* kSurfaceTextures[kSampleSurfaceCount] = {"sample_floor", "sample_concrete", "sample_metal"};
// Every surface walks as the sample floor does.
constexpr int8_t kSurfaceType = kSampleLevelSurface;
// Scales the sky's corner directions: a component of 1 lands 50 units from the box's origin.
constexpr float kSkyHalfSize = 50.0f;
constexpr const char* kHumanoidTexture = "sample_humanoid";

// The name a material stores for a texture. MakeFiles cuts four characters off such names, so the
// extension has to stay four long, dot included.
std::string TextureName(const std::string& base) {
    return base + ".tga";
}

// The file the game's file system serves for a texture's base name.
std::string PvrName(const std::string& base) {
    return base + ".pvr";
}

// Appends one face as four vertices of its own and six indices. Vertices aren't shared between
// faces, since each face brings its own normal and texture coordinates. A null rect adds no second
// coordinates, so within one mesh either every face passes a rect or none does, or texCoords1
// would no longer line up with the positions.
void AddFaceVertices(SMeshSource& mesh, const SLevelFace& face, const SLightmapRect* rect, uint32_t lightmapSide,
                     std::vector<uint16_t>& indices) {
    // Three floats make a vertex: after two faces positions holds 24 floats, so this face starts
    // at vertex 8 and its triangles are 8, 9, 10 and 8, 10, 11. Indices are 16 bits wide, which
    // limits a mesh to 65536 vertices, or 16384 faces.
    const auto first = static_cast<uint16_t>(mesh.positions.size() / 3);
    constexpr std::array<std::array<float, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    for (const auto& [s, t] : kCorners) {
        const vector3df point = face.At(s, t);
        mesh.positions.insert(mesh.positions.end(), {point.X, point.Y, point.Z});
        mesh.normals.insert(mesh.normals.end(), {face.normal.X, face.normal.Y, face.normal.Z});
        const std::array<float, 2> tiled = TiledTextureCoordinates(face, point);
        mesh.texCoords.insert(mesh.texCoords.end(), {tiled[0], tiled[1]});
        if (rect != nullptr) {
            const std::array<float, 2> light = LightmapBaker::Coordinates(*rect, lightmapSide, s, t);
            mesh.texCoords1.insert(mesh.texCoords1.end(), {light[0], light[1]});
        }
    }
    const auto index = [first](int corner) { return static_cast<uint16_t>(first + corner); };
    indices.insert(indices.end(), {index(0), index(1), index(2), index(0), index(2), index(3)});
}

// A zone's faces, drawn with their surfaces' textures and the zone's lightmap.
SMeshDatabaseSource ZoneScene(const std::vector<SLevelFace>& faces, const SLightmapAtlas& atlas,
                              const std::string& lightmap) {
    SMeshDatabaseSource source;
    SMeshSource mesh;
    mesh.name = "geometry-mesh";
    SNodeSource node{"geometry", {0, 0, 0}, {0, 0, 0, 1}, 0, {}};
    // One pass per surface gathers its faces into a single index buffer, while the vertices of all
    // surfaces go into the same mesh.
    for (int surface = 0; surface < kSampleSurfaceCount; ++surface) {
        std::vector<uint16_t> indices;
        for (size_t f = 0; f < faces.size(); ++f) {
            if (static_cast<int>(faces[f].surface) == surface) {
                // The same f picks the face and its lightmap rectangle, so the atlas must have
                // been baked from this very list in this order.
                AddFaceVertices(mesh, faces[f], &atlas.rects[f], atlas.image.width, indices);
            }
        }
        // A surface without faces gets neither buffer nor material, which keeps the two lists in
        // step. In a zone with only floor and metal, metal's buffer and material are both number
        // 1, not 2.
        if (indices.empty()) {
            continue;
        }
        mesh.buffers.push_back(std::move(indices));
        SMaterialSource material;
        material.id = kSurfaceMaterials[surface];
        material.shading = EMaterialShading::Lightmapped;
        material.texture = TextureName(kSurfaceTextures[surface]);
        material.lightmap = TextureName(lightmap);
        // The size is read before the material is pushed, so it is the index the material is about
        // to get.
        node.materials.push_back(static_cast<int32_t>(source.materials.size()));
        source.materials.push_back(material);
    }
    source.meshes.push_back(std::move(mesh));
    source.nodes.push_back(node);
    source.upAxis = 2;
    return source;
}

// Cuts each face along the same diagonal as the drawn mesh and stores both windings, so one face
// yields four triangles.
SColTriGroup ZoneCollision(const std::vector<SLevelFace>& faces) {
    SColTriGroup group;
    group.name = "geometry";
    for (const SLevelFace& face : faces) {
        const vector3df a = face.At(0, 0);
        const vector3df b = face.At(1, 0);
        const vector3df c = face.At(1, 1);
        const vector3df d = face.At(0, 1);
        group.triangles.push_back({a, b, c});
        group.triangles.push_back({a, c, d});
        // The other winding too: the character mover's sweeps take a face by the first, the world's rays (which
        // pass over faces seen from their backs) by the second, so shots, sights and decals meet the walls as well.
        group.triangles.push_back({c, b, a});
        group.triangles.push_back({d, c, a});
    }
    // Sized after the loop because there is one entry per triangle: ten faces need forty.
    group.surfaceTypes.assign(group.triangles.size(), kSurfaceType);
    return group;
}

// A box of six unlit faces seen from inside, each showing its sky texture.
SMeshDatabaseSource SkyScene() {
    SMeshDatabaseSource source;
    SMeshSource mesh;
    mesh.name = "sky-mesh";
    SNodeSource node{"sky", {0, 0, 0}, {0, 0, 0, 1}, 0, {}};
    for (int face = 0; face < kSkyFaceCount; ++face) {
        const auto first = static_cast<uint16_t>(mesh.positions.size() / 3);
        constexpr std::array<std::array<float, 2>, 4> kCorners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
        for (const auto& [s, t] : kCorners) {
            const std::array<float, 3> direction = SkyFaceDirection(face, s, t);
            mesh.positions.insert(mesh.positions.end(), {direction[0] * kSkyHalfSize, direction[1] * kSkyHalfSize,
                                                         direction[2] * kSkyHalfSize});
            mesh.texCoords.insert(mesh.texCoords.end(), {s, t});
        }
        const auto index = [first](int corner) { return static_cast<uint16_t>(first + corner); };
        mesh.buffers.push_back({index(0), index(1), index(2), index(0), index(2), index(3)});
        SMaterialSource material;
        material.id = "sky" + std::to_string(face);
        material.shading = EMaterialShading::Unlit;
        material.texture = TextureName("sample_sky_" + std::to_string(face));
        // Each pass pushes exactly one material, so the face number is also the material's index.
        node.materials.push_back(face);
        source.materials.push_back(material);
    }
    source.meshes.push_back(std::move(mesh));
    source.nodes.push_back(node);
    source.upAxis = 2;
    return source;
}

// The dummy: the sample biped in the humanoid's texture.
// The figure of the dummy, the mech's pilot and the other players' avatars, whose suit takes a player's colour.
SMeshDatabaseSource DummyScene() {
    SMeshDatabaseSource scene = SampleBipedScene(TextureName(kHumanoidTexture));
    scene.colorMask = true;
    return scene;
}

// Faces and lighting are worked out from the whole layout's boxes, and only then are the faces
// sorted by zone; a face's zone number is an index into layout.zones.
std::vector<SSampleZoneScene> MakeZoneScenes() {
    const SSampleLevelLayout& layout = SampleLevelLayout();
    const std::vector<SLevelFace> faces = SeenFaces(layout.boxes, layout.openVolumes);
    const LightmapBaker baker(layout.boxes, layout.lighting);
    std::vector<SSampleZoneScene> zones;
    for (size_t zone = 0; zone < layout.zones.size(); ++zone) {
        std::vector<SLevelFace> zoneFaces;
        for (const SLevelFace& face : faces) {
            if (face.zone == static_cast<int>(zone)) {
                zoneFaces.push_back(face);
            }
        }
        const std::string& name = layout.zones[zone].name;
        SLightmapAtlas atlas = baker.Bake(zoneFaces, kSampleLightmapDensity);
        SMeshDatabaseSource scene = ZoneScene(zoneFaces, atlas, name + "_light");
        // The moves come last: ZoneScene has by now read the faces, the atlas rectangles and the
        // image's width. The "_light" suffix matches the lightmap file MakeFiles writes.
        zones.push_back({name, std::move(zoneFaces), std::move(scene), std::move(atlas.image)});
    }
    return zones;
}

std::vector<std::pair<std::string, std::string>> MakeFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const SSampleZoneScene& zone : SampleZoneScenes()) {
        files.emplace_back(zone.name + ".bdae", WriteSampleZoneDatabase(zone, true));
        // The courtyard is written twice from one scene: with its effects for the level, and
        // without them under the multiplayer map's file name.
        if (zone.name == kSampleCourtyardZone) {
            files.emplace_back(kSampleMapCourtyardScene, WriteSampleZoneDatabase(zone, false));
        }
        files.emplace_back(zone.name + ".col", WriteCollisionMesh({ZoneCollision(zone.faces)}));
        files.emplace_back(PvrName(zone.name + "_light"), WritePvrTexture(MakeMipChain(zone.lightmap)));
    }
    for (const auto& [name, image] : SampleLevelTextures()) {
        // Swaps the extension: "sample_floor.tga" loses its last four characters and becomes
        // "sample_floor.pvr". Every name in SampleLevelTextures must therefore end in a dot and
        // three letters.
        files.emplace_back(PvrName(name.substr(0, name.size() - 4)), WritePvrTexture(MakeMipChain(image)));
    }
    files.emplace_back(kSampleSkyFile, WriteMeshDatabase(SkyScene()));
    // The crate shares the metal surface's texture, so the list needs no extra image for it.
    files.emplace_back(kSampleCrateModel, WriteSampleCrateModel(TextureName(kSurfaceTextures[2])));
    files.emplace_back(kSampleJeepModel, WriteSampleJeepModel(TextureName(kSampleJeepPaintTexture)));
    files.emplace_back(kSampleJeepWheelModel, WriteSampleJeepWheelModel(TextureName(kSampleJeepPaintTexture)));
    for (auto& hudFile : SampleHudFiles()) {
        files.push_back(std::move(hudFile));
    }
    for (const auto& source : LevelEffectSources()) {
        files.push_back(source);
    }
    for (auto& soldierFile : SampleSoldierFiles()) {
        files.push_back(std::move(soldierFile));
    }
    return files;
}

} // namespace

std::string WriteSampleDummyFigure() {
    return WriteMeshDatabase(DummyScene());
}

// The dummy's figure and clips both come from the biped's source, the humanoid's pair below from
// the humanoid's; the two figures share only their texture.
std::string WriteSampleDummyClips() {
    return WriteAnimationDatabase(SampleBipedAnimation());
}

std::string WriteSampleHumanoidFigure() {
    return WriteMeshDatabase(SampleHumanoidScene(TextureName(kHumanoidTexture)));
}

std::string WriteSampleHumanoidClips() {
    return WriteAnimationDatabase(SampleHumanoidAnimation());
}

std::string WriteSampleZoneDatabase(const SSampleZoneScene& zone, bool withEffects) {
    if (!withEffects || zone.name != kSampleCourtyardZone) {
        return WriteMeshDatabase(zone.scene);
    }
    // The effects go into a copy, so the cached zone scene stays plain and the map's variant can
    // still be written from it afterwards.
    SMeshDatabaseSource scene = zone.scene;
    AddSampleCourtyardEffects(scene);
    return WriteMeshDatabase(scene);
}

// The first call bakes the lightmaps of all zones; later calls return the same vector, so
// references to it stay valid until the program's static objects are destroyed.
const std::vector<SSampleZoneScene>& SampleZoneScenes() {
    static const std::vector<SSampleZoneScene> zones = MakeZoneScenes();
    return zones;
}

SMeshDatabaseSource SampleSkyScene() {
    return SkyScene();
}

SMeshDatabaseSource SampleDummyScene() {
    return DummyScene();
}

// Makes the images anew on each call, so a caller needing them repeatedly should keep the result.
// A texture that a surface, the sky or the jeep names must be listed here under the same name, or
// MakeFiles writes no file for it.
std::vector<std::pair<std::string, RgbaImage>> SampleLevelTextures() {
    std::vector<std::pair<std::string, RgbaImage>> textures = {
        {TextureName(kSurfaceTextures[0]), FloorTileTexture()},
        {TextureName(kSurfaceTextures[1]), ConcreteWallTexture()},
        {TextureName(kSurfaceTextures[2]), MetalCrateTexture()},
        {TextureName(kHumanoidTexture), HumanoidTexture()},
        {TextureName(kSampleJeepPaintTexture), PaintedPanelTexture(kSampleJeepPaint)},
        {CHud::kTextureFile, SampleHudTexture()},
        {kSampleHudIconsTexture, SampleHudIconsTexture()}};
    // These names have to match the ones SkyScene gives its materials, face by face.
    for (int face = 0; face < kSkyFaceCount; ++face) {
        textures.emplace_back(TextureName("sample_sky_" + std::to_string(face)), SkyFaceTexture(face));
    }
    return textures;
}

const std::vector<std::pair<std::string, std::string>>& SampleLevelFiles() {
    static const std::vector<std::pair<std::string, std::string>> files = MakeFiles();
    return files;
}

} // namespace tools

#pragma once

#include "tools/bdae/AnimationDatabase.h"
#include "tools/bdae/ForceFieldDatabase.h"
#include "tools/bdae/ParticleSystemDatabase.h"
#include "tools/bdae/SkinDatabase.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// A mesh of a written database: interleaved vertices (position, then the normal, the texture coordinates and the
// second texture coordinates when given) and one list of triangle indices per mesh buffer.
struct SMeshSource {
    std::string name;
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex, or empty
    std::vector<float> texCoords;  // u, v per vertex, or empty
    std::vector<float> texCoords1; // u, v per vertex (a lightmap's), or empty
    std::vector<std::vector<uint16_t>> buffers;
};

// How a material is drawn:
// - Lit: the effect "lit" (see SMeshDatabaseSource::texture);
// - Lightmapped: the effect "lightmapped": its texture (repeating) times its lightmap (clamped, sampled with the
//   second texture coordinates) times kLightmapShaderScale, under the driver's distance fog ("FogColor",
//   "FogStartEnd": near, far and one over their difference) by the distance from the eye;
// - Unlit: the effect "unlit": its texture (clamped) as it is, no light and no fog (a sky);
// - Particle: the effect "particle": its "diffuseColor" times the vertex colour, no texture, light or fog, both
//   sides drawn (particle quads, whose systems bake their colour into the vertices).
// The last three compile LevelEffectSources.
enum class EMaterialShading { Lit, Lightmapped, Unlit, Particle };
constexpr float kLightmapShaderScale = 2.0f;

// A material: its id and a "diffuseColor" parameter (red, green, blue, alpha), with the effect of its shading; with
// light references ("#" and a node's id), also a "lights" parameter of type "url" holding them; with a texture file,
// a "DiffuseTexture" parameter naming it, and with a lightmap file a "LightmapTexture" parameter.
struct SMaterialSource {
    std::string id;
    std::array<float, 4> diffuseColor{1, 1, 1, 1};
    std::vector<std::string> lights{};
    EMaterialShading shading = EMaterialShading::Lit;
    std::string texture{};
    std::string lightmap{};
};

// A light record: kind 0 ambient, 1 point, 2 spot, 3 directional; colour bytes red, green, blue, alpha; the
// distances where a point or spot light's linear fall-off starts and ends (words 24 and 28; end 0: none).
struct SLightSource {
    std::string name;
    int32_t kind = 1;
    uint32_t color = 0xFFFFFFFF;
    float intensity = 1.0f;
    std::array<float, 3> attenuation{1, 0, 0};
    float falloffStart = 0.0f;
    float falloffEnd = 0.0f;
};

struct SCameraSource {
    std::string name;
    float yFov = 1.0f;
    float aspect = 1.0f;
    float zNear = 0.1f;
    float zFar = 100.0f;
    // In the camera node's space: a camera without rotation looks down +z with +y up.
    std::array<float, 3> up{0, 1, 0};
    std::array<float, 3> look{0, 0, 1};
};

// A top-level node of the scene: at a position, holding a mesh (by index, with one material index per mesh
// buffer), a light or a camera (by index; -1 none).
struct SNodeSource {
    std::string id;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};
    int32_t mesh = -1;
    std::vector<int32_t> materials{};
    int32_t light = -1;
    int32_t camera = -1;
    // A level-of-detail mesh instance in place of the mesh: the level-of-detail controller's name and, per mesh,
    // {level, mesh index}; the node's materials bind every one of them.
    std::string lodController{};
    std::vector<std::array<int32_t, 2>> lodMeshes{};
    // A screen-aligned rectangle (by index; -1 none) in place of the mesh.
    int32_t rectangle = -1;
    // A skin controller (by index into SMeshDatabaseSource::skins; -1 none) in place of the mesh, bound to the
    // node's materials.
    int32_t skin = -1;
    // Attribute bindings {attribute the shader reads, attribute whose stream feeds it} of pass 0 of the
    // technique "default", in the programmable profiles' attribute table of each material binding.
    std::vector<std::array<uint8_t, 2>> programmableBindings{};
    // The node it hangs under (by index; -1: the scene's top level), whose transformation it takes on.
    int32_t parent = -1;
    // GNPS particle-system instances (kind 9) and force instances (kind 12, "#" and a force entry's name) the
    // node holds besides the instance above.
    std::vector<SGNPSInstanceSource> particleSystems{};
    std::vector<std::string> forces{};
    // P particle-system instances (kind 8), laid out as the GNPS ones, naming P descriptions.
    std::vector<SGNPSInstanceSource> pParticleSystems{};
};

// A screen-aligned rectangle: its size, spin and material (by index; -1 none).
struct SRectangleSource {
    std::string name;
    float width = 1.0f;
    float height = 1.0f;
    float rotationSpeed = 0.0f;
    float rotationOffset = 0.0f;
    int32_t material = -1;
};

// A level-of-detail controller: selector kind 0 (distance ranges) or 1 (projected areas), with one threshold
// and one margin per level boundary.
struct SLODControllerSource {
    std::string name;
    int32_t selectorKind = 0;
    std::vector<float> thresholds;
    std::vector<float> margins;
};

struct SMeshDatabaseSource {
    std::vector<SMeshSource> meshes;
    std::vector<SMaterialSource> materials;
    std::vector<SLightSource> lights;
    std::vector<SCameraSource> cameras;
    std::vector<SNodeSource> nodes;
    std::vector<SLODControllerSource> lodControllers;
    std::vector<SRectangleSource> rectangles;
    // Skin controllers, each over the mesh its geometryName names (a mesh of one buffer); of each vertex only its
    // bones and weights are read, the mesh gives the rest. Its bones are the scene's nodes of those names.
    std::vector<SSkinDescription> skins;
    // The mesh data is left in the file, each mesh's in one block after the data that loading reads, named by
    // a stream descriptor; otherwise vertex and index data lie in geometry chunks.
    bool streamed = false;
    // With a texture file, "lit" is a real effect: its programmable profile draws the texture tinted by the
    // material's "diffuseColor", lit by an ambient term and the one light the game's frame chooses for each node
    // ("L0_Pos", "L0_Color", "L0_Att"), with a rim that "RimFactor" fades in; it compiles LitEffectSources.
    std::string texture{};
    // With the texture, the lit effect also has a colour "ColorMaskColor" (clear at first) that paints the left
    // half of the texture (a figure's suit) by its alpha: the colour a game gives a player's figure.
    bool colorMask = false;
    // Animation of the scene's nodes, lights and cameras (written when it has tracks).
    SAnimationDescription animation{};
    // The database's up axis (0 X, 1 Y, 2 Z): Y, as the cameras' up vector; cameras start with it as their up.
    int32_t upAxis = 1;
    // GNPS particle-system descriptions and force entries the nodes' instances name.
    std::vector<SGNPSSystemSource> particleSystems{};
    std::vector<SForceFieldEntry> forces{};
    // P particle-system descriptions the nodes' kind-8 instances name.
    std::vector<SPSystemSource> pParticleSystems{};
    // The "unlit" effect neither tests nor writes depth: its meshes draw over whatever is there, in draw order (a
    // HUD drawn over the world).
    bool unlitOverEverything = false;
};

// A scene database of the source: its geometries, an effect "lit" (without techniques unless the source names a
// texture), its materials, lights, cameras and one visual
// scene "scene" of the nodes.
std::string WriteMeshDatabase(const SMeshDatabaseSource& source);

// The GLSL sources the lit effect names, as {file name, text}; they lie next to the database.
std::vector<std::pair<std::string, std::string>> LitEffectSources();

// The lines the lit effect's pass puts before both of its sources: the ambient and rim colours they use.
const char* LitEffectDefines();

// The GLSL sources the lightmapped and unlit effects name, as {file name, text}; they lie next to the database.
std::vector<std::pair<std::string, std::string>> LevelEffectSources();
// The lines the lightmapped effect's pass puts before both of its sources.
const char* LightmappedEffectDefines();

// The block a stream descriptor names: n relocation words, then the mesh data (mesh record, vertex streams,
// buffer records, vertex data, index data) with self-relative pointers.
std::string BuildStreamedMeshBlock(const SMeshSource& mesh, uint32_t& relocationCount);

// A grid of quads in the plane z = 0, (cells + 1)^2 vertices with normals (0, 0, -1) and texture coordinates,
// spanning [-size / 2, size / 2] in x and y, in one mesh buffer.
SMeshSource MakeGridMesh(const std::string& name, uint32_t cells, float size);

} // namespace tools

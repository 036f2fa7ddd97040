// The sample scene databases. What they hold, by name:
//   clips "walk" 0-1000 and "run" 1000-2000 ms, default clip "all" 0-2000; segments [0, 1000) and
//   [1000, 2000), sharing one key-buffer record; tracks of two keys (0 and 1000 ms) "hero-position"
//   (node "hero", kind 1, 16-bit keys, mask 15 over 3 components), "hero-rotation" (kind 5, float
//   keys), "hero-spin" (kind 7, 8-bit keys about (0, 0, 1)), "lamp-intensity" (light "lamp", kind 20),
//   "skin-color" (material "skin", parameter "diffuseColor", kind 114, four floats), "hero-visibility"
//   (kind 24);
//   animation set "moves" (libraries "walk.bdae", "run.bdae"); camera "eye"; IK record "arm" (entries
//   of 2 and 1 items); light "lamp"; images "stone" ("stone.png") and "grass" ("grass.png");
//   effects "lit" (fixed-function sampler "diffuseTexture" on image 0, programmable sampler
//   "normalMap" on image 1) and "unlit"; materials "skin" (effect 0, "diffuseColor" float4,
//   "diffuseTexture" sampler2D on image 1), "plain" (effect 1) and "glowing" (external effect "#glow");
//   geometries "box" (mesh of 8 vertices and 36 indices in chunks) and "box-target" (never built);
//   controllers "box-skin" (skin, data in a controller chunk), "box-morph" (morph of geometry 1,
//   weight 0.5) and "box-lod" (shared); particle systems of both models on node "emitter"; force
//   field "wind"; one rectangle; visual scene "scene" with nodes "hero" (child "emitter" holding a
//   geometry instance), "lamp-node" and the billboard "hud"; one scene instance of "#scene".
#include "tools/bdae/SampleDatabase.h"

#include "tools/bdae/ForceFieldDatabase.h"

#include "tools/bdae/AnimationDatabase.h"
#include "tools/bdae/CBdaeWriter.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace tools {

namespace {

using namespace vantor::collada;
using W = CBdaeWriter;

// Packs floats into the raw bytes that writer.addBytes stores. The string serves as a byte buffer:
// append gets an explicit length of 4, so zero bytes inside a float survive. Four floats give 16
// bytes, and an empty list gives an empty string.
std::string floatBytes(std::initializer_list<float> values) {
    std::string bytes;
    for (const float value : values) {
        char word[4];
        std::memcpy(word, &value, 4);
        bytes.append(word, 4);
    }
    return bytes;
}

// The integer counterpart of floatBytes, with the byte order fixed by encodeLittleEndian: {1, 0,
// 0, 0, 0} becomes 20 bytes starting 01 00 00 00.
std::string intBytes(std::initializer_list<int32_t> values) {
    std::string bytes;
    for (const int32_t value : values) {
        uint8_t word[4];
        encodeLittleEndian(word, value);
        bytes.append(reinterpret_cast<const char*>(word), 4);
    }
    return bytes;
}

// Adds a record holding a single integer. The caller can use the returned record's place as the
// start of a one-row table, which is how addGeometry builds the morph's target list.
W::TRecord<SInt32Value> intValue(W& writer, int32_t value) {
    const W::TRecord<SInt32Value> record = writer.add<SInt32Value>();
    writer.set(record, SInt32Value::value, value);
    return record;
}

// Fills one description with the clips, segments, sets and tracks, then hands it to AddAnimation
// in a single call. Tracks point at their targets by name, so the node, light and material they
// name can be added to the writer afterwards.
void addAnimation(W& writer) {
    SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, 2000};
    animation.clips = {{"walk", 0, 1000}, {"run", 1000, 2000}};
    animation.segments = {{0, 1000}, {1000, 2000}};
    animation.sets = {{"moves", {"walk.bdae", "run.bdae"}}};
    // Two keys each, at 0 and 1000 ms.
    const auto keys = [](int32_t type, int32_t components, EKeyStorage storage, std::vector<float> values) {
        SSamplerDescription sampler;
        sampler.channelType = type;
        sampler.times = {0, 1000};
        // The values lie flat, key after key, so their number must be the two times multiplied by
        // the components: 6 values for 3 components, 8 for 4.
        sampler.components = components;
        // Values are passed as floats whatever the storage. The Short and Char tracks below
        // therefore give whole numbers and bring scales and offsets with them, while the Float
        // tracks give the values themselves.
        sampler.storage = storage;
        sampler.values = std::move(values);
        return sampler;
    };
    // The parameter stays empty for a track that drives its target directly. The colour track
    // passes one, because its material has two parameters and the target's name alone would not
    // tell them apart.
    const auto track = [](const char* name, const char* target, const char* parameter = "") {
        STrackDescription description;
        description.name = name;
        description.target = target;
        description.parameter = parameter;
        return description;
    };
    STrackDescription position = track("hero-position", "hero");
    // Two keys of three components: (0, 0, 0) at 0 ms and (100, -100, 0) at 1000 ms, both within a
    // signed 16-bit range.
    position.samplers = {keys(1, 3, EKeyStorage::Short, {0, 0, 0, 100, -100, 0})};
    position.quantization = 1;
    position.scales = {0.01f, 0.01f, 0.01f};
    position.offsets = {1, 2, 3};
    position.targetInfo = true;
    position.componentCount = 3;
    // The default repeats the offsets (1, 2, 3), so change the two together. FloatBytes is a
    // different function from floatBytes above; the names differ only in their first letter.
    position.defaultValue = FloatBytes({1, 2, 3});
    STrackDescription rotation = track("hero-rotation", "hero");
    // Quaternions in x, y, z, w order: the identity at 0 ms, then (0, 0, 1, 0), a half turn about
    // z.
    rotation.samplers = {keys(5, 4, EKeyStorage::Float, {0, 0, 0, 1, 0, 0, 1, 0})};
    STrackDescription spin = track("hero-spin", "hero");
    // One number per key, 0 and then 100, which fits a signed 8-bit key. Scales, offsets and the
    // default still cover three components, as componentCount says.
    spin.samplers = {keys(7, 1, EKeyStorage::Char, {0, 100})};
    spin.quantization = 0;
    spin.scales = {0.01f, 0.01f, 0.01f};
    spin.offsets = {1, 2, 3};
    spin.targetInfo = true;
    // 4 is 1 << 2, the bit of the third component, which is also the one that is 1 in the default
    // (0, 0, 1).
    spin.componentMask = 4;
    spin.componentCount = 3;
    spin.defaultValue = FloatBytes({0, 0, 1});
    STrackDescription intensity = track("lamp-intensity", "lamp");
    intensity.samplers = {keys(20, 1, EKeyStorage::Float, {1, 0.5f})};
    STrackDescription color = track("skin-color", "skin", "diffuseColor");
    // Opaque red at 0 ms to opaque blue at 1000 ms, four floats per key like the "diffuseColor"
    // value that addMaterials writes.
    color.samplers = {keys(114, 4, EKeyStorage::Float, {1, 0, 0, 1, 0, 0, 1, 1})};
    STrackDescription visibility = track("hero-visibility", "hero");
    visibility.samplers = {keys(24, 1, EKeyStorage::Float, {1, 0})};
    animation.tracks = {position, rotation, spin, intensity, color, visibility};
    AddAnimation(writer, animation);
}

// Each block follows the same pattern: allocate a table, fill its rows through their handles, then
// set the table on the root. The root field is what makes a table reachable, so a new block needs
// that last step too.
void addSceneObjects(W& writer) {
    const auto root = writer.root();
    writer.set(root, SResRoot::upAxis, 1);

    const auto cameras = writer.addTable<SCamera>(1);
    writer.set(cameras[0], SCamera::name, "eye");
    writer.set(cameras[0], SCamera::yFov, 0.8f);
    writer.set(cameras[0], SCamera::aspectRatio, 1.5f);
    writer.set(cameras[0], SCamera::zNear, 0.1f);
    writer.set(cameras[0], SCamera::zFar, 500.0f);
    writer.set(root, SResRoot::cameras, cameras);

    const auto ik = writer.addTable<SIKRecord>(1);
    writer.set(ik[0], SIKRecord::name, "arm");
    // The two entries get item tables of different lengths, 2 and 1, so the length has to be taken
    // from each entry. The items' own fields are not set.
    const auto entries = writer.addTable<SIKEntry>(2);
    writer.set(entries[0], SIKEntry::items, writer.addTable<SIKItem>(2));
    writer.set(entries[1], SIKEntry::items, writer.addTable<SIKItem>(1));
    writer.set(ik[0], SIKRecord::entries, entries);
    writer.set(root, SResRoot::ikRecords, ik);

    const auto lights = writer.addTable<SLight>(1);
    writer.set(lights[0], SLight::name, "lamp");
    writer.set(lights[0], SLight::color, 0xFF80C0FFu);
    writer.set(lights[0], SLight::intensity, 2.5f);
    writer.set(root, SResRoot::lights, lights);

    // One force entry of each kind.
    AddForceFields(writer, {{"gravity", "gravity", SForceField::kGravity, false, {1.0f, 0.1f}},
                            {"wind", "wind", SForceField::kWind, true, {2.0f, 0.0f, 0.5f, 1.0f, 1.0f}, 1},
                            {"plate", "plate", SForceField::kDeflector, false, {0.8f, 0.1f, 0, 0, 0, 10.0f, 10.0f}},
                            {"swirl", "swirl", SForceField::kVortex, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}});
    writer.set(root, SResRoot::rectangles, writer.addTable<SRectangle>(1));
}

// Builds a one-row parameter table for a sampler. Its value is five integers, 20 bytes, with the
// image's row first and zeros after it. The row counts within the images table of the database
// being written, so the same number means another image in another file.
W::TTable<SEffectParameter> samplerParameter(W& writer, const char* name, int32_t valueType, int32_t image) {
    const auto parameters = writer.addTable<SEffectParameter>(1);
    writer.set(parameters[0], SEffectParameter::name, name);
    writer.set(parameters[0], SEffectParameter::valueType, valueType);
    writer.set(parameters[0], SEffectParameter::values, writer.addBytes(intBytes({image, 0, 0, 0, 0})));
    return parameters;
}

// Rows refer to each other by position as well as by name: samplers hold image rows and materials
// hold effect rows. Inserting or reordering an image or effect means updating those numbers.
void addMaterials(W& writer, const std::string& externalEffectFile) {
    const auto root = writer.root();
    const auto images = writer.addTable<SImage>(2);
    writer.set(images[0], SImage::id, "stone");
    writer.set(images[0], SImage::fileName, "stone.png");
    writer.set(images[1], SImage::id, "grass");
    writer.set(images[1], SImage::fileName, "grass.png");
    writer.set(root, SResRoot::images, images);

    const auto effects = writer.addTable<SEffect>(2);
    writer.set(effects[0], SEffect::id, "lit");
    writer.set(effects[0], SEffect::name, "Lit");
    // Image 0 is "stone" here and image 1 is "grass" on the next line, so the two profiles of the
    // effect sample different images.
    writer.set(effects[0], SEffect::fixedFunctionParameters, samplerParameter(writer, "diffuseTexture", 13, 0));
    writer.set(effects[0], SEffect::programmableParameters, samplerParameter(writer, "normalMap", 15, 1));
    writer.set(effects[1], SEffect::id, "unlit");
    writer.set(root, SResRoot::effects, effects);

    const auto materials = writer.addTable<SMaterial>(3);
    writer.set(materials[0], SMaterial::id, "skin");
    // Names the effect in row 0. No effectIndex is written for this material, unlike the two after
    // it.
    writer.set(materials[0], SMaterial::effectReference, "#lit");
    const auto parameters = writer.addTable<SMaterialParameter>(2);
    writer.set(parameters[0], SMaterialParameter::name, "diffuseColor");
    writer.set(parameters[0], SMaterialParameter::valueType, 7);
    writer.set(parameters[0], SMaterialParameter::values, writer.addBytes(floatBytes({1, 0.5f, 0.25f, 1})));
    writer.set(parameters[1], SMaterialParameter::name, "diffuseTexture");
    writer.set(parameters[1], SMaterialParameter::valueType, 13);
    // The same five-integer layout that samplerParameter writes, but with image 1: the material
    // picks "grass" where its effect's own "diffuseTexture" has "stone".
    writer.set(parameters[1], SMaterialParameter::values, writer.addBytes(intBytes({1, 0, 0, 0, 0})));
    writer.set(materials[0], SMaterial::parameters, parameters);
    writer.set(materials[1], SMaterial::id, "plain");
    writer.set(materials[1], SMaterial::effectReference, "#unlit");
    writer.set(materials[1], SMaterial::effectIndex, 1);
    writer.set(materials[2], SMaterial::id, "glowing");
    writer.set(materials[2], SMaterial::effectReference, "#glow");
    // "glow" has no row in this database's effects table, so there is no index to give, and -1
    // stands outside the valid rows.
    writer.set(materials[2], SMaterial::effectIndex, -1);
    // With an empty name the field is left unset. The material then still refers to "#glow" with
    // index -1, but names no file to find it in.
    if (!externalEffectFile.empty()) {
        writer.set(materials[2], SMaterial::externalEffectFile, externalEffectFile);
    }
    writer.set(root, SResRoot::materials, materials);
}

// Vertices and indices go into a chunk each, and the records that describe them stay outside those
// chunks. The bytes are built first because the mesh takes its sizes from the finished strings.
void addGeometry(W& writer) {
    const auto root = writer.root();
    const int32_t vertexChunk = writer.addChunk(kGeometryChunk);
    std::string vertices;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the sign of x, y and z, which yields all eight corners of
        // the cube. For i = 5 (binary 101) the corner is (1, -1, 1). The result is 8 x 12 = 96
        // bytes.
        vertices += floatBytes({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
    }
    writer.addBytes(vertices, vertexChunk);
    const int32_t indexChunk = writer.addChunk(kGeometryChunk);
    std::string indices;
    for (int i = 0; i < 36; ++i) {
        // The indices run 0 to 7 over and over, so each stays below the vertex count of 8; the
        // last, i = 35, gives 3. They are a simple pattern and do not trace the cube's faces.
        const uint16_t index = static_cast<uint16_t>(i % 8);
        // Low byte first, written by hand so that the order does not depend on the host. 36
        // indices take 72 bytes.
        indices.push_back(static_cast<char>(index & 0xFF));
        indices.push_back(static_cast<char>(index >> 8));
    }
    writer.addBytes(indices, indexChunk);

    const auto mesh = writer.add<SMesh>();
    writer.set(mesh, SMesh::vertexCount, 8);
    writer.set(mesh, SMesh::attributeMask, 1u);
    const auto streams = writer.addTable<SVertexStream>(1);
    writer.set(streams[0], SVertexStream::componentCount, 3);
    // Three 4-byte floats per vertex, tightly packed. This must agree with the component count
    // above and with the 12 bytes per corner appended to the vertices.
    writer.set(streams[0], SVertexStream::stride, static_cast<uint16_t>(12));
    writer.set(mesh, SMesh::streams, streams);
    writer.set(mesh, SMesh::vertexDataSize, static_cast<uint32_t>(vertices.size()));
    // The reference is made from the chunk number alone, without an offset, which is why the
    // vertices have a chunk to themselves.
    writer.set(mesh, SMesh::vertexData, W::chunkData(vertexChunk));
    const auto buffers = writer.addTable<SMeshBuffer>(1);
    writer.set(buffers[0], SMeshBuffer::primitiveType, 6);
    writer.set(buffers[0], SMeshBuffer::indexType, 1);
    writer.set(buffers[0], SMeshBuffer::indexCount, 36);
    // One past the highest index used, 7, and equal to the mesh's vertexCount.
    writer.set(buffers[0], SMeshBuffer::vertexEnd, 8);
    writer.set(buffers[0], SMeshBuffer::indexDataSize, static_cast<uint32_t>(indices.size()));
    writer.set(buffers[0], SMeshBuffer::indexData, W::chunkData(indexChunk));
    writer.set(mesh, SMesh::buffers, buffers);
    // Minimum corner first, then maximum. It encloses exactly the corners generated above, so a
    // change to them has to be repeated here.
    writer.set(mesh, SMesh::boundingBox, {-1, -1, -1, 1, 1, 1});

    const auto geometries = writer.addTable<SGeometry>(2);
    writer.set(geometries[0], SGeometry::name, "box");
    writer.set(geometries[0], SGeometry::mesh, mesh);
    writer.set(geometries[1], SGeometry::name, "box-target");
    // This geometry has no mesh set. It exists as row 1 so that the morph below has a target to
    // refer to.
    writer.set(geometries[1], SGeometry::neverConstructed, 1);
    writer.set(root, SResRoot::geometries, geometries);

    const int32_t skinChunk = writer.addChunk(kControllerChunk);
    writer.add<SSkin>(skinChunk);
    const auto morph = writer.add<SMorph>();
    // A table is a place and a row count, so the place of one integer record with count 1 serves
    // as a one-row list. The integer 1 is the row of "box-target" in the geometries table, and the
    // single weight below belongs to it.
    writer.set(morph, SMorph::targets, W::TTable<SInt32Value>{intValue(writer, 1).place, 1});
    writer.set(morph, SMorph::weights, writer.addBytes(floatBytes({0.5f})));
    const auto controllers = writer.addTable<SController>(3);
    writer.set(controllers[0], SController::kind, kSkinController);
    writer.set(controllers[0], SController::name, "box-skin");
    // The skin is reached through its chunk, while the morph further down is reached through its
    // record directly. The shared controller gets no data at all.
    writer.set(controllers[0], SController::data, W::chunkData(skinChunk));
    writer.set(controllers[1], SController::kind, kMorphController);
    writer.set(controllers[1], SController::name, "box-morph");
    writer.set(controllers[1], SController::data, morph);
    writer.set(controllers[2], SController::kind, kSharedController);
    writer.set(controllers[2], SController::name, "box-lod");
    writer.set(root, SResRoot::controllers, controllers);
}

void addScene(W& writer) {
    const auto root = writer.root();
    const auto nodes = writer.addTable<SNode>(3);
    // Children form a table of their own that hangs on their parent, so "emitter" is not among the
    // three top nodes and is reached only through "hero".
    const auto children = writer.addTable<SNode>(1);
    const auto emitterData = writer.addBytes(intBytes({0, 0}));

    writer.set(nodes[0], SNode::id, "hero");
    writer.set(nodes[0], SNode::name, "Hero");
    writer.set(nodes[0], SNode::position, {1, 2, 3});
    writer.set(nodes[0], SNode::rotation, {0, 0, 0, 1});
    writer.set(nodes[0], SNode::scale, {1, 1, 1});
    writer.set(nodes[0], SNode::visible, 1);
    writer.set(nodes[0], SNode::children, children);
    writer.set(children[0], SNode::id, "emitter");
    writer.set(children[0], SNode::scale, {1, 1, 1});
    const auto instances = writer.addTable<SInstance>(1);
    writer.set(instances[0], SInstance::kind, 3);
    writer.set(instances[0], SInstance::data, emitterData);
    writer.set(children[0], SNode::instances, instances);
    writer.set(nodes[1], SNode::id, "lamp-node");
    writer.set(nodes[2], SNode::id, "hud");
    writer.set(nodes[2], SNode::billboard, 1);

    // Passes on the finished node table. Nothing in this function sets the nodes on the root
    // itself, so without this call they would not be attached to the scene.
    AddVisualScene(writer, nodes, "scene", "Scene");

    const auto systems = writer.addTable<SParticleSystem>(1);
    const auto reference = writer.add<SParticleNodeReference>();
    // A reference is "#" followed by the node's id, so it must change together with the id
    // "emitter" set above. The second particle model below refers to the same node.
    writer.set(reference, SParticleNodeReference::node, "#emitter");
    writer.set(systems[0], SParticleSystem::kind, 2);
    writer.set(systems[0], SParticleSystem::nodeReference, reference);
    writer.set(root, SResRoot::particleSystems, systems);
    const auto systems2 = writer.addTable<SParticleSystem2>(1);
    const auto reference2 = writer.add<SParticleNodeReference2>();
    writer.set(reference2, SParticleNodeReference2::node, "#emitter");
    writer.set(systems2[0], SParticleSystem2::kind, 1);
    writer.set(systems2[0], SParticleSystem2::nodeReference, reference2);
    writer.set(root, SResRoot::particleSystems2, systems2);
}

} // namespace

// The chunk setting comes first, before the first record or chunk is added, and write comes last,
// when all sections are in. The sections refer to one another only by name or by row, so they
// share nothing but the writer.
std::string WriteSampleDatabase(const std::string& externalEffectFile, bool separateChunks) {
    CBdaeWriter writer;
    writer.setSeparateChunks(separateChunks);
    addAnimation(writer);
    addSceneObjects(writer);
    addMaterials(writer, externalEffectFile);
    addGeometry(writer);
    addScene(writer);
    return writer.write();
}

// Uses a writer of its own, so its tables and row numbers are independent of the sample scene's.
// The id "glow" must match the "#glow" that the scene's third material asks for, or that reference
// finds nothing here.
std::string WriteSampleEffects() {
    CBdaeWriter writer;
    const auto images = writer.addTable<SImage>(1);
    writer.set(images[0], SImage::id, "halo");
    writer.set(images[0], SImage::fileName, "halo.png");
    writer.set(writer.root(), SResRoot::images, images);
    const auto effects = writer.addTable<SEffect>(1);
    writer.set(effects[0], SEffect::id, "glow");
    // Image 0 is "halo", the only row of this file's images table. The fixed-function parameters
    // are left unset.
    writer.set(effects[0], SEffect::programmableParameters, samplerParameter(writer, "haloMap", 13, 0));
    writer.set(writer.root(), SResRoot::effects, effects);
    return writer.write();
}

} // namespace tools

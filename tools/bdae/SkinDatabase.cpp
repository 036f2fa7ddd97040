/*
 * Turns descriptions of skins, morphs and modular characters into the bytes of a scene database,
 * with one CBdaeWriter per database. Each public Write function adds meshes and controller data
 * first and collects them in entry lists, then writes those lists as the root's tables, adds a
 * scene where one is called for, and lays out the file last. bufferStarts yields the vertex ranges
 * that geometry, influence lists and material bindings share, so that they agree on the buffers.
 * Streamed skins need one more step, in which writeDatabase puts their blocks at the end and
 * completes their descriptors.
 */
#include "tools/bdae/SkinDatabase.h"

#include "tools/bdae/CBdaeWriter.h"
#include "tools/vantor/LittleEndianBytes.h"

#include <algorithm>
#include <cstring>

namespace tools {

namespace {

using namespace vantor::collada;
using W = CBdaeWriter;
using Vector = std::array<float, 3>;

// A geometry of positions and normals interleaved; buffer i covers vertices [starts[i], starts[i + 1]). Pointers
// from the main data name a chunk's start, so vertex data and each buffer's indices get chunks of their own.
W::TRecord<SMesh> addMesh(W& writer, const std::vector<Vector>& positions, const std::vector<Vector>& normals,
                          const std::vector<uint32_t>& starts) {
    const auto vertexCount = static_cast<uint32_t>(positions.size());
    // `starts` holds one more entry than there are buffers, its last being the vertex count: {0,
    // 3, 6} makes two buffers of three vertices. It must not be empty.
    const auto bufferCount = static_cast<int32_t>(starts.size() - 1);
    std::string vertexBytes;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        for (const float value : positions[v]) {
            putFloat(vertexBytes, value);
        }
        // A vertex without a normal of its own gets +z, so the stride stays the same throughout;
        // addMorph relies on this for targets that come without normals.
        for (const float value : v < normals.size() ? normals[v] : Vector{0, 0, 1}) {
            putFloat(vertexBytes, value);
        }
    }
    const auto mesh = writer.add<SMesh>();
    writer.set(mesh, SMesh::vertexCount, static_cast<int32_t>(vertexCount));
    // Bits 0 and 16: the second stream below names attribute 16, and the first leaves its
    // attribute field unset.
    writer.set(mesh, SMesh::attributeMask, 0x10001u);
    // Both streams read the same bytes: a vertex is six floats, 24 bytes, with the position at
    // offset 0 and the normal at offset 12. A change to the loop above must be matched in these
    // strides and offsets.
    const auto streams = writer.addTable<SVertexStream>(2);
    writer.set(streams[0], SVertexStream::valueType, 6);
    writer.set(streams[0], SVertexStream::componentCount, 3);
    writer.set(streams[0], SVertexStream::stride, static_cast<uint16_t>(24));
    writer.set(streams[1], SVertexStream::attribute, 16);
    writer.set(streams[1], SVertexStream::valueType, 6);
    writer.set(streams[1], SVertexStream::componentCount, 3);
    writer.set(streams[1], SVertexStream::offset, static_cast<uint16_t>(12));
    writer.set(streams[1], SVertexStream::stride, static_cast<uint16_t>(24));
    writer.set(mesh, SMesh::streams, streams);
    writer.set(mesh, SMesh::vertexDataSize, static_cast<uint32_t>(vertexBytes.size()));
    // An empty mesh gets no chunk, and its vertexData field stays unset beside a size of 0.
    if (!vertexBytes.empty()) {
        const int32_t vertexChunk = writer.addChunk(kGeometryChunk);
        writer.addBytes(vertexBytes, vertexChunk);
        writer.set(mesh, SMesh::vertexData, W::chunkData(vertexChunk));
    }
    const auto buffers = writer.addTable<SMeshBuffer>(bufferCount);
    // Starts inside out so that the first position replaces all six values; without positions it
    // is stored that way.
    std::array<float, 6> box{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const Vector& p : positions) {
        for (int axis = 0; axis < 3; ++axis) {
            box[axis] = std::min(box[axis], p[axis]);
            box[3 + axis] = std::max(box[3 + axis], p[axis]);
        }
    }
    for (int32_t b = 0; b < bufferCount; ++b) {
        std::string indices;
        // Indices count from the start of the whole mesh, not of the buffer, and are stored low
        // byte first: vertex 300 becomes 0x2C, 0x01. Two bytes reach up to 65535, so a mesh must
        // not hold more than 65,536 vertices.
        for (uint32_t v = starts[b]; v < starts[b + 1]; ++v) {
            indices.push_back(static_cast<char>(v & 0xFF));
            indices.push_back(static_cast<char>(v >> 8));
        }
        writer.set(buffers[b], SMeshBuffer::primitiveType, 6);
        writer.set(buffers[b], SMeshBuffer::indexType, 1);
        writer.set(buffers[b], SMeshBuffer::indexCount, static_cast<int32_t>(starts[b + 1] - starts[b]));
        writer.set(buffers[b], SMeshBuffer::firstVertex, static_cast<int32_t>(starts[b]));
        writer.set(buffers[b], SMeshBuffer::vertexEnd, static_cast<int32_t>(starts[b + 1]));
        writer.set(buffers[b], SMeshBuffer::indexDataSize, static_cast<uint32_t>(indices.size()));
        if (!indices.empty()) {
            const int32_t indexChunk = writer.addChunk(kGeometryChunk);
            writer.addBytes(indices, indexChunk);
            writer.set(buffers[b], SMeshBuffer::indexData, W::chunkData(indexChunk));
        }
    }
    writer.set(mesh, SMesh::buffers, buffers);
    writer.set<SMesh, 64, 6>(mesh, SMesh::boundingBox, box);
    return mesh;
}

// An entry's position in its list becomes its index in the geometries table, and morph records
// store that index for their targets.
struct SGeometryEntry {
    std::string name;
    W::TRecord<SMesh> mesh;
};

// The data place is what the controller leads to: a skin or morph record, or the stream descriptor
// when the skin is streamed.
struct SControllerEntry {
    int32_t kind;
    std::string name;
    W::SPlace data;
};

// The controllers a database streams: each one's descriptor and block.
struct SStreamedController {
    W::TRecord<SMeshStream> descriptor;
    int32_t block;
};

// The skin record in a controller chunk of its own, or, streamed, in a block of its own with its strings, named
// by a descriptor that write() completes.
W::SPlace addSkin(W& writer, const SSkinDescription& skin, const std::vector<uint32_t>& starts,
                  std::vector<SStreamedController>& streamed) {
    const auto boneCount = static_cast<uint32_t>(skin.boneNames.size());
    const auto bufferCount = static_cast<int32_t>(starts.size() - 1);
    // All parts of the skin go to this one chunk. A streamed block also carries its own strings,
    // whereas an ordinary skin puts them into the writer's string chunk.
    const int32_t chunk = skin.streamed ? writer.addStreamedBlock() : writer.addChunk(kControllerChunk);
    const int32_t strings = skin.streamed ? chunk : W::kStrings;
    const auto record = writer.add<SSkin>(chunk);
    std::string matrices;
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Bones beyond the given matrices get the identity, so there is one matrix, 64 bytes, for
        // each bone name.
        for (const float value : bone < skin.inverseBindMatrices.size() ? skin.inverseBindMatrices[bone] : identity) {
            putFloat(matrices, value);
        }
    }
    if (!matrices.empty()) {
        writer.set(record, SSkin::inverseBindMatrices, writer.addBytes(matrices, chunk));
    }
    writer.set<SSkin, 8, 16>(record, SSkin::bindShapeMatrix, skin.bindShapeMatrix);
    // The reference is "#" and a name, such as "#body"; a sourceReference takes the place of the
    // geometry's name, which lets the skin deform a morph's result.
    writer.set(
        record, SSkin::geometryReference,
        writer.addString("#" + (skin.sourceReference.empty() ? skin.geometryName : skin.sourceReference), strings));
    const auto names = writer.addTable<SStringEntry>(static_cast<int32_t>(boneCount), chunk);
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        writer.set(names[static_cast<int32_t>(bone)], SStringEntry::text,
                   writer.addString(skin.boneNames[bone], strings));
    }
    writer.set(record, SSkin::boneNames, names);
    // Must follow the boneNames table, which is what supplies the real count: this replaces the
    // stored number only, while the names, matrices and lists keep to boneCount.
    if (skin.storedBoneCount != 0) {
        writer.set(record, SSkin::boneCount, skin.storedBoneCount);
    }

    const uint32_t slots = skin.weightsPerVertex;
    // Each vertex takes four bone bytes whatever the number of weights, then one float per weight,
    // at most four. With weightsPerVertex = 2 that is 4 + 8 = 12 bytes, with 4 it is 20.
    std::string perVertex;
    for (const auto& vertex : skin.vertices) {
        for (const uint8_t bone : vertex.bones) {
            perVertex.push_back(static_cast<char>(bone));
        }
        for (uint32_t slot = 0; slot < slots && slot < 4; ++slot) {
            putFloat(perVertex, vertex.weights[slot]);
        }
    }
    writer.set(record, SSkin::vertexCount, static_cast<uint32_t>(skin.vertices.size()));
    if (!perVertex.empty()) {
        writer.set(record, SSkin::vertexData, writer.addBytes(perVertex, chunk));
    }
    writer.set(record, SSkin::weightsPerVertex, skin.weightsPerVertex);

    // Influence lists: per buffer, per bone, the (weight, relative vertex) pairs of the vertices it moves.
    const auto lists = writer.addTable<SSkinBufferInfluences>(bufferCount, chunk);
    for (int32_t b = 0; b < bufferCount; ++b) {
        const auto boneLists = writer.addTable<SSkinBoneInfluences>(static_cast<int32_t>(boneCount), chunk);
        for (uint32_t bone = 0; bone < boneCount; ++bone) {
            std::string entries;
            int32_t count = 0;
            // Reads skin.vertices directly, so the starts must ascend and end at or before the
            // number of vertices.
            for (uint32_t v = starts[b]; v < starts[b + 1]; ++v) {
                const auto& vertex = skin.vertices[v];
                for (uint32_t slot = 0; slot < slots && slot < 4; ++slot) {
                    // Unused slots weigh 0 and usually name bone 0, so without the weight test
                    // bone 0 would list vertices it does not move. A bone that appears in two
                    // weighted slots of a vertex gets two entries.
                    if (vertex.weights[slot] != 0.0f && vertex.bones[slot] == bone) {
                        putFloat(entries, vertex.weights[slot]);
                        // Counted from the buffer's first vertex, unlike the mesh's indices: with
                        // starts {0, 3, 6}, vertex 4 is stored as 1 in the second buffer.
                        put32(entries, v - starts[b]);
                        ++count;
                    }
                }
            }
            // A bone that moves nothing in this buffer keeps its record, with the influences
            // unset, so a bone's number still finds its place in the table.
            if (count > 0) {
                writer.set(boneLists[static_cast<int32_t>(bone)], SSkinBoneInfluences::influences,
                           W::TTable<SSkinInfluence>{writer.addBytes(entries, chunk), count});
            }
        }
        writer.set(lists[b], SSkinBufferInfluences::bones, boneLists);
    }
    // The record gets only the place of the first list, without a count; there is one list per
    // buffer of the mesh, in the same order.
    if (bufferCount > 0) {
        writer.set(record, SSkin::influenceLists, lists[0]);
    }

    if (!skin.boneBoxes.empty()) {
        std::string boxes;
        for (const auto& box : skin.boneBoxes) {
            for (const float value : box) {
                putFloat(boxes, value);
            }
        }
        writer.set(record, SSkin::boneBoxesPresent, 1);
        writer.set(record, SSkin::boneBoxes, writer.addBytes(boxes, chunk));
    }
    if (!skin.streamed) {
        return record;
    }
    // The descriptor lies in the main data and is returned in place of the record, so the
    // controller names the descriptor. Its fields are still unset here; the entry in `streamed`
    // lets writeDatabase find it together with its block.
    const auto descriptor = writer.add<SMeshStream>();
    streamed.push_back({descriptor, chunk});
    return descriptor;
}

// The file; with streamed controllers, their blocks form the trailing section and the descriptors name them.
std::string writeDatabase(W& writer, const std::vector<SStreamedController>& streamed) {
    if (streamed.empty()) {
        return writer.write();
    }
    std::string trailing;
    std::vector<uint32_t> blockStarts;
    for (const SStreamedController& controller : streamed) {
        // Set by writeStreamedBlock to the number of 4-byte relocation words that the returned
        // block includes. blockSize leaves them out: a block of 1000 bytes with 50 words is stored
        // as size 800 and count 50.
        uint32_t words = 0;
        const std::string block = writer.writeStreamedBlock(controller.block, words);
        writer.set(controller.descriptor, SMeshStream::relocationCount, words);
        writer.set(controller.descriptor, SMeshStream::blockSize, static_cast<uint32_t>(block.size() - 4 * words));
        // Relative to the trailing section, because its place in the file is not known until
        // everything before it has been laid out.
        blockStarts.push_back(static_cast<uint32_t>(trailing.size()));
        trailing += block;
    }
    writer.set(writer.root(), SResRoot::controllerStreamed, 1);
    writer.setTrailingSection(trailing);
    // The first write only measures: the trailing section ends the file, so 5000 bytes in all with
    // 1200 trailing put its start at 3800, and a block at 800 within it at 4600.
    const std::size_t trailingStart = writer.write().size() - trailing.size();
    for (std::size_t i = 0; i < streamed.size(); ++i) {
        // Fills a field of a record that already exists, so the second write has the same layout
        // and the measured offsets hold. Nothing may be added to the writer between the two
        // writes.
        writer.set(streamed[i].descriptor, SMeshStream::fileOffset,
                   static_cast<uint32_t>(trailingStart + blockStarts[i]));
    }
    return writer.write();
}

// Adds the morph's geometries (base first) and answers its controller data.
W::SPlace addMorph(W& writer, const SMorphDescription& morph, std::vector<SGeometryEntry>& geometries) {
    // One buffer over all vertices, used for the base and for every target. Each target therefore
    // needs as many positions as the base has.
    const std::vector<uint32_t> starts = {0, static_cast<uint32_t>(morph.basePositions.size())};
    geometries.push_back({"base", addMesh(writer, morph.basePositions, morph.baseNormals, starts)});
    std::string targetIndices;
    std::string weights;
    for (std::size_t t = 0; t < morph.targetPositions.size(); ++t) {
        // Taken just before the target is appended, so it is the target's own index. In a morph
        // database target0 has index 1; after a skin's geometry, which comes first, it has index
        // 2. The list must reach addGeometries in this order.
        put32(targetIndices, static_cast<uint32_t>(geometries.size()));
        geometries.push_back(
            {"target" + std::to_string(t),
             addMesh(writer, morph.targetPositions[t],
                     t < morph.targetNormals.size() ? morph.targetNormals[t] : std::vector<Vector>{}, starts)});
        // Targets beyond the given weights start at 0, so both arrays have one entry per target;
        // the record stores their number once, with the targets.
        putFloat(weights, t < morph.weights.size() ? morph.weights[t] : 0.0f);
    }
    const auto record = writer.add<SMorph>();
    writer.set(record, SMorph::baseReference, "#base");
    writer.set(record, SMorph::method, morph.method);
    if (!morph.targetPositions.empty()) {
        writer.set(
            record, SMorph::targets,
            W::TTable<SInt32Value>{writer.addBytes(targetIndices), static_cast<int32_t>(morph.targetPositions.size())});
        writer.set(record, SMorph::weights, writer.addBytes(weights));
    }
    return record;
}

// Called once per database, after the last mesh has been collected, since the table's size is
// fixed here and the root has one field for it.
void addGeometries(W& writer, const std::vector<SGeometryEntry>& entries) {
    const auto table = writer.addTable<SGeometry>(static_cast<int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        writer.set(table[static_cast<int32_t>(i)], SGeometry::name, entries[i].name);
        writer.set(table[static_cast<int32_t>(i)], SGeometry::mesh, entries[i].mesh);
    }
    writer.set(writer.root(), SResRoot::geometries, table);
}

// Like addGeometries, needs the finished list. The names written here are the ones that
// controllerInstance refers to with a leading "#".
void addControllers(W& writer, const std::vector<SControllerEntry>& entries) {
    const auto table = writer.addTable<SController>(static_cast<int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        writer.set(table[static_cast<int32_t>(i)], SController::kind, entries[i].kind);
        writer.set(table[static_cast<int32_t>(i)], SController::name, entries[i].name);
        writer.set(table[static_cast<int32_t>(i)], SController::data, entries[i].data);
    }
    writer.set(writer.root(), SResRoot::controllers, table);
}

// A node record with identity scale.
void setNode(W& writer, W::TRecord<SNode> node, const std::string& id, const Vector& position,
             const std::array<float, 4>& rotation) {
    writer.set(node, SNode::id, id);
    writer.set(node, SNode::name, id);
    writer.set<SNode, 12, 3>(node, SNode::position, position);
    writer.set<SNode, 24, 4>(node, SNode::rotation, rotation);
    writer.set(node, SNode::scale, {1, 1, 1});
    writer.set(node, SNode::visible, 1);
}

// A visual scene: the bone nodes under "skeleton" (when there are any), then the instance node of the controller.
void addScene(W& writer, const std::vector<SSkinDescription::SBoneNode>& bones, const std::string& instanceNode,
              int32_t instanceKind, W::SPlace instanceData) {
    // The holder is always the last top node: index 1 after "skeleton", or index 0 when there are
    // no bones.
    const int32_t topCount = bones.empty() ? 1 : 2;
    const auto nodes = writer.addTable<SNode>(topCount);
    if (!bones.empty()) {
        setNode(writer, nodes[0], "skeleton", {0, 0, 0}, {0, 0, 0, 1});
        const auto children = writer.addTable<SNode>(static_cast<int32_t>(bones.size()));
        // The bones all become direct children of "skeleton", whatever their order, so their
        // positions and rotations are relative to that node, which has an identity transform.
        for (std::size_t i = 0; i < bones.size(); ++i) {
            setNode(writer, children[static_cast<int32_t>(i)], bones[i].id, bones[i].position, bones[i].rotation);
        }
        writer.set(nodes[0], SNode::children, children);
    }
    const auto holder = nodes[topCount - 1];
    setNode(writer, holder, instanceNode, {0, 0, 0}, {0, 0, 0, 1});
    const auto instances = writer.addTable<SInstance>(1);
    writer.set(instances[0], SInstance::kind, instanceKind);
    writer.set(instances[0], SInstance::data, instanceData);
    writer.set(holder, SNode::instances, instances);

    const auto scenes = writer.addTable<SVisualScene>(1);
    writer.set(scenes[0], SVisualScene::id, "scene");
    writer.set(scenes[0], SVisualScene::name, "Scene");
    writer.set(scenes[0], SVisualScene::nodes, nodes);
    writer.set(writer.root(), SResRoot::visualScenes, scenes);
    // The scene instance is what selects the visual scene, by the reference "#scene"; that string
    // must match the id given above.
    const auto sceneInstances = writer.addTable<SSceneInstance>(1);
    const auto sceneData = writer.add<SSceneInstanceData>();
    writer.set(sceneData, SSceneInstanceData::visualScene, "#scene");
    writer.set(sceneInstances[0], SSceneInstance::kind, kVisualSceneInstance);
    writer.set(sceneInstances[0], SSceneInstance::instance, sceneData);
    writer.set(writer.root(), SResRoot::sceneInstances, sceneInstances);
}

// Refers to the controller by name, so it does not matter whether the controllers table has been
// written yet. Without a material no bindings are written and bufferCount is not used.
W::SPlace controllerInstance(W& writer, const std::string& controller, const std::string& material = {},
                             int32_t bufferCount = 0) {
    const auto instance = writer.add<SGeometryInstance>();
    writer.set(instance, SGeometryInstance::reference, "#" + controller);
    if (!material.empty()) {
        const auto bindings = writer.addTable<SMaterialBinding>(bufferCount);
        for (int32_t b = 0; b < bufferCount; ++b) {
            writer.set(bindings[b], SMaterialBinding::material, "#" + material);
            // Index 0 is the single material that addMaterial writes.
            writer.set(bindings[b], SMaterialBinding::materialIndex, 0);
        }
        writer.set(instance, SGeometryInstance::materialBindings, bindings);
    }
    return instance;
}

// One effect and one material of that id, the effect's.
void addMaterial(W& writer, const std::string& id) {
    const auto effects = writer.addTable<SEffect>(1);
    writer.set(effects[0], SEffect::id, id);
    writer.set(effects[0], SEffect::name, id);
    writer.set(writer.root(), SResRoot::effects, effects);
    const auto materials = writer.addTable<SMaterial>(1);
    writer.set(materials[0], SMaterial::id, id);
    writer.set(materials[0], SMaterial::effectReference, "#" + id);
    writer.set(writer.root(), SResRoot::materials, materials);
}

// Adds the two ends to the inner boundaries: bufferStarts {3} with six vertices gives {0, 3, 6}.
// Without inner boundaries there is one buffer over everything, and a skin without vertices still
// has one, empty, from {0, 0}.
std::vector<uint32_t> bufferStarts(const SSkinDescription& skin) {
    std::vector<uint32_t> starts = {0};
    starts.insert(starts.end(), skin.bufferStarts.begin(), skin.bufferStarts.end());
    starts.push_back(static_cast<uint32_t>(skin.vertices.size()));
    return starts;
}

W::TRecord<SMesh> addSkinGeometry(W& writer, const SSkinDescription& skin) {
    std::vector<Vector> positions;
    std::vector<Vector> normals;
    for (const auto& vertex : skin.vertices) {
        positions.push_back(vertex.position);
        normals.push_back(vertex.normal);
    }
    // The same starts go to addSkin, which keeps the mesh's buffers and the influence lists in
    // step.
    return addMesh(writer, positions, normals, bufferStarts(skin));
}

} // namespace

CBdaeWriter::SPlace AddSkinRecord(CBdaeWriter& writer, const SSkinDescription& skin) {
    // Works on a copy with streaming off: a streamed skin would leave a descriptor that only
    // writeDatabase completes, and here the caller does the writing. `none` therefore stays empty.
    SSkinDescription inPlace = skin;
    inPlace.streamed = false;
    std::vector<SStreamedController> none;
    return addSkin(writer, inPlace, bufferStarts(inPlace), none);
}

std::string WriteSkinDatabase(const SSkinDescription& skin, const SMorphDescription* morph) {
    W writer;
    // The skin's geometry comes first, then the morph's base and targets, which addMorph appends
    // to this same list.
    std::vector<SGeometryEntry> geometries = {{skin.geometryName, addSkinGeometry(writer, skin)}};
    std::vector<SStreamedController> streamed;
    std::vector<SControllerEntry> controllers = {
        {kSkinController, skin.controllerName, addSkin(writer, skin, bufferStarts(skin), streamed)}};
    if (morph != nullptr) {
        // The morph record lies in the main data even when the skin is streamed, so it adds
        // nothing to `streamed`.
        controllers.push_back({kMorphController, morph->controllerName, addMorph(writer, *morph, geometries)});
    }
    addGeometries(writer, geometries);
    addControllers(writer, controllers);
    if (!skin.material.empty()) {
        addMaterial(writer, skin.material);
    }
    // The scene instances the skin's controller only; a morph is reached through the skin's
    // sourceReference, if that names it.
    if (!skin.boneNodes.empty()) {
        addScene(writer, skin.boneNodes, "character", kControllerInstance,
                 controllerInstance(writer, skin.controllerName, skin.material,
                                    static_cast<int32_t>(bufferStarts(skin).size()) - 1));
    }
    return writeDatabase(writer, streamed);
}

std::string WriteMorphDatabase(const SMorphDescription& morph) {
    W writer;
    std::vector<SGeometryEntry> geometries;
    // Must come before addGeometries, as it fills the list that is written there.
    const W::SPlace data = addMorph(writer, morph, geometries);
    addGeometries(writer, geometries);
    addControllers(writer, {{kMorphController, morph.controllerName, data}});
    addScene(writer, {}, "face", kControllerInstance, controllerInstance(writer, morph.controllerName));
    return writer.write();
}

std::string WriteModularDatabase(const SModularDescription& modular) {
    W writer;
    std::vector<SGeometryEntry> geometries;
    std::vector<SControllerEntry> controllers;
    std::vector<SStreamedController> streamed;
    // A copy of each skin, because the database's own streamed flag overrides the one in the
    // module's description.
    for (SSkinDescription skin : modular.modules) {
        skin.streamed = modular.streamed;
        geometries.push_back({skin.geometryName, addSkinGeometry(writer, skin)});
        controllers.push_back(
            {kSkinController, skin.controllerName, addSkin(writer, skin, bufferStarts(skin), streamed)});
    }
    addGeometries(writer, geometries);
    addControllers(writer, controllers);

    // Named and extra categories share one table, the named ones first, since the definition below
    // tells them apart only by position.
    std::vector<SModularDescription::SCategory> all = modular.categories;
    all.insert(all.end(), modular.extraCategories.begin(), modular.extraCategories.end());
    const auto definition = writer.add<SModularSkin>();
    const auto categories = writer.addTable<SModularCategory>(static_cast<int32_t>(all.size()));
    for (std::size_t c = 0; c < all.size(); ++c) {
        const auto category = categories[static_cast<int32_t>(c)];
        writer.set(category, SModularCategory::name, all[c].name);
        writer.set(category, SModularCategory::defaultModule, all[c].defaultModule);
        const auto modules = writer.addTable<SModularModule>(static_cast<int32_t>(all[c].modules.size()));
        for (std::size_t m = 0; m < all[c].modules.size(); ++m) {
            // Each module is an instance of a skin controller by name, so the names in a category
            // must match the controllerName of an entry in modular.modules.
            writer.set(modules[static_cast<int32_t>(m)], SModularModule::instance,
                       controllerInstance(writer, all[c].modules[m]));
        }
        writer.set(category, SModularCategory::modules, modules);
    }
    // The table's count covers the named categories only, and extraCount tells how many records
    // follow them: with three named and one extra, four records lie in a row, stored as count 3
    // and extraCount 1.
    writer.set(definition, SModularSkin::categories,
               W::TTable<SModularCategory>{categories.first, static_cast<int32_t>(modular.categories.size())});
    writer.set(definition, SModularSkin::extraCount, static_cast<int32_t>(modular.extraCategories.size()));
    // "hero" holds the modular definition itself rather than a controller instance. Only the first
    // module's bone nodes are used; with no modules the scene has no "skeleton" node.
    addScene(writer,
             modular.modules.empty() ? std::vector<SSkinDescription::SBoneNode>{} : modular.modules.front().boneNodes,
             "hero", kModularSkinInstance, definition);
    return writeDatabase(writer, streamed);
}

} // namespace tools

/*
 * Gives particle nodes their common ground: materials, force nodes, bounds, render buffers and the
 * final draw call. createRenderBuffers chooses the template mesh, fills an index buffer for the
 * particle count and publishes both through node parameters. registerWhileAlive queues the node
 * for rendering, and prepareDraw must return true before drawBaked, which uses the driver
 * unchecked. Quads and index buffers live in one static store that all nodes share, so filling a
 * buffer for one node affects the others that use it.
 */
#include "vantor/collada/IParticleSystemSceneNode.h"

#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/ps/PParticleIndices.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>

namespace vantor::collada {

namespace {

// Two triangles share the edge from vertex 0 to vertex 2, so four vertices are enough for a quad.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// The resources every particle node shares: one default quad per vertex layout, the index buffer of the
// quads, and one index buffer per other template mesh.
struct SSharedRenderData {
    std::vector<Ptr<scene::CMeshBuffer>> defaultQuads;
    Ptr<video::IBuffer> billboardIndexBuffer;
    std::vector<IParticleSystemSceneNode::PSRenderData> meshes;
};

// The store is built on the first call and lives until the program ends. clearSharedRenderData
// empties it but does not destroy it.
SSharedRenderData& shared() {
    static SSharedRenderData data;
    return data;
}

// Ownership of ownedData passes to this function in either case. Without a driver the array is
// freed here, so callers must not touch or delete it after the call.
Ptr<video::IBuffer> createBuffer(video::IVideoDriver* driver, video::E_BUFFER_TYPE type, uint32_t size,
                                 uint8_t* ownedData) {
    if (driver != nullptr) {
        return driver->createBuffer(type, video::EBU_CLIENT_MEMORY, size, ownedData, true);
    }
    delete[] ownedData;
    return nullptr;
}

// Builds one four-vertex quad in the requested layout. Null is returned when either buffer could
// not be created, which includes having no driver.
Ptr<scene::CMeshBuffer> createDefaultQuad(video::IVideoDriver* driver, uint32_t attributeMask) {
    const Ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(attributeMask);
    // A first pass with no buffer gives the stride of the interleaved layout.
    const uint32_t mask = streams->getAttributeMask();
    const uint16_t stride = streams->setBufferForStreams(nullptr, mask, false, false);
    // The trailing parentheses zero the memory. Positions and any stream that the loop below does
    // not recognise therefore start out as zeros.
    auto* vertices = new uint8_t[4u * stride]();
    const Ptr<video::IBuffer> vertexBuffer = createBuffer(driver, video::EBT_VERTEX, 4u * stride, vertices);
    auto* indices = new uint8_t[sizeof kQuadIndices];
    std::memcpy(indices, kQuadIndices, sizeof kQuadIndices);
    const Ptr<video::IBuffer> indexBuffer = createBuffer(driver, video::EBT_INDEX, sizeof kQuadIndices, indices);
    if (!vertexBuffer || !indexBuffer) {
        return nullptr;
    }
    // The second pass attaches the real buffer with the same mask, so the offsets match the stride
    // that the buffer was sized for.
    streams->setBufferForStreams(vertexBuffer, mask, false, false);
    streams->setVertexCount(4);
    // Texture coordinates over the whole texture, normals facing +Z; positions are left to the bakers.
    static constexpr float kTexCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static constexpr float kNormal[3] = {0, 0, 1};
    auto* data = static_cast<uint8_t*>(vertexBuffer->map(3));
    // Streams are told apart by shape: two floats receive texture coordinates, three floats other
    // than the position receive the normal. In an interleaved layout with a stride of 20 bytes,
    // vertex 2 of a stream starts 40 bytes after the stream's offset.
    for (const video::SVertexStream* stream = streams->begin(); stream != streams->end(); ++stream) {
        for (uint32_t v = 0; v < 4 && data != nullptr; ++v) {
            uint8_t* element = data + stream->offset + v * stream->stride;
            if (stream->componentCount == 2 && stream->componentType == video::EVAVT_FLOAT) {
                std::memcpy(element, kTexCoords[v], sizeof kTexCoords[v]);
            } else if (stream->componentCount == 3 && stream->attribute != video::EVA_POSITION &&
                       stream->componentType == video::EVAVT_FLOAT) {
                std::memcpy(element, kNormal, sizeof kNormal);
            }
        }
    }
    vertexBuffer->unmap();
    video::CPrimitiveStream primitives;
    primitives.indexBuffer = indexBuffer;
    primitives.count = 6;
    primitives.endVertex = 4;
    primitives.indexType = video::EIT_16BIT;
    primitives.primitiveType = video::EPT_TRIANGLES;
    return Ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, primitives));
}

// Makes buffer hold the template's indices repeated for `particles` particles (kept when large enough).
void fillFromTemplate(video::IBuffer& buffer, const scene::CMeshBuffer& mesh, int32_t particles) {
    const video::CPrimitiveStream& primitives = mesh.getPrimitiveStream();
    const uint32_t vertexCount = mesh.getVertexStreams() ? mesh.getVertexStreams()->getVertexCount() : 0;
    if (!primitives.indexBuffer || primitives.indexType != video::EIT_16BIT || vertexCount == 0) {
        return;
    }
    // The template is read from the buffer's client-side copy. When there is none, the target
    // buffer keeps its previous contents.
    const uint8_t* data = primitives.indexBuffer->getClientData();
    // The end is computed in 64 bits so that a large offset or count cannot wrap round and slip
    // past the size check. Six indices at offset 0 end at byte 12.
    const uint64_t end = uint64_t{primitives.indexOffset} + uint64_t{primitives.count} * 2u;
    if (data == nullptr || end > primitives.indexBuffer->getSize()) {
        return;
    }
    // Copying the bytes into a vector gives properly aligned 16-bit values, whatever the index
    // offset is.
    std::vector<uint16_t> indices(primitives.count);
    std::memcpy(indices.data(), data + primitives.indexOffset, indices.size() * 2u);
    ps::buildParticleIndices(buffer, indices.data(), primitives.count, vertexCount, particles);
}

uint32_t templateVertexCount(const scene::CMeshBuffer* mesh) {
    return mesh != nullptr && mesh->getVertexStreams() ? mesh->getVertexStreams()->getVertexCount() : 0;
}

} // namespace

// This constructor sets neither database nor owner, so addMaterial does nothing on a node made
// this way.
IParticleSystemSceneNode::IParticleSystemSceneNode()
    : ISceneNode(-1, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(), core::vector3df(1.0f, 1.0f, 1.0f)) {
    setAutomaticCulling(nullptr, scene::EAC_FRUSTUM_BOX);
}

IParticleSystemSceneNode::IParticleSystemSceneNode(const CColladaDatabase& database,
                                                   const TResTableRef<SStringEntry>& forceBindings,
                                                   CRootSceneNode* sceneOwner)
    : IParticleSystemSceneNode() {
    m_database.emplace(database);
    m_forceBindings = forceBindings;
    m_sceneOwner = sceneOwner;
    // The node hands itself to the owner last, once its database, bindings and owner are set.
    if (sceneOwner != nullptr) {
        sceneOwner->addParticleSystem(Ptr<IParticleSystemSceneNode>(this));
    }
}

IParticleSystemSceneNode::~IParticleSystemSceneNode() = default;

Ptr<video::CMaterial> IParticleSystemSceneNode::getMaterial(uint32_t index) {
    return index < m_materials.size() ? m_materials[index] : nullptr;
}

// Replaces only the first material, the one used for registering and drawing. A node without
// materials stays without, and the stored name is not changed.
void IParticleSystemSceneNode::setMaterial(const Ptr<video::CMaterial>& material) {
    if (!m_materials.empty()) {
        m_materials[0] = material;
    }
}

void IParticleSystemSceneNode::addMaterial(const TResRef<SMaterialBinding>& binding, video::IVideoDriver* driver) {
    if (m_sceneOwner == nullptr || !m_database || !binding) {
        return;
    }
    const TResRef<SMaterial> record =
        m_database->getRoot().get(SResRoot::materials)[binding.get(SMaterialBinding::materialIndex)];
    // The material and its name are pushed together so that both lists keep the same indices. A
    // missing record or a failed instance adds to neither.
    if (Ptr<video::CMaterial> material = record ? m_sceneOwner->getMaterialInstance(record, driver) : nullptr) {
        m_materials.push_back(std::move(material));
        m_materialNames.push_back(record.get(SMaterial::id));
    }
}

// Slot i of m_forceNodes belongs to binding i. Bindings that cannot be resolved keep a null slot,
// so users of the list have to expect nulls.
void IParticleSystemSceneNode::collectForceNodes(scene::ISceneNode* root) {
    m_forceNodes.assign(static_cast<std::size_t>(m_forceBindings.size()), nullptr);
    if (root == nullptr) {
        return;
    }
    for (int32_t i = 0; i < m_forceBindings.size(); ++i) {
        const char* reference = skipReferenceMark(m_forceBindings[i].get(SStringEntry::text));
        const Ptr<scene::ISceneNode> holder = reference != nullptr ? root->getSceneNodeFromUID(reference) : nullptr;
        if (holder == nullptr) {
            continue;
        }
        // The loop does not stop at the first match: if a holder has several force children, the
        // last one in sibling order is kept.
        for (scene::ISceneNode* child = holder->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            if (child->getType() == particle_system::ESNT_FORCE) {
                m_forceNodes[static_cast<std::size_t>(i)] = static_cast<particle_system::CForceSceneNode*>(child);
            }
        }
    }
}

core::matrix4 IParticleSystemSceneNode::activeViewMatrix() const {
    scene::CSceneManager* manager = getSceneManager();
    if (manager != nullptr && manager->getActiveCamera()) {
        return manager->getActiveCamera()->getViewMatrix();
    }
    return core::matrix4();
}

// The stored box is made relative by subtracting the node's absolute translation only; rotation
// and scale are not undone. A box from 10 to 14 on one axis with the node at 8 becomes 2 to 6. The
// result refers to the caller's box and lives only as long as that does.
const core::aabbox3df& IParticleSystemSceneNode::relativeBoundingBox(core::aabbox3df& box) const {
    if (m_boundingBoxParameter == nullptr) {
        box = core::aabbox3df::empty();
        return box;
    }
    box = *static_cast<const core::aabbox3df*>(m_boundingBoxParameter);
    const core::vector3df position = getAbsoluteTransformation().getTranslation();
    box.MinEdge -= position;
    box.MaxEdge -= position;
    return box;
}

// Returns the stored box itself without a copy, so later changes to the parameter show through the
// reference. emptyBox is written only when there is no such parameter.
const core::aabbox3df& IParticleSystemSceneNode::systemBoundingBox(core::aabbox3df& emptyBox) const {
    if (m_boundingBoxParameter == nullptr) {
        emptyBox = core::aabbox3df::empty();
        return emptyBox;
    }
    return *static_cast<const core::aabbox3df*>(m_boundingBoxParameter);
}

bool IParticleSystemSceneNode::registerWhileAlive(const void* context, int32_t particles) {
    constexpr uint32_t kShown = scene::ESNF_VISIBLE | scene::ESNF_PARENT_VISIBLE;
    scene::CSceneManager* manager = getSceneManager();
    // Comparing with the whole mask requires both flags: a visible node under a hidden parent is
    // not registered. The return value is true whether or not anything was registered.
    if ((getFlags() & kShown) == kShown && particles > 0 && manager != nullptr) {
        video::CMaterial* first = m_materials.empty() ? nullptr : m_materials.front().get();
        manager->getNodeRegisterer()->registerNodeForRendering(this, context, first, nullptr, scene::ESNRP_TRANSPARENT,
                                                               nullptr, scene::kNodeRenderingLayer);
    }
    return true;
}

bool IParticleSystemSceneNode::prepareDraw() {
    if (m_renderDriver == nullptr) {
        return false;
    }
    if (m_viewMatrixParameter != nullptr) {
        *static_cast<core::matrix4*>(m_viewMatrixParameter) = activeViewMatrix();
    }
    // The world transform is reset so that the node's own transformation is not applied to the
    // vertices.
    m_renderDriver->setTransform(video::ETS_WORLD, core::matrix4());
    return true;
}

void IParticleSystemSceneNode::drawBaked(const scene::CMeshBuffer& output, bool colorTrack) {
    video::CMaterial* drawn = m_materials.empty() ? nullptr : m_materials.front().get();
    if (drawn != nullptr) {
        // With a texture track the material's texture matrix is reset, so it does not alter the
        // texture coordinates held in the vertices.
        if (m_hasTextureTrack && m_textureTransformParameterId != video::CMaterialRenderer::kNoParameter) {
            drawn->setParameterMatrix(m_textureTransformParameterId, 0, core::matrix4());
        }
        // The colour is in the vertices. The parameter may be a byte colour or a float one (a shader's vec4): it
        // is whitened as the base colour is read, whatever its type.
        if (colorTrack && m_diffuseColorParameterId != video::CMaterialRenderer::kNoParameter) {
            drawn->setParameterCvtColor(m_diffuseColorParameterId, 0, video::SColor(0xFFFFFFFF));
        }
    }
    m_renderDriver->setMaterial(drawn, nullptr);
    // The driver may hand back a binding through this pointer, and it is released right after the
    // draw. If it stays null, the delete has no effect.
    video::CDriverBinding* binding = nullptr;
    m_renderDriver->draw(output.getVertexStreams().get(), output.getPrimitiveStream(), &binding);
    delete binding;
}

// Falls back to opaque white when there is no material, no colour parameter or no readable value.
// The colour is assigned again on failure so that nothing a failed read left behind is returned.
uint32_t IParticleSystemSceneNode::materialBaseColor() const {
    video::SColor color(0xFFFFFFFF);
    video::CMaterial* first = m_materials.empty() ? nullptr : m_materials.front().get();
    if (first == nullptr || m_diffuseColorParameterId == video::CMaterialRenderer::kNoParameter ||
        !first->getParameterCvtColor(m_diffuseColorParameterId, 0, color)) {
        color = video::SColor(0xFFFFFFFF);
    }
    return color.color;
}

// Returns the particle count after capping, which can be lower than the one asked for. Callers
// should go by the result, since the index buffer is filled for that number.
int32_t IParticleSystemSceneNode::createRenderBuffers(int32_t particles) {
    Ptr<video::IBuffer> indices;
    if (m_ownMesh) {
        // The quad has to be fetched first: its vertex count feeds the cap, and
        // getBillboardIndexBuffer takes its index template from the list of shared quads.
        m_renderMesh = getDefaultQuad(m_renderDriver, m_vertexFormat);
        particles = ps::cappedParticleCount(particles, templateVertexCount(m_renderMesh.get()));
        indices = getBillboardIndexBuffer(m_renderDriver, particles);
    } else {
        particles = ps::cappedParticleCount(particles, templateVertexCount(m_renderMesh.get()));
        indices = getMeshIndexBuffer(m_renderDriver, particles, m_renderMesh);
    }
    // RenderMesh receives a plain pointer that depends on m_renderMesh staying alive, while
    // OutIndexBuffer receives a Ptr of its own.
    if (void* mesh = getParameter("RenderMesh")) {
        *static_cast<scene::CMeshBuffer**>(mesh) = m_renderMesh.get();
    }
    if (void* outIndices = getParameter("OutIndexBuffer")) {
        *static_cast<Ptr<video::IBuffer>*>(outIndices) = indices;
    }
    return particles;
}

Ptr<scene::CMeshBuffer> IParticleSystemSceneNode::getDefaultQuad(video::IVideoDriver* driver, uint32_t attributeMask) {
    auto& quads = shared().defaultQuads;
    // The shift binds tighter than the OR, so the position bit is added to the mask. Requests that
    // differ only in that bit share one quad.
    const uint32_t mask = attributeMask | 1u << video::EVA_POSITION;
    const auto found = std::find_if(quads.begin(), quads.end(), [mask](const Ptr<scene::CMeshBuffer>& quad) {
        return quad->getVertexStreams()->getAttributeMask() == mask;
    });
    if (found != quads.end()) {
        return *found;
    }
    Ptr<scene::CMeshBuffer> quad = createDefaultQuad(driver, mask);
    // A quad that could not be built is not stored, so the next request tries again.
    if (quad) {
        quads.push_back(quad);
    }
    return quad;
}

Ptr<video::IBuffer> IParticleSystemSceneNode::getBillboardIndexBuffer(video::IVideoDriver* driver, int32_t particles) {
    SSharedRenderData& data = shared();
    if (!data.billboardIndexBuffer) {
        data.billboardIndexBuffer = createBuffer(driver, video::EBT_INDEX, 0, nullptr);
    }
    if (data.billboardIndexBuffer && !data.defaultQuads.empty()) {
        // Any quad serves as the template: every default quad has the same six indices and four
        // vertices, whatever its layout. The first one is therefore enough for all vertex formats.
        fillFromTemplate(*data.billboardIndexBuffer, *data.defaultQuads.front(), particles);
    }
    return data.billboardIndexBuffer;
}

Ptr<video::IBuffer> IParticleSystemSceneNode::getMeshIndexBuffer(video::IVideoDriver* driver, int32_t particles,
                                                                 const Ptr<scene::CMeshBuffer>& mesh) {
    if (!mesh) {
        return nullptr;
    }
    auto& meshes = shared().meshes;
    // Meshes are matched by identity, not by content. The entry holds a Ptr to its mesh, which
    // keeps the mesh alive while it is listed.
    auto entry = std::find_if(meshes.begin(), meshes.end(), [&](const PSRenderData& e) { return e.mesh == mesh; });
    if (entry == meshes.end()) {
        meshes.push_back({mesh, nullptr, 0});
        // Adding an entry can move the vector's storage, so the iterator is taken again.
        entry = meshes.end() - 1;
    }
    if (!entry->indexBuffer) {
        entry->indexBuffer = createBuffer(driver, video::EBT_INDEX, 0, nullptr);
    }
    if (entry->indexBuffer) {
        fillFromTemplate(*entry->indexBuffer, *mesh, particles);
        // Indices take two bytes each, so a mesh with 12 of them needs 24 bytes per particle and a
        // buffer of 2400 bytes has a capacity of 100. A mesh without indices gets 0, which avoids
        // dividing by zero.
        const uint32_t perParticle = mesh->getPrimitiveStream().count * 2u;
        entry->particleCapacity =
            perParticle != 0 ? static_cast<int32_t>(entry->indexBuffer->getSize() / perParticle) : 0;
    }
    return entry->indexBuffer;
}

// Drops only the shared store's references. Nodes that hold a Ptr to a quad or buffer keep it, and
// the next request creates new shared ones.
void IParticleSystemSceneNode::clearSharedRenderData() {
    SSharedRenderData& data = shared();
    data.billboardIndexBuffer = nullptr;
    data.defaultQuads.clear();
    data.meshes.clear();
}

} // namespace vantor::collada

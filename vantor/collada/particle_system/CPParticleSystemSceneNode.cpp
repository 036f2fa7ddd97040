/*
 * Carries one particle system from its description to the screen. buildSystem creates the system
 * in the manager and copies the description into its named settings; bindMaterials then supplies
 * animation tracks, material and bake memory, and attachForces adds the forces. After that
 * onAnimate advances the simulation and renderInternal bakes and draws the result. The methods
 * share m_system, and those that need it return early or answer zero or null while it is null. A
 * rebuild makes a new system, so materials and forces have to be bound again after it.
 */
#include "vantor/collada/particle_system/CPParticleSystemSceneNode.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/collada/particle_system/ParticleMaterialChannels.h"
#include "vantor/collada/particle_system/TParticleSettingWriter.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::collada::particle_system {

namespace {

using P = SParticleSystem;
using PSettingWriter = TParticleSettingWriter<ps::SParticle>;

// The most vertices 16-bit indices reach: the cap of a system whose template has one vertex or none.
constexpr int32_t kIndexableVertices = 65536;

} // namespace

CPParticleSystemSceneNode::CPParticleSystemSceneNode(const CColladaDatabase& database,
                                                     const TResRef<SParticleSystem>& description,
                                                     const TResTableRef<SStringEntry>& forceBindings,
                                                     CRootSceneNode* sceneOwner)
    : IParticleSystemSceneNode(database, forceBindings, sceneOwner), m_description(description) {
    // Only the pointer is kept. The text belongs to the database, so the database has to outlive
    // this node.
    m_uid = description.get(P::uid);
}

CPParticleSystemSceneNode::~CPParticleSystemSceneNode() {
    if (m_system != nullptr) {
        // The render data still points at the node's buffer and mesh: the system goes first.
        ps::PSManager::getInstance().destroySystem(m_system);
        m_system = nullptr;
    }
}

void CPParticleSystemSceneNode::buildSystem(video::IVideoDriver* driver, bool billboard, uint32_t vertexFormat,
                                            const Ptr<scene::CMeshBuffer>& renderMesh) {
    // A second build replaces the system. The old one takes its forces with it, and pointers
    // obtained from its getParameter must not be used afterwards.
    if (m_system != nullptr) {
        ps::PSManager::getInstance().destroySystem(m_system);
    }
    m_vertexFormat = vertexFormat;
    // The upper half of the format word carries node flags, and bit 0 of them becomes the second
    // creation argument. For example, 0x00010007 gives flags 1 and passes true, while 0x00020007
    // gives flags 2 and passes false.
    m_nodeFlags = static_cast<uint16_t>(vertexFormat >> 16);
    m_system = ps::PSManager::getInstance().createPSystem(billboard, (m_nodeFlags & 1u) != 0);
    // This writes the description's "MaxParticles" as it stands; the capped value replaces it
    // further down, so the two writes must stay in this order.
    writeDescription();

    m_ownMesh = billboard;
    m_renderDriver = driver;
    m_renderMesh = renderMesh;
    // No cap (0) or one past what the shared 16-bit indices reach for the template becomes that limit, so that
    // the bake buffer and the index buffer hold every particle the system may have.
    const int32_t requested = m_description.get(P::maxParticles);
    // A description with 0 asks for INT32_MAX particles, which leaves the limit to
    // createRenderBuffers; one with 500 asks for 500.
    const int32_t capped = createRenderBuffers(requested > 0 ? requested : INT32_MAX);
    // The second limit matters when the returned count is above 65536: INT32_MAX coming back
    // unchanged would still be written as 65536, while 500 stays 500.
    PSettingWriter(*m_system).integer("MaxParticles", std::min(capped, kIndexableVertices));

    // Both addresses come from the system just created, so they are looked up again on each build.
    m_viewMatrixParameter = m_system->getParameter("ViewMatrix");
    m_boundingBoxParameter = m_system->getParameter("BBox");
    // The system reads the node's transform through the pointer, so later moves are seen.
    m_system->worldMatrix = &getAbsoluteTransformation();
}

// Copies the description field by field into settings addressed by name. The sizes, direction and
// spread blocks are optional: when one is absent its settings are not written and keep the values
// the new system started with.
void CPParticleSystemSceneNode::writeDescription() {
    PSettingWriter w(*m_system);
    const TResRef<P> d = m_description;
    const int32_t emitterType = d.get(P::emitterType);
    w.integer("EmitterType", emitterType);
    if (const TResRef<SEmitterSizes> sizes = d.get(P::emitterSizes)) {
        const std::array<float, 3> s = sizes.get(SEmitterSizes::sizes);
        // The meaning of a slot depends on the emitter type. With sizes {2, 3, 4}, type 0 sets
        // radius 2, width 3 and height 4; type 1 sets only radius 2; type 2 sets radius 2 and
        // height 3, ignoring the 4. Other types write no size.
        switch (emitterType) {
        case 0:
            w.real("RadiusLength", s[0]);
            w.real("Width", s[1]);
            w.real("Height", s[2]);
            break;
        case 1:
            w.real("RadiusLength", s[0]);
            break;
        case 2:
            w.real("RadiusLength", s[0]);
            w.real("Height", s[1]);
            break;
        default:
            break;
        }
    }
    w.integer("MaxParticles", d.get(P::maxParticles));
    w.real("BirthRate", d.get(P::birthRate));
    w.real("Life", d.get(P::life));
    w.real("LifeVariation", d.get(P::lifeVariation));
    w.real("TargetSize", d.get(P::targetSize));
    w.real("SizeVariation", d.get(P::sizeVariation));
    w.real("SizeGrowthTime", d.get(P::sizeGrowthTime));
    w.real("SizeFadeTime", d.get(P::sizeFadeTime));
    w.real("Speed", d.get(P::speed));
    w.real("SpeedVariation", d.get(P::speedVariation));
    // Kind 0 writes a zero vector and leaves the variation alone, kind 1 writes both from its
    // block, and an unknown kind writes neither.
    switch (d.get(P::directionKind)) {
    case 0:
        w.vector("Direction", {0.0f, 0.0f, 0.0f});
        break;
    case 1:
        if (const TResRef<SParticleDirection> direction = d.get(P::direction)) {
            w.vector("Direction", direction.get(SParticleDirection::direction));
            w.real("DirectionVariation", direction.get(SParticleDirection::variation));
        }
        break;
    case 2: // random directions: "Direction" keeps its zero
        if (const TResRef<SParticleDirectionSpread> spread = d.get(P::directionSpread)) {
            w.real("DirectionVariation", spread.get(SParticleDirectionSpread::variation));
        }
        break;
    default:
        break;
    }
    w.integer("DiffuseColorAnimKeyMappingType", d.get(P::keyMappingType));
    w.real("AnimOffset", d.get(P::animOffset));
    w.real("AnimOffsetVariation", d.get(P::animOffsetVariation));
    w.real("DiffuseColorAnimLength", d.get(P::animLength));
    w.real("DiffuseColorAnimLengthVariation", d.get(P::animLengthVariation));
    // A stored 0 is written as 1, so that an unset multiplier does not scale by zero. Other values
    // pass unchanged, 0.5 as 0.5, and the variation gets no such replacement.
    const float multiplier = d.get(P::animScaleMultiplier);
    w.real("DiffuseColorAnimScaleMultiplier", multiplier != 0.0f ? multiplier : 1.0f);
    w.real("DiffuseColorAnimScaleMultiplierVariation", d.get(P::animScaleMultiplierVariation));
    w.real("SpinTime", d.get(P::spinTime));
    w.real("SpinVariation", d.get(P::spinVariation));
    w.real("SpinPhase", d.get(P::spinPhase));
    w.real("SpinPhaseVariation", d.get(P::spinPhaseVariation));
    const int32_t axisType = d.get(P::spinAxisType);
    w.integer("SpinAxisType", axisType);
    // The axis block is looked up only for axis type 1. For other types, or when the block is
    // absent, the reference is empty and zeros are written, so unlike the direction both axis
    // settings are set in every case.
    const TResRef<SParticleSpinAxis> axis = axisType == 1 ? d.get(P::spinAxis) : TResRef<SParticleSpinAxis>();
    w.vector("SpinAxis", axis ? axis.get(SParticleSpinAxis::axis) : std::array<float, 3>{0.0f, 0.0f, 0.0f});
    w.real("SpinAxisVariation", axis ? axis.get(SParticleSpinAxis::variation) : 0.0f);
}

int32_t CPParticleSystemSceneNode::getParticleCount() {
    return m_system != nullptr ? static_cast<int32_t>(m_system->particles.size()) : 0;
}

// The result points at the setting itself and not at a copy. The caller has to know its type, as
// bindMaterials does for "RenderMaterial", and must drop the pointer when the system is rebuilt.
void* CPParticleSystemSceneNode::getParameter(const char* name) {
    return m_system != nullptr ? m_system->getParameter(name) : nullptr;
}

void CPParticleSystemSceneNode::bindMaterials(bool noBuffer) {
    if (m_system == nullptr) {
        return;
    }
    // The order of the materials matters: a later material without a channel writes null over the
    // track an earlier one found. With two materials of which only the first is animated, the
    // system ends up with no track.
    if (m_database && m_database->hasAnimation()) {
        for (std::size_t m = 0; m < m_materials.size(); ++m) {
            bindChannels(m);
        }
    }
    // The parameter ids are taken from the first material, the same one that is handed to the
    // system below, whereas the tracks above come from the last. Without a material or renderer
    // both ids become kNoParameter.
    const video::CMaterialRenderer* renderer =
        material() != nullptr ? material()->getMaterialRenderer().get() : nullptr;
    m_diffuseColorParameterId = renderer != nullptr ? renderer->getParameterIDBySemantic(kDiffuseColorSemantic)
                                                    : video::CMaterialRenderer::kNoParameter;
    m_textureTransformParameterId = renderer != nullptr ? renderer->getParameterIDBySemantic(kTextureTransformSemantic)
                                                        : video::CMaterialRenderer::kNoParameter;
    if (void* setting = getParameter("RenderMaterial")) {
        *static_cast<Ptr<video::CMaterial>*>(setting) = m_materials.empty() ? nullptr : m_materials.front();
    }
    m_system->reset();
    if (noBuffer) {
        m_renderBuffer.reset();
        m_renderBufferSize = 0;
        return;
    }
    // Client memory for the baked vertices, sized by what the render data needs for "MaxParticles" particles of
    // the template.
    const int32_t needed = m_system->getRenderBufferSizeNeeded();
    if (needed > 0) {
        m_renderBufferSize = static_cast<uint32_t>(needed);
        // The node owns this memory and the system works on its raw address. The assignment frees
        // any earlier block, so the new address has to be passed on before the next bake.
        m_renderBuffer = std::make_unique<uint8_t[]>(m_renderBufferSize);
        m_system->setRenderBuffer(m_renderBuffer.get(), m_renderBufferSize);
    }
}

// Binds the channels of the material's target (the id of its record): the diffuse colour of its colour
// parameter, else its first colour channel (any component), else its channel of the engine's own colour name;
// and its first texture-transform channel. Each material overwrites what the previous one bound.
void CPParticleSystemSceneNode::bindChannels(std::size_t m) {
    const CColladaDatabase& library = *m_database;
    PSettingWriter w(*m_system);
    // An empty record yields null, which the pointer writes below store as "no track", clearing
    // whatever an earlier material had set.
    const auto track = [&library](const TResRef<SAnimation>& record) -> const void* {
        return record ? library.getTrackRecord(record) : nullptr;
    };
    w.pointer("AnimationDatabase", &library);
    // The name list may be shorter than the material list; the target is then null. The index into
    // m_materials is not checked, so m must be below its size, as the loop in bindMaterials
    // ensures.
    const char* target = m < m_materialNames.size() ? m_materialNames[m] : nullptr;
    const video::CMaterial* bound = m_materials[m].get();
    const video::CMaterialRenderer* renderer = bound != nullptr ? bound->getMaterialRenderer().get() : nullptr;
    TResRef<SAnimation> color;
    const uint16_t colorId = renderer != nullptr ? renderer->getParameterIDBySemantic(kDiffuseColorSemantic)
                                                 : video::CMaterialRenderer::kNoParameter;
    if (colorId != video::CMaterialRenderer::kNoParameter) {
        color = library.findAnimationTrackByNames(target, kMaterialParameterChannel,
                                                  renderer->getParameter(colorId).name.c_str());
    }
    if (!color) {
        color = library.findFirstAnimationTrackOfKind(target, kDiffuseColorChannel);
    }
    if (!color) {
        color = library.findAnimationTrackByNames(target, kMaterialParameterChannel, kEngineDiffuseColorName);
    }
    w.pointer("DiffuseColorTrack", track(color));
    TResRef<SAnimation> transform;
    // The search stops at the first kind that has a channel, so the lowest kind number wins when a
    // target animates several.
    for (int32_t kind = kFirstTextureTransformChannel; !transform && kind <= kLastTextureTransformChannel; ++kind) {
        transform = library.findFirstAnimationTrackOfKind(target, kind);
    }
    m_hasTextureTrack = static_cast<bool>(transform);
    w.pointer("TextureTransformTrack", track(transform));
}

// The nodes are collected even without a system, but forces are added only when one exists. Null
// entries in the list are skipped.
void CPParticleSystemSceneNode::attachForces(scene::ISceneNode* root) {
    collectForceNodes(root);
    if (m_system == nullptr) {
        return;
    }
    for (CForceSceneNode* force : m_forceNodes) {
        if (force != nullptr) {
            force->addToParticleSystem(*m_system);
        }
    }
}

void CPParticleSystemSceneNode::onAnimate(float elapsedMs) {
    ISceneNode::onAnimate(elapsedMs);
    m_lastTimeStepMs = elapsedMs;
    if (m_system == nullptr) {
        return;
    }
    m_system->worldMatrix = &getAbsoluteTransformation();
    const uint32_t baseColor = materialBaseColor();
    // The system counts in seconds, so a frame of 16 ms advances it by 0.016. The colour is a
    // local variable, and its address is good for this call only.
    m_system->update(elapsedMs / 1000.0f, &baseColor);
}

bool CPParticleSystemSceneNode::onRegisterSceneNodeInternal(const void* context) {
    return registerWhileAlive(context, getParticleCount());
}

// Baking is done at draw time, so a frame in which the node is not drawn costs no bake. It has to
// come before drawBaked, which would otherwise draw the vertices of an earlier bake.
void CPParticleSystemSceneNode::renderInternal(void* /*context*/) {
    if (m_system == nullptr || !prepareDraw()) {
        return;
    }
    const Ptr<scene::CMeshBuffer> output = m_system->getRenderMeshBuffer();
    if (!output || !output->getVertexStreams()) {
        return;
    }
    output->getVertexStreams()->updateFlags(false);
    m_system->bakeRenderData();
    drawBaked(*output, m_system->hasColorTrack());
}

// The box is a mutable member, which lets this const getter pass it to the helper as storage.
const core::aabbox3df& CPParticleSystemSceneNode::getBoundingBox() const {
    return relativeBoundingBox(m_relativeBox);
}

const core::aabbox3df& CPParticleSystemSceneNode::getTransformedBoundingBox() {
    return systemBoundingBox(m_relativeBox);
}

} // namespace vantor::collada::particle_system

/*
 * Runs one particle system from a database description and draws it. buildSystem has to come
 * first: it creates the system and writes the description into its named settings. bindMaterials
 * then connects animation tracks, material and vertex memory, and attachForces adds the forces
 * found in the scene. After that onAnimate advances the simulation and renderInternal bakes the
 * particles into vertices and draws them. The node gives the system back to PSManager itself, and
 * the system meanwhile reads the node's transform and buffer through raw pointers, so it must not
 * outlive the node.
 */
#include "vantor/collada/particle_system/CGNPSParticleSystemSceneNode.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/collada/particle_system/ParticleMaterialChannels.h"
#include "vantor/collada/particle_system/TParticleSettingWriter.h"
#include "vantor/ps/PParameter.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>
#include <string>

namespace vantor::collada::particle_system {

namespace {

using ps::EParameterType;
using ps::SParameterRef;
using D = SParticleSystem2;

// The channels named after the node's UID and the system settings they drive.
constexpr struct {
    // Appended to the node's UID to form the channel name: for a node "smoke", the channel
    // "smoke_spin_scale" drives SpinScaleTrack.
    const char* suffix;
    const char* parameter;
} kUidChannels[] = {
    {"_particle_size_scale", "SizeScaleTrack"},
    {"_particle_speed_scale", "SpeedScaleTrack"},
    {"_spin_scale", "SpinScaleTrack"},
    {"_motion_random_scale", "MotionRandomScaleTrack"},
    {"_motion_random_change_time", "MotionRandomChangeTimeTrack"},
    {"_motion_random_randomness", "MotionRandomRandomnessTrack"},
};

using GNPSSettingWriter = TParticleSettingWriter<ps::GNPSParticle>;

} // namespace

// Keeps the description but makes no system; until buildSystem runs, the particle count is 0 and
// parameter lookups give null.
CGNPSParticleSystemSceneNode::CGNPSParticleSystemSceneNode(const CColladaDatabase& database,
                                                           const TResRef<SParticleSystem2>& description,
                                                           const TResTableRef<SStringEntry>& forceBindings,
                                                           CRootSceneNode* sceneOwner)
    : IParticleSystemSceneNode(database, forceBindings, sceneOwner), m_description(description) {
    m_uid = description.get(D::uid);
    setName(description.get(D::name));
}

CGNPSParticleSystemSceneNode::~CGNPSParticleSystemSceneNode() {
    if (m_system != nullptr) {
        // The render data still points at the node's buffer and mesh: the system goes first.
        ps::PSManager::getInstance().destroySystem(m_system);
        m_system = nullptr;
    }
}

void CGNPSParticleSystemSceneNode::buildSystem(video::IVideoDriver* driver, bool billboard, uint32_t vertexFormat,
                                               const Ptr<scene::CMeshBuffer>& renderMesh) {
    // A second build replaces the system. The new one has none of the tracks, material, vertex
    // memory or forces given to the old, so bindMaterials and attachForces must run again.
    if (m_system != nullptr) {
        ps::PSManager::getInstance().destroySystem(m_system);
    }
    m_system = ps::PSManager::getInstance().createGNPSSystem(billboard, (vertexFormat & kNormalsBit) != 0);
    m_system->applyNodeScale = m_description.get(D::applyNodeScale) != 0;
    writeDescription(billboard);

    m_vertexFormat = vertexFormat;
    // The upper half of the format word holds the node flags: 0x00030000 gives 3.
    m_nodeFlags = static_cast<uint16_t>(vertexFormat >> 16);
    m_ownMesh = billboard;
    m_renderDriver = driver;
    m_renderMesh = renderMesh;
    createRenderBuffers(m_description.get(D::maxParticles));

    // These pointers lead into the system just created, so they are fetched anew on each build.
    // Keeping them saves a lookup by name in every frame.
    m_viewMatrixParameter = m_system->getParameter("ViewMatrix");
    m_viewRotMatrixParameter = m_system->getParameter("ViewRotMatrix");
    m_boundingBoxParameter = m_system->getParameter("BBox");
    // The system reads the node's transform through the pointer, so later moves are seen.
    m_system->worldMatrix = &getAbsoluteTransformation();
}

// Settings are addressed by string, so the compiler cannot catch a misspelling. The names have to
// stay exactly as the system knows them, "TextureTranformAnimLength" included.
void CGNPSParticleSystemSceneNode::writeDescription(bool billboard) {
    GNPSSettingWriter w(*m_system);
    const TResRef<D> d = m_description;
    w.integer("EmitterType", d.get(D::emitterType));
    if (const TResRef<SEmitterSizes> sizes = d.get(D::emitterSizes)) {
        const std::array<float, 3> s = sizes.get(SEmitterSizes::sizes);
        // The same three numbers mean different things per emitter type. With 2, 3, 4, type 0 gets
        // RadiusLength 2, Width 3 and Height 4, type 1 only RadiusLength 2, and type 2
        // RadiusLength 2 and Height 3, the third number being ignored.
        switch (d.get(D::emitterType)) {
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
        // Other emitter types get no size from the record, and a description without sizes skips
        // the whole block.
        default:
            break;
        }
    }
    w.real("BirthRate", d.get(D::birthRate));
    w.real("BirthRateVariation", d.get(D::birthRateVariation));
    w.integer("MaxParticles", d.get(D::maxParticles));
    w.real("Life", d.get(D::life));
    w.real("LifeVariation", d.get(D::lifeVariation));
    w.vector("TargetSize", d.get(D::targetSize));
    w.vector("SizeVariation", d.get(D::sizeVariation));
    w.byte("SizeVariationUniform", d.get(D::sizeVariationUniform));
    w.byte("SizeScaleOverLife", d.get(D::sizeScaleOverLife));
    w.vector("SizeScale", d.get(D::sizeScale));
    w.real("Speed", d.get(D::speed));
    w.real("SpeedVariation", d.get(D::speedVariation));
    w.byte("SpeedScaleOverLife", d.get(D::speedScaleOverLife));
    w.real("SpeedScale", d.get(D::speedScale));
    w.vector("Direction", d.get(D::direction));
    w.vector("DirectionVariation", d.get(D::directionVariation));
    w.integer("StartAngleType", d.get(D::startAngleType));
    w.real("SpinPhase", d.get(D::spinPhase));
    w.real("SpinPhaseVariation", d.get(D::spinPhaseVariation));
    w.byte("SpinKeepAlignedToMotion", d.get(D::spinKeepAlignedToMotion));
    w.real("SpinTime", d.get(D::spinTime));
    w.real("SpinVariation", d.get(D::spinVariation));
    w.byte("SpinScaleOverLife", d.get(D::spinScaleOverLife));
    w.real("SpinScale", d.get(D::spinScale));
    w.vector("SpinPivotPoint", d.get(D::spinPivotPoint));
    w.byte("SpinAxisType", d.get(D::spinAxisType));
    w.vector("SpinAxis", d.get(D::spinAxis));
    w.vector("SpinAxisVariation", d.get(D::spinAxisVariation));
    w.byte("SpinAxisInLocalSpace", d.get(D::spinAxisInLocalSpace));
    // Orientation settings are written only for mesh particles, and only if the description has
    // the record; otherwise the system keeps the values it was created with.
    if (!billboard) {
        if (const TResRef<SParticleNodeReference2> orientation = d.get(D::nodeReference)) {
            w.byte("AlignUpToVelocity", orientation.get(SParticleNodeReference2::alignUpToVelocity));
            w.byte("KeepAlignUpToVelocity", orientation.get(SParticleNodeReference2::keepAlignUpToVelocity));
            w.vector("UpVector", orientation.get(SParticleNodeReference2::upVector));
        }
    }
    w.real("MotionRandom", d.get(D::motionRandom));
    w.real("MotionRandomVariation", d.get(D::motionRandomVariation));
    w.real("MotionRandomChangeTime", d.get(D::motionRandomChangeTime));
    w.real("MotionRandomRandomness", d.get(D::motionRandomRandomness));
    w.byte("MotionRandomScaleOverLife", d.get(D::motionRandomScaleOverLife));
    w.real("MotionRandomScale", d.get(D::motionRandomScale));
    w.integer("FlipU", d.get(D::flipU));
    w.integer("FlipV", d.get(D::flipV));
    w.byte("TextureSubDiviseH", d.get(D::textureSubDiviseH));
    w.byte("TextureSubDiviseV", d.get(D::textureSubDiviseV));
    w.byte("TextureSubDiviseRandomPick", d.get(D::textureSubDiviseRandomPick));
    w.real("DiffuseColorAnimLength", d.get(D::diffuseColorAnimLength));
    w.real("TextureTranformAnimLength", d.get(D::textureTranformAnimLength));
    w.real("FadeInStart", d.get(D::fadeInStart));
    w.real("FadeInEnd", d.get(D::fadeInEnd));
    w.real("FadeOutStart", d.get(D::fadeOutStart));
    w.real("FadeOutEnd", d.get(D::fadeOutEnd));
}

int32_t CGNPSParticleSystemSceneNode::getParticleCount() {
    return m_system != nullptr ? static_cast<int32_t>(m_system->particles.size()) : 0;
}

// The result is an untyped pointer to the setting itself, so the caller must know its real type,
// as bindMaterials does for "RenderMaterial". It is good only as long as the current system.
void* CGNPSParticleSystemSceneNode::getParameter(const char* name) {
    return m_system != nullptr ? m_system->getParameter(name) : nullptr;
}

// Call it after buildSystem and once the materials and their names are in place, since both lists
// are read here.
void CGNPSParticleSystemSceneNode::bindMaterials(bool noBuffer) {
    if (m_system == nullptr) {
        return;
    }
    // Also guards bindChannels, which uses the database and the system without checking them.
    if (m_database && m_database->hasAnimation()) {
        bindChannels();
    }
    const video::CMaterialRenderer* renderer =
        material() != nullptr ? material()->getMaterialRenderer().get() : nullptr;
    // A missing material or renderer leaves both ids at kNoParameter.
    m_diffuseColorParameterId = renderer != nullptr ? renderer->getParameterIDBySemantic(kDiffuseColorSemantic)
                                                    : video::CMaterialRenderer::kNoParameter;
    m_textureTransformParameterId = renderer != nullptr ? renderer->getParameterIDBySemantic(kTextureTransformSemantic)
                                                        : video::CMaterialRenderer::kNoParameter;
    // The setting is a counted pointer, so it is assigned through its real type to keep the
    // reference count right; without materials it is cleared.
    if (void* setting = getParameter("RenderMaterial")) {
        *static_cast<Ptr<video::CMaterial>*>(setting) = m_materials.empty() ? nullptr : m_materials.front();
    }
    m_system->reset();
    if (noBuffer) {
        m_renderBuffer.reset();
        m_renderBufferSize = 0;
        return;
    }
    // Client memory for the baked vertices, sized by what the render data needs for MaxParticles particles of
    // the template (a mesh template bakes more vertices per particle than a quad).
    const int32_t needed = m_system->getRenderBufferSizeNeeded();
    // Tested while still signed: a negative size turned into uint32_t would become a huge
    // allocation.
    if (needed > 0) {
        m_renderBufferSize = static_cast<uint32_t>(needed);
        // The node owns this memory and the system gets only the raw address. The assignment frees
        // any earlier buffer, so the new address must be handed over before the system bakes
        // again.
        m_renderBuffer = std::make_unique<uint8_t[]>(m_renderBufferSize);
        m_system->setRenderBuffer(m_renderBuffer.get(), m_renderBufferSize);
    }
}

void CGNPSParticleSystemSceneNode::bindChannels() {
    const CColladaDatabase& library = *m_database;
    GNPSSettingWriter w(*m_system);
    // An empty record becomes a null pointer, so a failed search can be written to a setting like
    // any other result.
    const auto track = [&library](const TResRef<SAnimation>& record) -> const void* {
        return record ? library.getTrackRecord(record) : nullptr;
    };
    // Each pass writes the same setting names, so with several materials the last pass decides.
    for (std::size_t m = 0; m < m_materials.size(); ++m) {
        const Ptr<video::CMaterial>& bound = m_materials[m];
        w.pointer("AnimationDatabase", &library);
        // The name list may be shorter than the material list; a material without a name has a
        // null target.
        const char* target = m < m_materialNames.size() ? m_materialNames[m] : nullptr;
        const video::CMaterialRenderer* renderer = bound != nullptr ? bound->getMaterialRenderer().get() : nullptr;
        // Diffuse colour: the channel of the material's colour parameter, else its colour channel, else the
        // material's channel of the engine's own colour name.
        TResRef<SAnimation> color;
        const uint16_t colorId = renderer != nullptr ? renderer->getParameterIDBySemantic(kDiffuseColorSemantic)
                                                     : video::CMaterialRenderer::kNoParameter;
        if (colorId != video::CMaterialRenderer::kNoParameter) {
            color = library.findAnimationTrackByNames(target, kMaterialParameterChannel,
                                                      renderer->getParameter(colorId).name.c_str());
        }
        if (!color) {
            color = library.findAnimationTrackByTarget(target, kDiffuseColorChannel, 0, nullptr);
        }
        if (!color) {
            color = library.findAnimationTrackByNames(target, kMaterialParameterChannel, kEngineDiffuseColorName);
        }
        w.pointer("DiffuseColorTrack", track(color));
        TResRef<SAnimation> transform;
        // Tries the texture transform kinds in rising order and stops at the first track found. A
        // null or empty target skips the search, leaving the record empty.
        for (int32_t kind = kFirstTextureTransformChannel;
             !transform && kind <= kLastTextureTransformChannel && target != nullptr && *target != '\0'; ++kind) {
            transform = library.findAnimationTrackByTarget(target, kind, 0, nullptr);
        }
        m_hasTextureTrack = static_cast<bool>(transform);
        w.pointer("TextureTransformTrack", track(transform));
    }
    // Must not be null, because a std::string is built from it below.
    const char* uid = getUID();
    for (const auto& channel : kUidChannels) {
        const std::string name = std::string(uid) + channel.suffix;
        // Unlike the colour and texture tracks, a channel that is not found writes nothing, so the
        // setting keeps its earlier value.
        if (const TResRef<SAnimation> found = library.findAnimationTrack(name.c_str())) {
            w.pointer(channel.parameter, track(found));
        }
    }
}

// The force nodes are collected even when there is no system yet, but forces are handed out only
// to an existing one.
void CGNPSParticleSystemSceneNode::attachForces(scene::ISceneNode* root) {
    collectForceNodes(root);
    if (m_system == nullptr) {
        return;
    }
    for (CForceSceneNode* force : m_forceNodes) {
        if (force != nullptr) {
            // The result is ignored: a node without an algorithm for this particle type answers -1
            // and adds nothing. CForceSceneNode::attach makes a new force each time, so repeating
            // this on one system would add its forces twice.
            force->addToParticleSystem(*m_system);
        }
    }
}

// The time step is recorded even without a system, and the base class has its turn before the
// particles are advanced.
void CGNPSParticleSystemSceneNode::onAnimate(float elapsedMs) {
    ISceneNode::onAnimate(elapsedMs);
    m_lastTimeStepMs = elapsedMs;
    if (m_system == nullptr) {
        return;
    }
    // Written before the update so that the simulation step finds the current view in its
    // settings.
    if (m_viewRotMatrixParameter != nullptr) {
        *static_cast<core::matrix4*>(m_viewRotMatrixParameter) = activeViewMatrix();
    }
    const uint32_t baseColor = materialBaseColor();
    // The node counts in milliseconds and the system in seconds, so a 16 ms frame passes 0.016.
    // The colour is a local, so its address is good only during the call.
    m_system->update(elapsedMs / 1000.0f, &baseColor);
}

bool CGNPSParticleSystemSceneNode::onRegisterSceneNodeInternal(const void* context) {
    return registerWhileAlive(context, getParticleCount());
}

void CGNPSParticleSystemSceneNode::renderInternal(void* /*context*/) {
    if (m_system == nullptr || !prepareDraw()) {
        return;
    }
    // The counted pointer keeps the mesh buffer alive until the draw is done.
    const Ptr<scene::CMeshBuffer> output = m_system->getRenderMeshBuffer();
    if (!output || !output->getVertexStreams()) {
        return;
    }
    output->getVertexStreams()->updateFlags(false);
    // Turns the current particles into vertices, so it has to come before the draw, which would
    // otherwise show an earlier bake.
    m_system->bakeRenderData();
    // Whether a colour track exists is asked at each draw, so a track bound later takes effect
    // without a rebuild.
    drawBaked(*output, m_system->hasColorTrack());
}

const core::aabbox3df& CGNPSParticleSystemSceneNode::getBoundingBox() const {
    return relativeBoundingBox(m_relativeBox);
}

const core::aabbox3df& CGNPSParticleSystemSceneNode::getTransformedBoundingBox() {
    return systemBoundingBox(m_relativeBox);
}

} // namespace vantor::collada::particle_system

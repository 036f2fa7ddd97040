/*
 * Sets up and steers one particle emitter node of the scene graph: its material, frames, shape,
 * forces, sounds, attached scene and emission times. After construction a node is filled by
 * ApplyDefinition or, in Clone, from another emitter, and Restart begins its emission anew.
 * InitRenderBuffers belongs before either source of a material, because it puts a default material
 * in place. Time bounds must be set before ResetEmissionState, which draws the actual times from
 * them. Shapes, forces and curves are copied into each node, while the quad index buffer is shared
 * and counted across nodes.
 */
#include "lumet/CEmitterInstance.h"

#include "Data/GameTexture.h"
#include "Render/CVeskSceneManager.h"
#include "Render/ColladaScene.h"
#include "lumet/EmitterRand.h"
#include "lumet/EmitterShapes.h"
#include "lumet/ForceFields.h"
#include "lumet/RandomBetween.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/scene/ITimelineController.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>

namespace lumet {

using vantor::Ptr;
using vantor::core::vector3df;

namespace {

// The index buffer every quad emitter draws through: 256 quads of six 16-bit indices, made by the first node
// that sets up its render buffers and released with the last one.
Ptr<vantor::video::IBuffer> g_quadIndices;
int32_t g_quadIndexUsers = 0;

// Each quad becomes two triangles over four consecutive vertices, which share the edge from the
// first to the third. Quad 1 has base 4 and gives 4, 6, 5 and 4, 7, 6. With 256 quads the highest
// index is 4 * 255 + 3 = 1023, well within 16 bits.
Ptr<vantor::video::IBuffer> MakeQuadIndices(vantor::video::IVideoDriver& driver) {
    constexpr int32_t kQuads = CEmitterInstance::kMaxQuadsPerDraw;
    auto* indices = new uint16_t[kQuads * 6];
    for (int32_t k = 0; k < kQuads; ++k) {
        const auto base = static_cast<uint16_t>(4 * k);
        uint16_t* quad = indices + 6 * k;
        quad[0] = base;
        quad[1] = static_cast<uint16_t>(base + 2);
        quad[2] = static_cast<uint16_t>(base + 1);
        quad[3] = base;
        quad[4] = static_cast<uint16_t>(base + 3);
        quad[5] = static_cast<uint16_t>(base + 2);
    }
    return driver.createBuffer(vantor::video::EBT_INDEX, vantor::video::EBU_STATIC, kQuads * 6 * sizeof(uint16_t),
                               indices, true);
}

// The part of a path after its last backslash.
std::string AfterLastBackslash(const std::string& path) {
    // "fx\smoke.mat" gives "smoke.mat". Forward slashes don't count, so "fx/smoke.mat" stays
    // whole.
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Converts radians of a quaternion's Euler angles back from a quaternion (x, y, z order of the engine).
vector3df EulerRadians(const vantor::core::quaternion& q) {
    // The formulas expect a quaternion of length 1; the identity gives three zero angles.
    const double x = std::atan2(2.0 * (q.W * q.X + q.Y * q.Z), 1.0 - 2.0 * (q.X * q.X + q.Y * q.Y));
    // Rounding can push this sine slightly past 1, where asin would return NaN, so it is clamped
    // first.
    const double s = std::clamp(2.0 * (q.W * q.Y - q.Z * q.X), -1.0, 1.0);
    const double z = std::atan2(2.0 * (q.W * q.Z + q.X * q.Y), 1.0 - 2.0 * (q.Y * q.Y + q.Z * q.Z));
    return {static_cast<float>(x), static_cast<float>(std::asin(s)), static_cast<float>(z)};
}

} // namespace

CEmitterInstance::CEmitterInstance(bool makeDefaultShape, int32_t id, const vector3df& position,
                                   const vector3df& rotationRadians, const vector3df& scale)
    : ISceneNode(id, position,
                 vantor::core::quaternion::fromEulerRadians(rotationRadians.X, rotationRadians.Y, rotationRadians.Z),
                 scale),
      m_particles(*this) {
    // The default is a box with all six values 0. Clone passes false because it sets a copy of its
    // own shape afterwards, and until then the pointer is null.
    if (makeDefaultShape) {
        m_shape = Ptr<IEmitterShape>(new CBoxShape(0, 0, 0, 0, 0, 0));
    }
    ResetEmissionState();
    for (SParticleFrame& frame : m_frames) {
        frame = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    }
    for (int channel = 0; channel < CThreeChannelCurve::kChannelCount; ++channel) {
        // Only the first value of each channel is set, from the node's starting m_worldSpace.
        // ApplyDefinition and Clone later replace the whole curve, so this counts only for a node
        // that neither has filled.
        m_followCurve.GetChannel(channel).values[0] = m_worldSpace ? 0.0f : 1.0f;
    }
    setAutomaticCullingType(vantor::scene::EAC_FRUSTUM_BOX);
    m_particles.SetRequest(30);
}

CEmitterInstance::~CEmitterInstance() {
    m_particles.Clear();
    m_forceFields.clear();
    StopSound();
    // Only a node that InitRenderBuffers counted gives its use back, which keeps the count right
    // for nodes destroyed without render buffers. The last one drops the shared buffer.
    if (m_usesQuadIndices && --g_quadIndexUsers == 0) {
        g_quadIndices = nullptr;
    }
    // The base class is destroyed after this class's members, so a pointer to m_ownGameData would
    // by then point at a dead member. Game data set from elsewhere is left alone.
    if (getGameData() == &m_ownGameData) {
        setGameData(nullptr);
    }
}

const Ptr<vantor::video::IBuffer>& CEmitterInstance::GetSharedQuadIndices() {
    // Empty until a node with a driver has set up its buffers, and again after the last counted
    // node is gone.
    return g_quadIndices;
}

void CEmitterInstance::getCullingData(vantor::scene::ICullingDataConsumer& consumer) {
    consumer.consume(this, nullptr);
}

Ptr<vantor::video::CMaterial> CEmitterInstance::getMaterial(uint32_t /*index*/) {
    // One material serves the whole node, so the index plays no part.
    return m_material;
}

void CEmitterInstance::SetMaterial(const Ptr<vantor::video::CMaterial>& material) {
    m_material = material;
}

vantor::scene::CSceneManager* CEmitterInstance::FindSceneManager() const {
    // A node that isn't in a scene yet has no manager of its own and takes the global one. That
    // can be null as well, so callers test the result.
    vantor::scene::CSceneManager* scene = getSceneManager();
    return scene != nullptr ? scene : GetVeskSceneManager();
}

void CEmitterInstance::InitRenderBuffers() {
    using namespace vantor::video;
    vantor::scene::CSceneManager* scene = FindSceneManager();
    IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    // Replaces whatever material the node has, so a chosen material must be set after this call.
    // Without a driver the material stays as it was and only the streams are laid out.
    if (driver != nullptr && driver->getMaterialRendererManager() != nullptr) {
        m_material = driver->getMaterialRendererManager()->createDefaultMaterial(kDefaultRenderer, nullptr);
    }
    // The mask names the same three attributes as the entries below and must change with them.
    // Position takes bytes 0 to 11, texture coordinates 12 to 19 and colour 20 to 23, so
    // kVertexSize can't be less than 24.
    m_streams = CVertexStreams::allocate(1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_COLOR0);
    (*m_streams)[0] = {nullptr, 0, EVA_POSITION, EVAVT_FLOAT, 3, kVertexSize};
    (*m_streams)[1] = {nullptr, 12, EVA_TEXCOORD0, EVAVT_FLOAT, 2, kVertexSize};
    (*m_streams)[2] = {nullptr, 20, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, kVertexSize};
    // The flag keeps a second call from counting this node twice, since the destructor takes off
    // only one use.
    if (!m_usesQuadIndices) {
        m_usesQuadIndices = true;
        ++g_quadIndexUsers;
    }
    // Tested apart from the count: if the first nodes had no driver, the next one that has a
    // driver makes the buffer.
    if (!g_quadIndices && driver != nullptr) {
        g_quadIndices = MakeQuadIndices(*driver);
    }
}

// Sets the clocks to zero and draws a new duration and repeat delay, so two runs of one emitter
// can differ in length. A drawn duration of -1 becomes 4294967295 in the unsigned form.
void CEmitterInstance::ResetEmissionState() {
    m_emittedTime = 0;
    m_repeatWait = 0;
    m_delayElapsed = 0;
    // Kept as the unsigned state the cycle compares with (a bound of -1 makes the emission endless).
    m_chosenDuration = static_cast<uint32_t>(RandomBetween(m_durationMin, m_durationMax));
    m_chosenRepeatDelay = static_cast<uint32_t>(RandomBetween(m_repeatDelayMin, m_repeatDelayMax));
}

void CEmitterInstance::SetFrameRect(int32_t index, float u0, float v0, float u1, float v1) {
    // The index is not checked and must lie from 0 to below the size of m_frames.
    SParticleFrame& frame = m_frames[index];
    frame.u0 = u0;
    frame.v0 = v0;
    frame.u1 = u1;
    frame.v1 = v1;
}

// A larger count is cut to kMaxFrames, the same bound that ApplyDefinition uses when it fills
// m_frames.
void CEmitterInstance::SetFrameCount(int32_t count) {
    // No frame at all would leave the frame choice of a birth without a range: one frame stands in.
    m_frameCount = std::clamp(count, 1, kMaxFrames);
}

// Stores the grid only. The frame rectangles change when ApplyFrameAdjustments runs, which divides
// by the column and row counts kept here.
void CEmitterInstance::SetAtlas(bool grid, uint8_t columns, uint8_t rows, int32_t cycle) {
    m_atlasGrid = grid;
    // A grid of 0 columns or rows is one cell; a negative cycle a cycle of 0 (no division by 0 below).
    m_atlasColumns = std::max<uint8_t>(columns, 1);
    m_atlasRows = std::max<uint8_t>(rows, 1);
    m_atlasCycle = std::max(cycle, 0);
}

// Gives each frame the same rectangle, also those beyond m_frameCount. The v values run downwards,
// from v0 to a v1 of 0.
void CEmitterInstance::ApplyFrameAdjustments() {
    for (SParticleFrame& frame : m_frames) {
        if (m_screenTextureMask != 0) {
            frame.u0 = 0.0f;
            frame.v0 = 1.0f;
            frame.u1 = 1.0f;
            frame.v1 = 0.0f;
        }
        // Comes second and writes all four values, so the grid wins over the screen copy when both
        // are on. With 4 columns and 2 rows the cell is u 0 to 0.25 and v 0.5 to 0.
        if (m_atlasGrid) {
            frame.u0 = 0.0f;
            frame.v1 = 0.0f;
            frame.u1 = 1.0f / static_cast<float>(m_atlasColumns);
            frame.v0 = 1.0f / static_cast<float>(m_atlasRows);
        }
    }
}

void CEmitterInstance::SetColorStart(const uint8_t (&rgba)[4]) {
    std::copy(rgba, rgba + 4, m_colorStart);
}

void CEmitterInstance::SetColorEnd(const uint8_t (&rgba)[4]) {
    std::copy(rgba, rgba + 4, m_colorEnd);
}

// Null switches clipping off and leaves the old numbers in place, so m_hasClipPlane has to be
// tested before m_clipPlane is used. Otherwise the pointer must lead to four floats.
void CEmitterInstance::SetClipPlane(const float* plane) {
    m_hasClipPlane = plane != nullptr;
    if (plane != nullptr) {
        std::copy(plane, plane + 4, m_clipPlane);
    }
}

// Chooses a material from the definition's effect file or, when no file is named, from the
// built-in renderers by name, then sets its technique, texture and parameters. The steps need this
// order, since technique and parameter ids are looked up in the chosen material's renderer.
void CEmitterInstance::ApplyMaterial(const SEmitterDefinition& d) {
    using namespace vantor::video;
    vantor::scene::CSceneManager* scene = FindSceneManager();
    IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    Ptr<CMaterial> material;
    if (driver != nullptr && !d.materialFile.empty()) {
        const vantor::collada::CColladaDatabase database(AfterLastBackslash(d.materialFile).c_str());
        // If the file gives no renderer, the built-in names are not tried; the node keeps the
        // material it had.
        if (const Ptr<CMaterialRenderer> renderer = database.constructEffect(driver, d.materialName.c_str())) {
            material = CMaterial::allocate(renderer, "");
        }
    } else if (driver != nullptr && driver->getMaterialRendererManager() != nullptr) {
        const char* const* names = CMaterialRendererManager::getBuiltInNames();
        // The position in the name table is also the renderer number handed to
        // createDefaultMaterial, so both must keep the same order.
        for (uint16_t i = 0; i < CMaterialRendererManager::kBuiltInCount; ++i) {
            if (d.materialName == names[i]) {
                material = driver->getMaterialRendererManager()->createDefaultMaterial(i, nullptr);
                break;
            }
        }
    }
    // Finding nothing is not an error: the earlier material, such as the default from
    // InitRenderBuffers, stays and receives the settings below.
    if (material) {
        m_material = material;
    }
    // The low 8 bits are kept, so -1 becomes 255. A technique name, when given, takes the place of
    // this number.
    m_techniqueIndex = d.techniqueIndex & 0xFF;
    if (!d.techniqueName.empty()) {
        m_techniqueIndex = m_material ? m_material->getMaterialRenderer()->getTechniqueID(d.techniqueName.c_str())
                                      : CMaterialRenderer::kNoTechnique;
    }
    if (!m_material) {
        return;
    }
    m_material->setTechnique(static_cast<uint8_t>(m_techniqueIndex));
    const CMaterialRenderer& renderer = *m_material->getMaterialRenderer();
    // Set before the named parameters, so a parameter in the loop that resolves to the same id
    // replaces this texture.
    if (!d.textureFile.empty()) {
        const uint16_t id = renderer.getParameterIDBySemantic(ESPS_TEXTURE, 0, true);
        if (id != CMaterialRenderer::kNoParameter) {
            m_material->setParameterTexture(id, 0, LoadGameTexture(d.textureFile.c_str(), true).get());
        }
    }
    // The position j matters beyond the loop, because bit j of the screen texture mask belongs to
    // parameter j. A mask of 5 picks parameters 0 and 2, and a parameter the renderer doesn't know
    // still uses up its position.
    for (size_t j = 0; j < d.materialParameters.size(); ++j) {
        const SMaterialParameter& parameter = d.materialParameters[j];
        const uint16_t id = renderer.getParameterID(parameter.name.c_str());
        if (id == CMaterialRenderer::kNoParameter) {
            continue;
        }
        // The class is tested before the type, so a texture parameter is treated as one whatever
        // its type says. Any other type than integer or float is passed over.
        if (parameter.parameterClass == SMaterialParameter::kTextureClass) {
            Ptr<ITexture> texture;
            // The mask has 32 bits and a shift by 32 or more is undefined, so later parameters
            // load their own texture.
            if (j < 32 && (static_cast<uint32_t>(d.screenTextureMask) >> j & 1u) != 0) {
                CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
                texture = textures != nullptr ? textures->findTexture("Post_RTT_0") : nullptr;
            } else {
                texture = LoadGameTexture(parameter.texture.c_str(), true);
            }
            m_material->setParameterTexture(id, 0, texture.get());
        } else if (parameter.type == SMaterialParameter::kIntegerType) {
            m_material->setParameterInt(id, 0, parameter.intValue);
        } else if (parameter.type == SMaterialParameter::kFloatType) {
            m_material->setParameterFloat(id, 0, parameter.floatValue);
        }
    }
}

// Copies a definition into this node. It can be applied again to the same node: sounds and forces
// are cleared before they are filled, and curves the new definition lacks are dropped.
void CEmitterInstance::ApplyDefinition(const SEmitterDefinition& d) {
    setName(d.name.c_str());
    m_materialFile = d.materialFile;
    // Reads the screen texture mask from the definition itself, so it may run before the member is
    // set.
    ApplyMaterial(d);
    m_screenTextureMask = static_cast<uint32_t>(d.screenTextureMask);
    // Cloned so that emitters made from one definition don't share a shape. A definition without
    // one leaves the node with none.
    m_shape = d.shape ? Ptr<IEmitterShape>(d.shape->Clone()) : nullptr;
    // Without a file the root is null, and AttachScene then only detaches the scene of an earlier
    // definition.
    AttachScene(d.attachedSceneFile.empty() ? nullptr : ConstructColladaScene(d.attachedSceneFile.c_str(), true, false),
                d.attachedSceneFile);
    m_worldSpace = d.worldSpace;
    m_velocity = d.velocity;
    m_speedVariation = d.speedVariation;
    m_rateMin = d.rateMin;
    m_rateMax = d.rateMax;
    m_durationMin = d.durationMin;
    m_durationMax = d.durationMax;
    m_repeatDelayMin = d.repeatDelayMin;
    m_repeatDelayMax = d.repeatDelayMax;
    m_startDelay = d.startDelay;
    m_spreadX = d.spreadX;
    m_spreadY = d.spreadY;
    m_spreadZ = d.spreadZ;
    m_interpolateEmission = d.interpolateEmission;
    m_occlusionTest = d.occlusionTest;
    m_renderType = d.renderType;
    m_axisMode = d.axisMode;
    m_sizeX = d.sizeX;
    m_sizeY = d.sizeY;
    m_angleX = d.angleX;
    m_angleY = d.angleY;
    m_angleZ = d.angleZ;
    m_sizeVariation = d.sizeVariation;
    SetColorStart(d.colorStart);
    SetColorEnd(d.colorEnd);
    m_lifeMin = d.lifeMin;
    m_lifeMax = d.lifeMax;
    m_rotationMin = d.rotationMin;
    m_rotationMax = d.rotationMax;
    SetAtlas(d.atlasGrid, d.atlasColumns, d.atlasRows, d.atlasCycle);
    // An empty frame list still counts as one frame, and m_frames[0] then keeps what it held.
    SetFrameCount(static_cast<int32_t>(d.frames.size()));
    // Frames beyond kMaxFrames are dropped, in step with the clamp in SetFrameCount.
    for (size_t i = 0; i < d.frames.size() && i < static_cast<size_t>(kMaxFrames); ++i) {
        m_frames[i] = d.frames[i];
    }
    // The reader already gives the frames with the screen-copy and atlas coordinates applied.
    m_alignToMotion = d.alignToMotion;
    setRenderingLayer(d.renderingLayer);
    m_particleMeshFile = d.particleMeshFile;
    m_sounds.clear();
    for (const SEmitterSound& entry : d.sounds) {
        // The -1 is a placeholder; AddSound looks the id up by name.
        AddSound({entry.name, entry.loop, entry.a, entry.b, entry.fadeIn, -1});
    }
    // Must come after the duration and repeat bounds above, or the times would be drawn from the
    // old ones.
    ResetEmissionState();
    m_particles.SetRequest(static_cast<int32_t>(d.GetRequestedParticleCount()));
    // A null pointer stands for an absent curve, here and for the two curves below.
    m_colorCurve = d.colorCurve.present ? std::make_unique<CColorCurve>(d.colorCurve) : nullptr;
    m_sizeCurve = d.sizeCurve.present ? std::make_unique<CSizeCurve>(d.sizeCurve) : nullptr;
    m_velocityCurve = d.velocityCurve.present ? std::make_unique<CVelocityCurve>(d.velocityCurve) : nullptr;
    m_forceFields.clear();
    for (const Ptr<IForceField>& force : d.forceFields) {
        // Each emitter owns its forces: an orbit force refers to this node.
        if (force) {
            m_forceFields.push_back(Ptr<IForceField>(force->Clone(this)));
        }
    }
    m_followCurve = d.followCurve;
}

Ptr<CEmitterInstance> CEmitterInstance::Clone() {
    // The constructor takes Euler angles while the node holds a quaternion, so the rotation is
    // converted here and back again there.
    vector3df rotation = EulerRadians(getRotation());
    Ptr<CEmitterInstance> copy(new CEmitterInstance(false, getID(), getPosition(), rotation, getScale()));
    if (vantor::scene::CSceneManager* scene = FindSceneManager()) {
        if (vantor::scene::ISceneNode* root = scene->getRootSceneNode()) {
            // The copy goes under the scene's root, whatever parent this node has. With no scene
            // or root it is returned without a parent.
            root->addChild(copy);
        }
    }
    // Called before the material is copied, because it would overwrite it with the default. It
    // also counts the copy as a user of the shared indices.
    copy->InitRenderBuffers();
    copy->m_alignToMotion = m_alignToMotion;
    copy->m_durationMin = m_durationMin;
    copy->m_durationMax = m_durationMax;
    copy->m_repeatDelayMin = m_repeatDelayMin;
    copy->m_repeatDelayMax = m_repeatDelayMax;
    copy->m_startDelay = m_startDelay;
    // Needs the four bounds copied above. The copy draws times of its own, which can differ from
    // those of this node.
    copy->ResetEmissionState();
    copy->setName(getName());
    copy->setVisible((getFlags() & vantor::scene::ESNF_VISIBLE) != 0);
    copy->setAutomaticCullingType(getAutomaticCulling(nullptr));
    // The copy gets its own material object. A node without a material also takes away the default
    // that InitRenderBuffers gave the copy.
    copy->m_material = m_material ? vantor::video::CMaterial::clone(*m_material) : nullptr;
    copy->m_materialFile = m_materialFile;
    copy->m_techniqueIndex = m_techniqueIndex;
    copy->m_velocity = m_velocity;
    copy->m_speedVariation = m_speedVariation;
    copy->m_rateMin = m_rateMin;
    copy->m_rateMax = m_rateMax;
    copy->m_renderType = m_renderType;
    copy->m_axisMode = m_axisMode;
    copy->m_sizeX = m_sizeX;
    copy->m_sizeY = m_sizeY;
    copy->m_angleX = m_angleX;
    copy->m_angleY = m_angleY;
    copy->m_angleZ = m_angleZ;
    copy->m_sizeVariation = m_sizeVariation;
    copy->SetColorStart(reinterpret_cast<const uint8_t(&)[4]>(m_colorStart));
    copy->SetColorEnd(reinterpret_cast<const uint8_t(&)[4]>(m_colorEnd));
    copy->m_lifeMin = m_lifeMin;
    copy->m_lifeMax = m_lifeMax;
    copy->m_spreadZ = m_spreadZ;
    copy->m_spreadX = m_spreadX;
    copy->m_spreadY = m_spreadY;
    copy->m_rotationMin = m_rotationMin;
    copy->m_rotationMax = m_rotationMax;
    copy->setRenderingLayer(getRenderingLayer());
    copy->m_particleMeshFile = m_particleMeshFile;
    copy->m_shape = m_shape ? Ptr<IEmitterShape>(m_shape->Clone()) : nullptr;
    copy->m_followCurve = m_followCurve;
    for (const Ptr<IForceField>& force : m_forceFields) {
        // A copied orbit force turns the copy's particles about the copy, not about this node.
        copy->m_forceFields.push_back(Ptr<IForceField>(force->Clone(copy.get())));
    }
    copy->m_lastElapsedMs = m_lastElapsedMs;
    copy->m_worldSpace = m_worldSpace;
    copy->m_colorCurve = m_colorCurve ? std::make_unique<CColorCurve>(*m_colorCurve) : nullptr;
    copy->m_sizeCurve = m_sizeCurve ? std::make_unique<CSizeCurve>(*m_sizeCurve) : nullptr;
    copy->m_velocityCurve = m_velocityCurve ? std::make_unique<CVelocityCurve>(*m_velocityCurve) : nullptr;
    copy->m_frameCount = m_frameCount;
    // The whole array is copied, not just the first m_frameCount entries.
    std::copy(std::begin(m_frames), std::end(m_frames), copy->m_frames);
    copy->SetAtlas(m_atlasGrid, m_atlasColumns, m_atlasRows, m_atlasCycle);
    // For a grid the rectangles are worked out again from the columns and rows just set; without
    // one the copied frames stand as they are.
    if (m_atlasGrid) {
        copy->ApplyFrameAdjustments();
    }
    if (m_attachedScene) {
        // AttachScene makes the cloned scene visible and starts its animations at once.
        copy->AttachScene(m_attachedScene->clone(), std::string());
    }
    for (const EISound& sound : m_sounds) {
        // Added directly and not through AddSound, so the sound id already found is kept without
        // another lookup. No sound is started for the copy.
        copy->m_sounds.push_back(sound);
    }
    copy->m_released = m_released;
    return copy;
}

// --- Lifecycle -------------------------------------------------------------------------------------------

bool CEmitterInstance::IsFinished() const {
    // All of kVisibleBits must be set: a node lacking one of them counts as finished even while it
    // still has particles.
    if ((getFlags() & kVisibleBits) != kVisibleBits) {
        return true;
    }
    // An emitter that repeats is not finished between two runs, and one past its duration still
    // waits for its last particle to die.
    return m_particles.GetCount() == 0 && m_emittedTime > m_chosenDuration && !Repeats();
}

bool CEmitterInstance::IsOneShot() const {
    return !Repeats() && !IsEndless();
}

bool CEmitterInstance::IsEmissionDone() const {
    // Speaks of new particles only, so it can be true while earlier ones are still alive. The
    // comparison is strict: with a duration of 500, emission goes on at 500 and is done at 501.
    return !m_emitting || (!IsEndless() && m_emittedTime > m_chosenDuration);
}

// Without reset, living particles stay and a sound that is playing goes on. The clocks, the pause
// and the drawn times start over in both cases.
void CEmitterInstance::Restart(bool reset) {
    if (reset) {
        m_particles.Clear();
        StopSound();
    }
    if (m_attachedScene) {
        StartAttachedScene();
    }
    // The test for sounds is needed because StartSound divides by their number; the second one
    // keeps a sound from being started over one that still plays.
    if (!m_sounds.empty() && !IsSoundPlaying()) {
        StartSound();
    }
    m_emissionClock = 0.0f;
    m_paused = false;
    m_emitting = true;
    m_firstEmissionPending = true;
    m_lastElapsedMs = 0.0f;
    ResetEmissionState();
    m_released = false;
}

void CEmitterInstance::SetPaused(bool paused) {
    m_paused = paused;
    // Done before the sound is looked at, since a node without a playing sound returns early
    // below.
    SwitchAttachedAnimators(!paused);
    if (m_currentSound == -1 || !IsSoundPlaying()) {
        return;
    }
    if (CSoundManager* sounds = CSoundManager::Get()) {
        const int32_t id = m_sounds[static_cast<size_t>(m_currentSound)].soundId;
        if (paused) {
            sounds->PauseSound(id, m_soundEmitter, 0);
        } else {
            sounds->ResumeSound(id, m_soundEmitter, 0.0f);
        }
    }
}

void CEmitterInstance::AttachScene(const Ptr<vantor::scene::ISceneNode>& root, const std::string& fileName) {
    if (m_attachedScene) {
        // Parked animators go back to the old root before it is let go. Otherwise they would stay
        // in m_parkedAnimators and be handed to the next scene.
        SwitchAttachedAnimators(true);
        removeChild(m_attachedScene);
        m_attachedScene = nullptr;
        m_attachedSceneFile.clear();
    }
    if (!root) {
        return;
    }
    m_attachedScene = root;
    addChild(root);
    root->setVisible(isVisible());
    m_attachedSceneFile = fileName;
    StartAttachedScene();
}

// Needs an attached scene and doesn't test for one; Restart checks first and AttachScene has just
// set it.
void CEmitterInstance::StartAttachedScene() {
    m_attachedScene->setVisible(true);
    // Must come before the loop, which sees only the animators the root holds and would find none
    // while they are parked.
    SwitchAttachedAnimators(true);
    for (const Ptr<vantor::scene::ISceneNodeAnimator>& animator : m_attachedScene->getAnimators()) {
        if (const Ptr<vantor::scene::ITimelineController>& timeline = animator->getTimelineController()) {
            timeline->setRange(timeline->getCurrentClipStart(), timeline->getCurrentClipEnd(), true);
        }
    }
}

// Repeating a call changes nothing: switching on with none parked adds none, and switching off
// again leaves the parked list as it is.
void CEmitterInstance::SwitchAttachedAnimators(bool on) {
    if (!m_attachedScene) {
        return;
    }
    // Animators are off while they are held here instead of by the scene's root.
    if (on) {
        for (const Ptr<vantor::scene::ISceneNodeAnimator>& animator : m_parkedAnimators) {
            m_attachedScene->addAnimator(animator);
        }
        m_parkedAnimators.clear();
    } else if (m_parkedAnimators.empty()) {
        // The list is copied before the root gives its animators up, and a second switch-off must
        // not replace it with the empty list left behind.
        m_parkedAnimators = m_attachedScene->getAnimators();
        m_attachedScene->removeAnimators();
    }
}

// --- Forces ----------------------------------------------------------------------------------------------

Ptr<IForceField> CEmitterInstance::CreateAttractorForce() {
    // The new force is only returned, not added to m_forceFields; that is left to the caller, here
    // and in the three methods below.
    return Ptr<IForceField>(CreateForceField(EFFK_ATTRACTOR, nullptr));
}

Ptr<IForceField> CEmitterInstance::CreateAccelerationForce() {
    return Ptr<IForceField>(CreateForceField(EFFK_ACCELERATION, nullptr));
}

Ptr<IForceField> CEmitterInstance::CreateOrbitForce() {
    // The only kind that is given this node, because an orbit force turns particles about its
    // emitter.
    return Ptr<IForceField>(CreateForceField(EFFK_ORBIT, this));
}

Ptr<IForceField> CEmitterInstance::CreateSpinForce() {
    return Ptr<IForceField>(CreateForceField(EFFK_SPIN, nullptr));
}

// --- Sounds ----------------------------------------------------------------------------------------------

void CEmitterInstance::AddSound(const EISound& sound) {
    m_sounds.push_back(sound);
    CSoundManager* sounds = CSoundManager::Get();
    // Overwrites the id that came with the sound. Without a sound manager it is -1.
    m_sounds.back().soundId = sounds != nullptr ? sounds->GetSoundId(sound.name) : -1;
}

void CEmitterInstance::StartSound() {
    CSoundManager* sounds = CSoundManager::Get();
    // The random number is made unsigned so that the remainder can't be negative; with 3 sounds, 7
    // picks index 1. The list must not be empty.
    const auto index = static_cast<int32_t>(static_cast<uint32_t>(EmitterRand()) % m_sounds.size());
    m_currentSound = index;
    // The choice is remembered even without a manager, but with no emitter to go with it.
    if (sounds == nullptr) {
        m_soundEmitter = CSoundManager::kNoEmitter;
        return;
    }
    const EISound& entry = m_sounds[static_cast<size_t>(index)];
    // Brings the absolute position up to date first, so that the sound starts where the node is
    // now and not where it was at the last update.
    updateAbsolutePositionTree(false);
    m_soundEmitter = sounds->PlaySound3D(entry.soundId, getAbsolutePosition(), entry.loop ? 1 : 0, entry.fadeIn);
}

// Both fields are reset even when nothing plays or there is no manager, so repeated calls do no
// harm. The id is read before m_currentSound is cleared because that index leads to it.
void CEmitterInstance::StopSound() {
    if (m_currentSound != -1 && IsSoundPlaying()) {
        if (CSoundManager* sounds = CSoundManager::Get()) {
            sounds->StopSound(m_sounds[static_cast<size_t>(m_currentSound)].soundId, m_soundEmitter, 0);
        }
    }
    m_currentSound = -1;
    m_soundEmitter = CSoundManager::kNoEmitter;
}

// Moves a playing sound along with the node. Once the manager no longer reports it as playing, it
// is stopped there and forgotten here.
void CEmitterInstance::FollowSound() {
    if (m_currentSound == -1 || !IsSoundPlaying()) {
        return;
    }
    CSoundManager* sounds = CSoundManager::Get();
    const int32_t id = m_sounds[static_cast<size_t>(m_currentSound)].soundId;
    if (sounds != nullptr && sounds->IsSoundPlaying(id, m_soundEmitter)) {
        sounds->SetSoundPosition(id, m_soundEmitter, getAbsolutePosition());
        return;
    }
    if (sounds != nullptr) {
        sounds->StopSound(id, m_soundEmitter, 0);
    }
    m_currentSound = -1;
    m_soundEmitter = CSoundManager::kNoEmitter;
}

int32_t CEmitterInstance::CountChildEmitters(const vantor::scene::ISceneNode& node) {
    int32_t emitters = 0;
    for (const vantor::scene::ISceneNode* child = node.getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        // Looks at direct children only, not at emitters further down. The cheap comparison of
        // type codes comes first, so dynamic_cast runs just for nodes with a matching code.
        emitters += child->getType() == kTypeCode && dynamic_cast<const CEmitterInstance*>(child) != nullptr ? 1 : 0;
    }
    return emitters;
}

} // namespace lumet

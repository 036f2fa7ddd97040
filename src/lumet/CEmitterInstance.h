#pragma once

#include "Render/CThreeChannelCurve.h"
#include "Scene/TGameData.h"
#include "Sound/CSoundManager.h"
#include "lumet/CLifeCurve.h"
#include "lumet/CParticleArray.h"
#include "lumet/IEmitterShape.h"
#include "lumet/IForceField.h"
#include "lumet/IParticleEmitter.h"
#include "lumet/SEmitterDefinition.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantor::scene {
class CSceneManager;
}
namespace vantor::video {
class CMaterial;
class CVertexStreams;
class IBuffer;
class IVideoDriver;
} // namespace vantor::video

namespace lumet {

// One sound entry of an emitter: played at the emitter when its emission (re)starts.
struct EISound {
    std::string name;
    bool loop = false;
    int32_t a = 10;     // kept and copied, not used
    int32_t b = 0;      // kept and copied, not used
    int32_t fadeIn = 0; // milliseconds
    // The sound manager's id of the name; negative when unknown.
    int32_t soundId = -1;
};

// One emitter of a playing particle effect, as a scene node: its definition (what it emits, how fast, for how
// long, how particles look and move), its timing cycle, its particle records in a block of the particle pool,
// its material and vertex streams, force fields, an optional attached scene and sound entries. The effect
// instance makes one per emitter definition, hangs it under a parent node and drives all of them together;
// the scene traversal animates it (the simulation), lets it register and draws it.
class CEmitterInstance : public vantor::scene::ISceneNode, public IParticleEmitter {
public:
    static constexpr uint32_t kTypeCode = vantor::scene::makeTypeCode('d', 'a', 'e', 'g');
    // Frame records an emitter has room for.
    static constexpr int32_t kMaxFrames = 16;
    // Quads of the shared index buffer, and so the most quads one draw shows.
    static constexpr int32_t kMaxQuadsPerDraw = 256;
    // The rendering layer of refracting emitters, which sample the screen copy.
    static constexpr int32_t kRefractionLayer = 2;
    // The built-in renderer particles are drawn with until the definition names another.
    static constexpr uint16_t kDefaultRenderer = 6; // "Unlit Textured Blend"
    // Both visible bits: the node and its parents are shown.
    static constexpr uint32_t kVisibleBits = vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE;
    // Bytes of one particle vertex: position (3 floats), texture coordinates (2 floats), colour (4 bytes).
    static constexpr uint32_t kVertexSize = 24;

    // The effect instance makes nodes with a default shape at the origin, unturned, of scale 1.
    explicit CEmitterInstance(bool makeDefaultShape = true, int32_t id = -1,
                              const vantor::core::vector3df& position = {},
                              const vantor::core::vector3df& rotationRadians = {},
                              const vantor::core::vector3df& scale = {1.0f, 1.0f, 1.0f});
    ~CEmitterInstance() override;
    CEmitterInstance(const CEmitterInstance&) = delete;
    CEmitterInstance& operator=(const CEmitterInstance&) = delete;

    // --- Scene node ---
    uint32_t getType() const override { return kTypeCode; }
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override;
    vantor::Ptr<vantor::video::CMaterial> getMaterial(uint32_t index) override;
    uint32_t getMaterialCount() const override { return 1; }
    vantor::Ptr<vantor::scene::ISceneNode> clone() override { return Clone(); }
    void onAnimate(float elapsedMs) override;
    bool onRegisterSceneNodeInternal(const void* context) override;
    void renderInternal(void* renderData) override;
    // Sets this emitter's material and draws one transparent speck with it at a point in view, so that the driver
    // builds what the material needs (batch layout, shader variants) before the first frame that shows a particle.
    void WarmUpMaterial(vantor::video::IVideoDriver* driver, const vantor::core::vector3df& inView);

    // --- What force fields ask ---
    const vantor::core::matrix4& GetEmitterTransformation() const override { return getAbsoluteTransformation(); }
    const IEmitterShape* GetShape() const override { return m_shape.get(); }
    bool IsWorldSpace() const override { return m_worldSpace; }

    // --- Set-up ---
    // The default material, the vertex streams and the shared quad index buffer; once, before the definition.
    void InitRenderBuffers();
    // Takes the definition: material, shape, attached scene, properties, sounds, curves and forces.
    void ApplyDefinition(const SEmitterDefinition& definition);
    // A new node with this definition (no particles), hung under the scene manager's root.
    vantor::Ptr<CEmitterInstance> Clone();

    // --- Lifecycle ---
    // A new emission cycle; with reset the particles go and a playing sound stops first.
    void Restart(bool reset);
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    // Hidden, or ended with no particle left and not repeating.
    bool IsFinished() const;
    // Does not repeat and emits for a finite time.
    bool IsOneShot() const;
    // Its emission has ended (or it stopped emitting): it gives birth to no more particles in this cycle.
    bool IsEmissionDone() const;
    void ClearParticles() { m_particles.Clear(); }
    int32_t GetParticleCount() const { return m_particles.GetCount(); }
    void ResetEmissionClock() { m_emissionClock = 0.0f; }
    void SetEmitting(bool emitting) { m_emitting = emitting; }
    bool IsEmitting() const { return m_emitting; }
    // Set by the effects manager while the effect dies out: particles no longer follow the node.
    void SetReleased(bool released) { m_released = released; }
    bool IsReleased() const { return m_released; }
    // The plane (normal x, y, z, distance) particles born from now on are clipped by; null clears it.
    void SetClipPlane(const float* plane);
    bool HasClipPlane() const { return m_hasClipPlane; }
    const float* GetClipPlane() const { return m_clipPlane; }
    // The attached scene (null detaches it) and its file name.
    void AttachScene(const vantor::Ptr<vantor::scene::ISceneNode>& root, const std::string& fileName);
    const vantor::Ptr<vantor::scene::ISceneNode>& GetAttachedScene() const { return m_attachedScene; }

    // --- Simulation ---
    // The frame step, elapsed in seconds.
    void Update(float elapsed);
    // Births of this frame; answers their number.
    int32_t Emit(float elapsed);
    CParticleArray& GetParticles() { return m_particles; }
    const CParticleArray& GetParticles() const { return m_particles; }
    bool IsOccluded() const { return m_occluded; }

    // --- Drawing ---
    // The screen position of a world point in pixels with the view-projection of the last draw; false (out
    // untouched) behind the camera.
    bool ProjectToScreen(const vantor::core::vector3df& point, float& x, float& y) const;
    static int32_t GetVerticesPerParticle(int32_t renderType);
    static int32_t GetIndicesPerParticle(int32_t renderType);
    // The node's children that are the game's emitters; the engine's GNPS particle nodes answer the same type
    // code and are not counted.
    static int32_t CountChildEmitters(const vantor::scene::ISceneNode& node);
    // The shared quad index buffer, null while no node uses it.
    static const vantor::Ptr<vantor::video::IBuffer>& GetSharedQuadIndices();
    const vantor::Ptr<vantor::video::CVertexStreams>& GetVertexStreams() const { return m_streams; }

    // --- Sounds ---
    // Appends a copy, its sound id looked up by name.
    void AddSound(const EISound& sound);
    const std::vector<EISound>& GetSounds() const { return m_sounds; }
    int32_t GetCurrentSound() const { return m_currentSound; }
    int64_t GetSoundEmitter() const { return m_soundEmitter; }

    // --- Force factories ---
    vantor::Ptr<IForceField> CreateAttractorForce();
    vantor::Ptr<IForceField> CreateAccelerationForce();
    vantor::Ptr<IForceField> CreateOrbitForce();
    vantor::Ptr<IForceField> CreateSpinForce();
    const std::vector<vantor::Ptr<IForceField>>& GetForceFields() const { return m_forceFields; }
    void AddForceField(const vantor::Ptr<IForceField>& force) { m_forceFields.push_back(force); }

    // --- Properties ---
    void SetShape(const vantor::Ptr<IEmitterShape>& shape) { m_shape = shape; }
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material);
    const vantor::Ptr<vantor::video::CMaterial>& GetMaterial() const { return m_material; }
    int32_t GetTechniqueIndex() const { return m_techniqueIndex; }
    void SetWorldSpace(bool worldSpace) { m_worldSpace = worldSpace; }
    bool GetAlignToMotion() const { return m_alignToMotion; }
    void SetAlignToMotion(bool align) { m_alignToMotion = align; }
    void SetDurationMin(int32_t ms) { m_durationMin = ms; }
    void SetDurationMax(int32_t ms) { m_durationMax = ms; }
    void SetRepeatDelayMin(int32_t ms) { m_repeatDelayMin = ms; }
    void SetRepeatDelayMax(int32_t ms) { m_repeatDelayMax = ms; }
    void SetStartDelay(int32_t ms) { m_startDelay = ms; }
    void SetScaleWithNode(bool scale) { m_scaleWithNode = scale; }
    int32_t GetDurationMin() const { return m_durationMin; }
    int32_t GetDurationMax() const { return m_durationMax; }
    int32_t GetRepeatDelayMin() const { return m_repeatDelayMin; }
    int32_t GetRepeatDelayMax() const { return m_repeatDelayMax; }
    int32_t GetStartDelay() const { return m_startDelay; }
    // U0, V0, U1, V1, U2, V2 of a frame record.
    const SParticleFrame& GetFrame(int32_t index) const { return m_frames[index]; }
    void SetFrameRect(int32_t index, float u0, float v0, float u1, float v1);
    void SetFrame(int32_t index, const SParticleFrame& frame) { m_frames[index] = frame; }
    int32_t GetFrameCount() const { return m_frameCount; }
    void SetFrameCount(int32_t count);
    void SetAtlas(bool grid, uint8_t columns, uint8_t rows, int32_t cycle);
    void SetTag(int32_t tag) { m_tag = tag; }
    void SetFade(float fade) { m_fade = fade; }
    void SetVelocity(const vantor::core::vector3df& velocity) { m_velocity = velocity; }
    void SetSpeedVariation(int32_t percent) { m_speedVariation = percent; }
    void SetRateMin(int32_t rate) { m_rateMin = rate; }
    void SetRateMax(int32_t rate) { m_rateMax = rate; }
    void SetRenderType(int32_t type) { m_renderType = type; }
    void SetAxisMode(int32_t mode) { m_axisMode = mode; }
    void SetSizeX(float size) { m_sizeX = size; }
    void SetSizeY(float size) { m_sizeY = size; }
    void SetAngleX(float degrees) { m_angleX = degrees; }
    void SetAngleY(float degrees) { m_angleY = degrees; }
    void SetAngleZ(float degrees) { m_angleZ = degrees; }
    void SetSizeVariation(int32_t percent) { m_sizeVariation = percent; }
    void SetColorStart(const uint8_t (&rgba)[4]);
    void SetColorEnd(const uint8_t (&rgba)[4]);
    void SetParticleMeshFile(const std::string& file) { m_particleMeshFile = file; }
    void SetLifeMin(int32_t ms) { m_lifeMin = ms; }
    void SetLifeMax(int32_t ms) { m_lifeMax = ms; }
    void SetSpreadZ(int32_t degrees) { m_spreadZ = degrees; }
    void SetSpreadX(int32_t degrees) { m_spreadX = degrees; }
    void SetSpreadY(int32_t degrees) { m_spreadY = degrees; }
    void SetRotationMin(int32_t degrees) { m_rotationMin = degrees; }
    void SetRotationMax(int32_t degrees) { m_rotationMax = degrees; }
    void SetInterpolateEmission(bool on) { m_interpolateEmission = on; }
    void SetOcclusionTest(bool on) { m_occlusionTest = on; }
    void SetColorCurve(std::unique_ptr<CColorCurve> curve) { m_colorCurve = std::move(curve); }
    void SetSizeCurve(std::unique_ptr<CSizeCurve> curve) { m_sizeCurve = std::move(curve); }
    void SetVelocityCurve(std::unique_ptr<CVelocityCurve> curve) { m_velocityCurve = std::move(curve); }
    CThreeChannelCurve& GetFollowCurve() { return m_followCurve; }
    const vantor::core::vector3df& GetVelocity() const { return m_velocity; }
    int32_t GetSpeedVariation() const { return m_speedVariation; }
    int32_t GetRateMin() const { return m_rateMin; }
    int32_t GetRateMax() const { return m_rateMax; }
    int32_t GetRenderType() const { return m_renderType; }
    int32_t GetAxisMode() const { return m_axisMode; }
    float GetSizeX() const { return m_sizeX; }
    float GetSizeY() const { return m_sizeY; }
    float GetAngleX() const { return m_angleX; }
    float GetAngleY() const { return m_angleY; }
    float GetAngleZ() const { return m_angleZ; }
    int32_t GetSizeVariation() const { return m_sizeVariation; }
    const uint8_t* GetColorStart() const { return m_colorStart; }
    const uint8_t* GetColorEnd() const { return m_colorEnd; }
    int32_t GetLifeMin() const { return m_lifeMin; }
    int32_t GetLifeMax() const { return m_lifeMax; }
    int32_t GetSpreadZ() const { return m_spreadZ; }
    int32_t GetSpreadX() const { return m_spreadX; }
    int32_t GetSpreadY() const { return m_spreadY; }
    int32_t GetRotationMin() const { return m_rotationMin; }
    int32_t GetRotationMax() const { return m_rotationMax; }
    const std::string& GetParticleMeshFile() const { return m_particleMeshFile; }
    const std::string& GetMaterialFile() const { return m_materialFile; }
    uint32_t GetScreenTextureMask() const { return m_screenTextureMask; }
    bool GetInterpolateEmission() const { return m_interpolateEmission; }
    bool GetOcclusionTest() const { return m_occlusionTest; }
    bool GetScaleWithNode() const { return m_scaleWithNode; }
    float GetFade() const { return m_fade; }
    int32_t GetTag() const { return m_tag; }
    uint32_t GetChosenDuration() const { return m_chosenDuration; }
    uint32_t GetEmittedTime() const { return m_emittedTime; }

private:
    // The node's scene manager, or the game's while the node hangs nowhere yet.
    vantor::scene::CSceneManager* FindSceneManager() const;

    // --- Lifecycle helpers ---
    void ResetEmissionState();
    bool Repeats() const { return m_repeatDelayMin != -1 && m_repeatDelayMax != -1; }
    bool IsEndless() const { return m_durationMin == -1 || m_durationMax == -1; }
    void ApplyMaterial(const SEmitterDefinition& definition);
    void ApplyFrameAdjustments();
    // Shows the attached scene and rewinds and switches on its animators.
    void StartAttachedScene();
    void SwitchAttachedAnimators(bool on);

    // --- Simulation helpers ---
    void GiveBirth(SParticle& particle, int32_t index, int32_t count);
    void UpdateParticle(SParticle& particle, float elapsed);
    void UpdateBox();
    vantor::core::vector3df CurrentPlace() const;

    // --- Drawing helpers ---
    void BuildVertices(SParticle& particle, uint8_t* vertices) const;
    void RegisterScreenCopy();

    // --- Sound helpers ---
    bool IsSoundPlaying() const { return m_soundEmitter != CSoundManager::kNoEmitter; }
    void StartSound();
    void StopSound();
    void FollowSound();

    // --- Emission state ---
    bool m_occluded = false;
    vantor::Ptr<IEmitterShape> m_shape;
    CParticleArray m_particles;
    float m_lastElapsedMs = 0.0f;
    int32_t m_frameCount = 1;
    SParticleFrame m_frames[kMaxFrames];
    bool m_alignToMotion = true;
    int32_t m_durationMin = -1;
    int32_t m_durationMax = -1;
    int32_t m_repeatDelayMin = -1;
    int32_t m_repeatDelayMax = -1;
    int32_t m_startDelay = 0;
    uint32_t m_emittedTime = 0;
    uint32_t m_chosenDuration = 0;
    uint32_t m_chosenRepeatDelay = 0;
    uint32_t m_repeatWait = 0;
    int32_t m_delayElapsed = 0;
    bool m_paused = false;
    bool m_scaleWithNode = false;

    // --- Material and streams ---
    vantor::Ptr<vantor::video::CMaterial> m_material;
    int32_t m_techniqueIndex = 0;
    vantor::Ptr<vantor::video::CVertexStreams> m_streams;
    bool m_usesQuadIndices = false;

    // --- Per-draw copies ---
    bool m_spinPresent = false;
    vantor::core::vector3df m_cameraDirection;
    vantor::core::matrix4 m_cameraView;
    vantor::core::matrix4 m_viewProjection;
    int32_t m_halfViewportWidth = 0;
    int32_t m_halfViewportHeight = 0;

    vantor::core::aabbox3df m_box{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                                  {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
    int32_t m_tag = 0;

    // --- Definition ---
    int32_t m_renderType = 1;
    bool m_worldSpace = true;
    float m_fade = 1.0f;
    std::string m_materialFile;
    float m_emissionClock = 0.0f;
    vantor::core::vector3df m_velocity{0.0f, 0.0f, 0.2f};
    int32_t m_speedVariation = 0;
    int32_t m_rateMin = 10;
    int32_t m_rateMax = 12;
    int32_t m_axisMode = 1;
    float m_sizeX = 1.0f;
    float m_sizeY = 1.0f;
    float m_angleX = 0.0f;
    float m_angleY = 0.0f;
    float m_angleZ = 0.0f;
    int32_t m_sizeVariation = 0;
    uint8_t m_colorStart[4] = {255, 0, 0, 255};
    uint8_t m_colorEnd[4] = {255, 255, 0, 255};
    int32_t m_lifeMin = 2000;
    int32_t m_lifeMax = 2500;
    int32_t m_spreadZ = 0;
    int32_t m_spreadX = 0;
    int32_t m_spreadY = 0;
    int32_t m_rotationMin = 0;
    int32_t m_rotationMax = 0;
    std::unique_ptr<CColorCurve> m_colorCurve;
    std::unique_ptr<CSizeCurve> m_sizeCurve;
    std::unique_ptr<CVelocityCurve> m_velocityCurve;
    CThreeChannelCurve m_followCurve;
    bool m_emitting = true;
    std::vector<vantor::Ptr<IForceField>> m_forceFields;
    std::string m_particleMeshFile;
    vantor::core::vector3df m_previousPosition;
    bool m_interpolateEmission = false;
    bool m_occlusionTest = false;
    bool m_released = false;
    bool m_atlasGrid = false;
    uint8_t m_atlasColumns = 1;
    uint8_t m_atlasRows = 1;
    int32_t m_atlasCycle = 1;
    bool m_firstEmissionPending = true;
    uint32_t m_screenTextureMask = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_attachedScene;
    std::string m_attachedSceneFile;
    // The attached scene's animators, held here while the emitter is paused.
    std::vector<vantor::Ptr<vantor::scene::ISceneNodeAnimator>> m_parkedAnimators;

    // --- Sounds ---
    std::vector<EISound> m_sounds;
    int32_t m_currentSound = -1;
    int64_t m_soundEmitter = CSoundManager::kNoEmitter;

    // --- Clip plane (a copy of the effect's) ---
    bool m_hasClipPlane = false;
    float m_clipPlane[4] = {};

    // The render marks of refracting emitters when no one else gave the node a record.
    TGameData m_ownGameData;
};

} // namespace lumet

#pragma once

#include "Render/SPostRenderTarget.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/dimension2d.h"

#include <cstdint>
#include <memory>

class CDataStream;
class CPostEffect;
class CVeskSceneManager;

namespace vantor::scene {
class ICameraSceneNode;
}
namespace vantor::video {
class CMaterial;
class CVertexStreams;
class IBuffer;
class ITexture;
class IVideoDriver;
} // namespace vantor::video

// The game's full-screen post-processing: 25 effect slots (ids 0 to 24), the off-screen targets the effects read
// and write, one depth texture and the screen quad every pass is drawn with.
//
// When an effect is enabled at the start of a frame, the frame's scene is drawn into "Post_RTT_0" instead of the
// screen; the enabled effects then run in ascending id order, each drawing its input target through its material
// into the input target of the next one, the last into whatever lies below on the driver's render-target stack
// (the screen). The two full-size targets take turns (ping-pong) whatever the number of effects.
//
// Which ids exist is up to the device profile's post-effect mask (bit n allows id n); ids 21 to 24 always exist,
// but the mask still governs switching them. One manager lives in the process (GetInstance); the level creates
// it and Release destroys it, unless the keep flag holds it (and its last image) for a loading screen.
//
// The frame's calls are virtual so that a check can stand in for the chain. Game thread only.
class CPostEffectManager {
public:
    static constexpr int32_t kEffectCount = 25;
    static constexpr int32_t kTargetCount = 6;
    // RunChain's argument for "to the end of the chain"; the current effect when no chain runs.
    static constexpr int32_t kWholeChain = -2;
    static constexpr int32_t kNoEffect = -1;

    // Effect ids with a meaning of their own to the manager.
    enum EEffectId : int32_t {
        EPE_COPY = 0,
        EPE_SCREEN_COPY = 1,
        EPE_DEPTH_OF_FIELD = 8,
        EPE_DOF = 9,
        EPE_HEIGHT_FOG = 10,
        EPE_RADIAL_BLUR = 11,
        EPE_SHOCK_WAVE = 12,
        EPE_COLOR_CORRECTION = 18,
        EPE_GRAY_LOADING = 19,
        EPE_FLASH = 20,
        EPE_HUD_SLOW_MOTION = 21,
        EPE_HUD_REPEL = 22,
        EPE_BLEND2 = 23,
        EPE_HUD_DAMAGE = 24,
    };
    // The targets, by index.
    enum ETarget : int32_t {
        ET_FULL_0 = 0,
        ET_FULL_1 = 1,
        ET_SMALL_1 = 2,
        ET_SMALL_2 = 3,
        ET_SMALL_3 = 4,
        ET_COLOR_GRADING = 5,
    };
    // The object templates of the HUD-model effects 21, 22 and 24.
    static constexpr int32_t kHudSlowMotionTemplate = 1071;
    static constexpr int32_t kHudRepelTemplate = 1072;
    static constexpr int32_t kHudDamageTemplate = 3035;
    // The size of the colour-grading target.
    static constexpr int32_t kColorGradingSize = 32;
    // The size Setup uses while a second display is attached.
    static constexpr int32_t kExternalDisplayWidth = 1280;
    static constexpr int32_t kExternalDisplayHeight = 720;

    // The process-wide manager: made and set up on first use (1280 x 720 while a second display is attached, else
    // the device screen's landscape size); every call clears the keep flag.
    static CPostEffectManager* GetInstance(CVeskSceneManager* sceneManager);
    // The manager when one exists; null otherwise. Leaves the keep flag alone.
    static CPostEffectManager* FindInstance();
    // Destroys the manager unless the keep flag is set; with it set, the HUD-model effects forget their objects
    // and everything else stays for the loading screen.
    static void Release();
    // Set by the level when the loading screen is to show the last frame through effect 19.
    static void SetKeepFlag(bool keep);
    static bool GetKeepFlag();

    // A manager without targets, effects or quad until Setup.
    CPostEffectManager();
    virtual ~CPostEffectManager();
    CPostEffectManager(const CPostEffectManager&) = delete;
    CPostEffectManager& operator=(const CPostEffectManager&) = delete;

    // Builds the targets at the size (small targets at half of it), the effects allowed by the device profile on
    // their techniques of "PostEffect.bdae", the copy and blur materials and the screen quad.
    void Setup(CVeskSceneManager* sceneManager, int32_t width, int32_t height);
    // Recreates the targets at a new size (small targets at a quarter of it), for a change of display.
    void Resize(int32_t width, int32_t height);

    // Switch an effect on or off when the device profile allows its id and the effect exists.
    virtual void EnableEffect(int32_t id);
    virtual void DisableEffect(int32_t id);
    // The effect exists and is switched on (the profile is not asked).
    bool IsEffectEnabled(int32_t id) const;
    // The effect when the profile allows its id and it exists and is switched on; else null.
    CPostEffect* GetEnabledEffect(int32_t id) const;
    // The effect of the slot whether switched on or not; null for an id outside the slots or an absent effect.
    CPostEffect* GetEffect(int32_t id) const;
    // Switches every existing effect off, whatever the profile allows.
    void DisableAll();
    // The number of effects switched on.
    virtual int32_t CountEnabled() const;
    // Puts an effect into a slot (the one there goes); for set-ups that build their own effects.
    void SetEffect(int32_t id, std::unique_ptr<CPostEffect> effect);

    // Renders the colour-grading blend into the 32 x 32 target while colour correction is on and the blend's
    // factor is above 0; before the scene is drawn.
    virtual void PrepareColorGrading();
    // Binds the first enabled effect's input target ("Post_RTT_0"), so that the scene is drawn into it; nothing
    // when no effect is on. Before the scene is drawn, or by a screen that runs the chain over the last image.
    virtual void BeginFrame();
    // Runs the chain from the current effect; stops after rendering effect untilId or at the end of the chain
    // (kWholeChain).
    virtual void RunChain(int32_t untilId);
    // Runs the chain once with each effect the profile allows switched on in turn (beside those already on),
    // from the first target's contents into what lies below: their materials, batch layouts and the
    // driver's shaders are made before a frame first switches one on. Effects 21 to 24 are left out.
    void RunEachEffectOnce();
    // Advances every enabled effect's animations by the milliseconds.
    void Update(int32_t elapsedMs);
    // Gives the HUD-model effects their objects (templates 1071, 1072 and 3035) and the camera they are seen with.
    void SetupHudEffects(const vantor::Ptr<vantor::scene::ICameraSceneNode>& camera);

    // The checkpoint block: per id 0 to 24 a 32-bit length and the effect's own bytes (none for an absent effect).
    // Load skips the block of an effect that does not exist here, and every block by its length whatever the
    // effect read; a length past the end of the stream ends the load and marks the stream unreadable (what
    // follows cannot be found). Both answer 1.
    int32_t Save(CDataStream& stream) const;
    int32_t Load(CDataStream& stream);

    // Fills the screen quad for a pass: positions over the viewport, both coordinate sets over the region of the
    // texture from half a texel in. SetQuadVerticesExact gives coordinates of exactly 0 to 1.
    void SetQuadVertices(const vantor::core::dimension2d<int32_t>& textureSize,
                         const vantor::core::dimension2d<int32_t>& regionSize,
                         const vantor::core::dimension2d<int32_t>& viewportSize);
    void SetQuadVerticesExact(const vantor::core::dimension2d<int32_t>& viewportSize);
    // Draws the quad in the current material with depth writes off.
    void DrawQuad();
    // The copy material ("Null") with the texture as its input; null without the copy material.
    vantor::video::CMaterial* SetCopyInput(vantor::video::ITexture* texture);
    // The blur material on its technique (0 horizontal, 1 vertical) with the texture as its input and the two tap
    // offsets in texture coordinates; null without the blur material.
    vantor::video::CMaterial* SetBlurInput(uint8_t technique, vantor::video::ITexture* texture, float delta1,
                                           float delta2);
    // One pass of the material (nothing for null) over the quad at the small size into the target.
    void DrawSmallPass(int32_t target, vantor::video::CMaterial* material);
    // Pushes the target on the driver's stack with its viewport at the manager's size (clamped to the target);
    // false, pushing nothing, when the target was not made.
    bool PushTarget(int32_t target);
    // The size of the current render target's viewport.
    vantor::core::dimension2d<int32_t> GetViewportSize() const;

    // What the effects read.
    CVeskSceneManager* GetSceneManager() const { return m_sceneManager; }
    vantor::video::IVideoDriver* GetDriver() const;
    const SPostRenderTarget& GetTarget(int32_t index) const { return m_targets[index]; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetSmallWidth() const { return m_smallWidth; }
    int32_t GetSmallHeight() const { return m_smallHeight; }
    vantor::core::dimension2d<int32_t> GetSize() const { return {m_width, m_height}; }
    vantor::core::dimension2d<int32_t> GetSmallSize() const { return {m_smallWidth, m_smallHeight}; }
    const vantor::Ptr<vantor::video::CVertexStreams>& GetQuadStreams() const { return m_quadStreams; }
    const vantor::Ptr<vantor::video::CMaterial>& GetCopyMaterial() const { return m_copyMaterial; }
    const vantor::Ptr<vantor::video::CMaterial>& GetBlurMaterial() const { return m_blurMaterial; }
    const vantor::Ptr<vantor::video::ITexture>& GetDepthTexture() const { return m_depthTexture; }
    int32_t GetPingPong() const { return m_pingPong; }
    int32_t GetCurrentEffect() const { return m_currentEffect; }
    int32_t GetHudDrawCount() const { return m_hudDrawCount; }
    void CountHudDraw() { ++m_hudDrawCount; }

    // Whether the device profile allows the id (false outside the slots).
    static bool IsAllowed(int32_t id);

private:
    // Whether the chain's targets hold nothing that a later frame reads: no keep flag, and no effect on that
    // draws over a target's earlier pixels instead of drawing it whole.
    bool ChainReadsOnlyItsOwnFrame() const;
    // Lets the chain's own targets go undrawn in an unseen frame while the chain reads only its own frame.
    void MarkTargetsReadWithinFrame();
    // The lowest id above after whose effect exists and is on; kNoEffect when none.
    int32_t NextEnabled(int32_t after) const;
    void CreateTarget(SPostRenderTarget& record, const vantor::core::dimension2d<int32_t>& size, const char* name,
                      bool linear, const vantor::Ptr<vantor::video::ITexture>& depth);
    // Recreates the target's colour texture at the size and attaches it (and its depth texture) again.
    void ResizeTarget(SPostRenderTarget& record, const vantor::core::dimension2d<int32_t>& size);
    void CreateEffects(vantor::video::IVideoDriver* driver);
    void CreateQuad(vantor::video::IVideoDriver* driver);
    // For effects 21, 22 and 24: forget the object without deleting it and drop the materials.
    void ForgetHudObjects();

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_smallWidth = 0;
    int32_t m_smallHeight = 0;
    CVeskSceneManager* m_sceneManager = nullptr;
    std::unique_ptr<CPostEffect> m_effects[kEffectCount];
    vantor::Ptr<vantor::video::CVertexStreams> m_quadStreams;
    vantor::Ptr<vantor::video::IBuffer> m_quadBuffer;
    vantor::Ptr<vantor::video::CMaterial> m_copyMaterial;
    vantor::Ptr<vantor::video::CMaterial> m_blurMaterial;
    SPostRenderTarget m_targets[kTargetCount];
    // Parameter ids of the copy and blur materials.
    uint16_t m_copyTextureId = 0xFFFF;
    uint16_t m_blurTextureId = 0xFFFF;
    uint16_t m_blurDelta1Id = 0xFFFF;
    uint16_t m_blurDelta2Id = 0xFFFF;
    int32_t m_pingPong = 0;
    int32_t m_currentEffect = kNoEffect;
    int32_t m_hudDrawCount = 0;
    vantor::Ptr<vantor::video::ITexture> m_depthTexture;
};

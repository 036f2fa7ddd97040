/*
 * Runs the enabled screen effects as a chain over the finished scene. BeginFrame binds the first
 * full-size target as the input of the first enabled effect, the scene is drawn into it, and
 * RunChain then walks the enabled slots in table order, swapping two full-size targets so that one
 * effect's output is the next one's input. Setup builds targets, effects, materials and the shared
 * quad in that order, because the effects are handed the targets' textures; Resize remakes the
 * textures inside the existing records. The device profile's mask decides which slots and extra
 * targets exist, so most paths have to cope with an empty slot or a missing target.
 */
#include "Render/CPostEffectManager.h"

#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Render/CVeskSceneManager.h"
#include "Render/DrawQuadStrip.h"
#include "Render/PostEffects/CPostEffect.h"
#include "Render/PostEffects/CPostEffectBlend2.h"
#include "Render/PostEffects/CPostEffectBloom.h"
#include "Render/PostEffects/CPostEffectBloomHD.h"
#include "Render/PostEffects/CPostEffectClassicBloom.h"
#include "Render/PostEffects/CPostEffectColorCorrection.h"
#include "Render/PostEffects/CPostEffectColorLevels.h"
#include "Render/PostEffects/CPostEffectDOF.h"
#include "Render/PostEffects/CPostEffectDepthOfField.h"
#include "Render/PostEffects/CPostEffectFilter.h"
#include "Render/PostEffects/CPostEffectFlash.h"
#include "Render/PostEffects/CPostEffectGray.h"
#include "Render/PostEffects/CPostEffectGrayLoading.h"
#include "Render/PostEffects/CPostEffectHeatHaze.h"
#include "Render/PostEffects/CPostEffectHeightFog.h"
#include "Render/PostEffects/CPostEffectHudModel.h"
#include "Render/PostEffects/CPostEffectHurt.h"
#include "Render/PostEffects/CPostEffectLens.h"
#include "Render/PostEffects/CPostEffectNull.h"
#include "Render/PostEffects/CPostEffectPhoto.h"
#include "Render/PostEffects/CPostEffectRadialBlur.h"
#include "Render/PostEffects/CPostEffectSepia.h"
#include "Render/PostEffects/CPostEffectShockWave.h"
#include "Render/RenderTargetTextureDesc.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IBuffer.h"
#include "vantor/video/IVideoDriver.h"

#include <cstdio>
#include <cstring>

using vantor::Ptr;
using vantor::core::dimension2d;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;
using vantor::video::ITexture;
using vantor::video::IVideoDriver;

namespace {

// Owned by this file: GetInstance creates the manager and Release deletes it.
CPostEffectManager* g_postEffectManager = nullptr;
// While set, Release leaves the manager alive. GetInstance clears it on each call, so a caller
// that wants the manager kept must set the flag after its last GetInstance before Release.
bool g_postEffectKeepFlag = false;

// The driver feature the program switches off while it creates textures to render into.
constexpr uint32_t kPostTextureFeature = 0x1;
// The screen quad: four vertices of a position and two texture-coordinate pairs.
constexpr uint32_t kPostQuadStride = 28;
constexpr uint32_t kPostQuadVertexCount = 4;
// 4 vertices of 28 bytes, 112 in all. The vertex arrays of 7 floats per corner are copied with
// this size, so the stride and the 7 must change together.
constexpr uint32_t kPostQuadBytes = kPostQuadStride * kPostQuadVertexCount;
// Clear flags of BeginFrame: depth, and stencil as well where the frame draws stencil shadows.
constexpr uint32_t kPostClearDepth = vantor::video::ECB_DEPTH;
constexpr uint32_t kPostClearDepthStencil = vantor::video::ECB_DEPTH | vantor::video::ECB_STENCIL;
// How a target texture lets go of its device copy before it is made again at another size.
constexpr uint32_t kPostUnbindFlags = ITexture::kBindWait | ITexture::kBindStamp;

using EffectMaker = std::unique_ptr<CPostEffect> (*)(CVeskSceneManager*);

// Ignores the scene manager; the parameter is there so that both makers fit EffectMaker and can
// stand in one table.
template <class Effect> std::unique_ptr<CPostEffect> makePostEffect(CVeskSceneManager* /*sceneManager*/) {
    return std::make_unique<Effect>();
}
template <class Effect> std::unique_ptr<CPostEffect> makeScenePostEffect(CVeskSceneManager* sceneManager) {
    return std::make_unique<Effect>(sceneManager);
}

// Each slot's class, its technique in "PostEffect.bdae" (none for the HUD models, which draw with their object's
// materials) and whether it exists whatever the device profile's mask says.
struct SPostEffectSlot {
    // Null means that CreateEffects gives the effect no material.
    const char* technique;
    EffectMaker make;
    // Lets CreateEffects fill the slot without asking the mask.
    bool always;
};

// The row number is the effect's id, its bit in the profile's mask and its place in the chain, so
// rows can't be reordered on their own. Two ids may share a technique, as "Gray" does, and still
// get separate effect objects and materials. A slot left without a row would have a null maker,
// which CreateEffects calls without a test.
constexpr SPostEffectSlot kPostEffectSlots[CPostEffectManager::kEffectCount] = {
    {"Null", makePostEffect<CPostEffectNull>, false},
    {"Null", makePostEffect<CPostEffectNull>, false},
    {"Photo", makePostEffect<CPostEffectPhoto>, false},
    {"ClassicBloom", makePostEffect<CPostEffectClassicBloom>, false},
    {"Bloom", makePostEffect<CPostEffectBloom>, false},
    {"BloomHD", makePostEffect<CPostEffectBloomHD>, false},
    {"Filter", makePostEffect<CPostEffectFilter>, false},
    {"Lens", makePostEffect<CPostEffectLens>, false},
    {"DepthOfField", makePostEffect<CPostEffectDepthOfField>, false},
    {"DOF", makeScenePostEffect<CPostEffectDOF>, false},
    {"HeightFog", makeScenePostEffect<CPostEffectHeightFog>, false},
    {"RadialBlur", makePostEffect<CPostEffectRadialBlur>, false},
    {"ShockWave", makePostEffect<CPostEffectShockWave>, false},
    {"Gray", makePostEffect<CPostEffectGray>, false},
    {"Hurt", makePostEffect<CPostEffectHurt>, false},
    {"Sepia", makePostEffect<CPostEffectSepia>, false},
    {"ColorLevels", makePostEffect<CPostEffectColorLevels>, false},
    {"HeatHaze", makePostEffect<CPostEffectHeatHaze>, false},
    {"ColorCorrection", makePostEffect<CPostEffectColorCorrection>, false},
    {"Gray", makePostEffect<CPostEffectGrayLoading>, false},
    {"Flash", makePostEffect<CPostEffectFlash>, false},
    {nullptr, makeScenePostEffect<CPostEffectHudModel>, true},
    {nullptr, makeScenePostEffect<CPostEffectHudModel>, true},
    {"Blend2", makePostEffect<CPostEffectBlend2>, true},
    {nullptr, makeScenePostEffect<CPostEffectHudModel>, true},
};

// Shadows count as on when there are no device options. The depth texture's stencil bits, its
// attachment point and the clear flags all follow this answer, because a stencil attachment needs
// a format that has stencil.
bool postEffectShadowsOn() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options == nullptr || options->shadows;
}

void setPostTextureFilters(ITexture& texture, bool linear) {
    const auto filter = linear ? vantor::video::ETFT_LINEAR : vantor::video::ETFT_NEAREST;
    texture.setMinFilter(filter);
    texture.setMagFilter(filter);
}

// What the program does to every texture it renders into: the client-data budget never takes it for unused.
void markPostTexture(ITexture& texture) {
    texture.setLastUseStamp(0xFFFFFFFFu);
}

vantor::video::E_RENDER_TARGET_ATTACHMENT postDepthAttachment() {
    return postEffectShadowsOn() ? vantor::video::ERTA_DEPTH_STENCIL : vantor::video::ERTA_DEPTH;
}

// Switches the driver's render-texture feature off for its life and puts it back as it was.
class CPostTextureScope {
public:
    // The old state is read in the initializer list, before the body switches the feature off;
    // read later it would be lost.
    explicit CPostTextureScope(IVideoDriver* driver)
        : m_driver(driver), m_wasOn(driver != nullptr && (driver->getFeatures() & kPostTextureFeature) != 0) {
        if (m_driver != nullptr) {
            m_driver->enableFeatures(kPostTextureFeature, false);
        }
    }
    // A feature that was already off stays off, so scopes can nest: the inner one finds it off and
    // leaves the restoring to the outer one.
    ~CPostTextureScope() {
        if (m_driver != nullptr && m_wasOn) {
            m_driver->enableFeatures(kPostTextureFeature, true);
        }
    }
    // A copy would switch the feature back on when it dies, while the first scope is still in use.
    CPostTextureScope(const CPostTextureScope&) = delete;
    CPostTextureScope& operator=(const CPostTextureScope&) = delete;

private:
    IVideoDriver* m_driver;
    bool m_wasOn;
};

// The technique's name picks both the effect built from the database and the technique of the
// material. The result is null when no renderer can be built, and holders of the material must
// allow for that.
Ptr<CMaterial> makePostEffectMaterial(const vantor::collada::CColladaDatabase& database, IVideoDriver* driver,
                                      const char* technique) {
    const Ptr<CMaterialRenderer> renderer = database.constructEffect(driver, technique);
    return renderer ? CMaterial::allocate(renderer, technique) : nullptr;
}

} // namespace

// --- The process-wide manager ------------------------------------------------------------------------

CPostEffectManager* CPostEffectManager::GetInstance(CVeskSceneManager* sceneManager) {
    // Only the call that finds no manager uses the scene manager and picks a size; later calls
    // ignore the argument and return the existing object at the size it has.
    if (g_postEffectManager == nullptr) {
        auto* manager = new CPostEffectManager;
        IVideoDriver* driver = sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr;
        // A driver with a second screen gets targets of the external display's size instead of the
        // device's own.
        if (driver != nullptr && driver->hasScreen(1)) {
            manager->Setup(sceneManager, kExternalDisplayWidth, kExternalDisplayHeight);
        } else {
            manager->Setup(sceneManager, ScreenWidth, ScreenHeight);
        }
        // Stored only after Setup, so code that Setup runs gets null from FindInstance.
        g_postEffectManager = manager;
    }
    // Asking for the manager ends an earlier wish to keep it: without a new SetKeepFlag the next
    // Release deletes it.
    g_postEffectKeepFlag = false;
    return g_postEffectManager;
}

// Creates nothing and leaves the keep flag as it is, unlike GetInstance. Null before the first
// GetInstance and after a Release that deleted the manager.
CPostEffectManager* CPostEffectManager::FindInstance() {
    return g_postEffectManager;
}

// With the keep flag set, the targets and effects survive and only the HUD effects let go of their
// objects. Otherwise the manager is deleted and the pointer cleared, so a second call does nothing
// and the next GetInstance builds a new one.
void CPostEffectManager::Release() {
    if (g_postEffectManager == nullptr) {
        return;
    }
    if (g_postEffectKeepFlag) {
        g_postEffectManager->ForgetHudObjects();
        return;
    }
    delete g_postEffectManager;
    g_postEffectManager = nullptr;
}

// Clearing the flag deletes nothing by itself; that waits for the next Release. The flag may be
// set before a manager exists, though GetInstance will then clear it.
void CPostEffectManager::SetKeepFlag(bool keep) {
    g_postEffectKeepFlag = keep;
    // Kept from now on, the targets are drawn in every frame still to come, unseen or not.
    if (g_postEffectManager != nullptr) {
        g_postEffectManager->MarkTargetsReadWithinFrame();
    }
}

bool CPostEffectManager::GetKeepFlag() {
    return g_postEffectKeepFlag;
}

// --- Set-up ------------------------------------------------------------------------------------------

CPostEffectManager::CPostEffectManager() = default;

// The effects go first, while the targets and textures they were pointed at still exist. The depth
// texture is let go after the targets, since the full-size records hold it as well.
CPostEffectManager::~CPostEffectManager() {
    for (std::unique_ptr<CPostEffect>& effect : m_effects) {
        effect.reset();
    }
    for (SPostRenderTarget& target : m_targets) {
        target.Release();
    }
    m_depthTexture = nullptr;
    m_quadStreams = nullptr;
    m_quadBuffer = nullptr;
    m_copyMaterial = nullptr;
    m_blurMaterial = nullptr;
}

// Null without a scene manager. CreateTarget and ResizeTarget use the result untested, so they may
// only be reached from callers that have checked it, as Setup and Resize do.
IVideoDriver* CPostEffectManager::GetDriver() const {
    return m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
}

// Tests bit id of the profile's mask: with a mask of 0x5, ids 0 and 2 are allowed and id 1 is not.
// Without device options every valid id is allowed. The range test comes first because callers use
// a true result as leave to index m_effects, and because it keeps the shift count valid.
bool CPostEffectManager::IsAllowed(int32_t id) {
    if (id < 0 || id >= kEffectCount) {
        return false;
    }
    const DeviceOptions* options = DeviceOptions::GetInstance();
    const uint32_t mask = options != nullptr ? options->postEffects : 0xFFFFFFFFu;
    return ((mask >> id) & 1u) != 0;
}

// Starts from nothing, dropping what an earlier call made. Without a driver or texture manager it
// logs and returns early; a new manager then has no effects, BeginFrame finds none enabled and the
// scene is drawn as if there were no chain.
void CPostEffectManager::Setup(CVeskSceneManager* sceneManager, int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    m_smallWidth = width / 2;
    m_smallHeight = height / 2;
    m_sceneManager = sceneManager;
    m_pingPong = 0;
    m_currentEffect = kNoEffect;
    m_hudDrawCount = 0;
    for (SPostRenderTarget& target : m_targets) {
        target.Release();
    }
    m_quadStreams = nullptr;
    m_quadBuffer = nullptr;
    m_copyMaterial = nullptr;
    m_blurMaterial = nullptr;

    IVideoDriver* driver = GetDriver();
    vantor::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
    if (textures == nullptr) {
        vantor::os::Printer::log("Post effects need a video driver with textures", vantor::ELL_ERROR);
        return;
    }
    // Lives to the end of the function, so it covers the depth texture and all the targets created
    // below.
    CPostTextureScope postTextures(driver);

    const auto depthFormat = postEffectShadowsOn() ? vantor::video::EPF_DEPTH24_STENCIL8 : vantor::video::EPF_DEPTH16;
    // Made before the full-size targets because both attach this one texture. Sharing it keeps the
    // scene's depth available while the chain swaps colour targets.
    m_depthTexture = textures->addTexture("Post_RTT_Depth", RenderTargetTextureDesc(depthFormat, GetSize()), false).texture;
    if (m_depthTexture) {
        setPostTextureFilters(*m_depthTexture, false);
        markPostTexture(*m_depthTexture);
    }
    // RunChain passes 0 and 1 as target indices, so these two have to stay the first entries of
    // m_targets.
    for (int32_t index = ET_FULL_0; index <= ET_FULL_1; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "Post_RTT_%d", static_cast<int>(index));
        CreateTarget(m_targets[index], GetSize(), name, false, m_depthTexture);
    }
    // A target that isn't made here keeps a null render target, which PushTarget refuses, so a
    // pass into it is skipped. The flash needs the first small target too, even where depth of
    // field is masked out.
    if (IsAllowed(EPE_DOF) || IsAllowed(EPE_FLASH)) {
        CreateTarget(m_targets[ET_SMALL_1], GetSmallSize(), "Post_RTT_Small_1", true, nullptr);
    }
    if (IsAllowed(EPE_DOF)) {
        CreateTarget(m_targets[ET_SMALL_2], GetSmallSize(), "Post_RTT_Small_2", true, nullptr);
        CreateTarget(m_targets[ET_SMALL_3], GetSmallSize(), "Post_RTT_Small_3", true, nullptr);
    }
    if (IsAllowed(EPE_COLOR_CORRECTION)) {
        CreateTarget(m_targets[ET_COLOR_GRADING], {kColorGradingSize, kColorGradingSize}, "Post_RTT_ColorGrading", true,
                     nullptr);
    }
    // Has to follow the targets: the effects are given the depth, full-size and colour-grading
    // textures as they are at this moment.
    CreateEffects(driver);
    CreateQuad(driver);
}

// Fills the record as far as the driver allows. Without a colour texture the render target is
// still made, only with no colour attached; without a render target the texture stays in the
// record and users see the null renderTarget. A null depth makes a colour-only target.
void CPostEffectManager::CreateTarget(SPostRenderTarget& record, const dimension2d<int32_t>& size, const char* name,
                                      bool linear, const Ptr<ITexture>& depth) {
    IVideoDriver* driver = GetDriver();
    record.colorTexture =
        driver->getTextureManager()->addTexture(name, RenderTargetTextureDesc(vantor::video::EPF_R5G6B5, size), false).texture;
    if (record.colorTexture) {
        setPostTextureFilters(*record.colorTexture, linear);
        // SetQuadVertices reaches half a texel past the far edge; clamping repeats the edge texel
        // there instead of bringing in the opposite side.
        for (uint32_t axis = 0; axis < 3; ++axis) {
            record.colorTexture->setWrap(axis, vantor::video::ETW_CLAMP_TO_EDGE);
        }
        markPostTexture(*record.colorTexture);
    }
    record.renderTarget = driver->createMultipleRenderTarget(vantor::video::EAAS_APPLICATION);
    record.depthTexture = depth;
    if (!record.renderTarget) {
        return;
    }
    if (depth) {
        record.renderTarget->setTarget(postDepthAttachment(), depth);
    }
    if (record.colorTexture) {
        record.renderTarget->setTarget(vantor::video::ERTA_COLOR, record.colorTexture);
    }
}

// Rebuilds all slots, so enabled states and settings of earlier effects are lost. It reads the
// targets' textures, which must exist already.
void CPostEffectManager::CreateEffects(IVideoDriver* driver) {
    for (std::unique_ptr<CPostEffect>& effect : m_effects) {
        effect.reset();
    }
    const vantor::collada::CColladaDatabase database("PostEffect.bdae");
    for (int32_t id = 0; id < kEffectCount; ++id) {
        const SPostEffectSlot& slot = kPostEffectSlots[id];
        // A masked-out slot stays null, which is why the code below tests each slot before use.
        if (!slot.always && !IsAllowed(id)) {
            continue;
        }
        m_effects[id] = slot.make(m_sceneManager);
        if (slot.technique != nullptr) {
            m_effects[id]->SetMaterial(makePostEffectMaterial(database, driver, slot.technique));
        }
    }
    for (const int32_t id : {EPE_SCREEN_COPY, EPE_GRAY_LOADING}) {
        if (CPostEffect* effect = m_effects[id].get()) {
            effect->SetTextureParameter("texture0", m_targets[ET_FULL_1].colorTexture.get());
            effect->ApplyParameters();
        }
    }
    // The cast is unchecked and holds only because the table makes this class for this id; the
    // same goes for the shock wave and the colour correction below. A changed row needs its cast
    // changed too.
    if (auto* radialBlur = static_cast<CPostEffectRadialBlur*>(m_effects[EPE_RADIAL_BLUR].get())) {
        radialBlur->center = {0.5f, 0.5f};
    }
    if (auto* shockWave = static_cast<CPostEffectShockWave*>(m_effects[EPE_SHOCK_WAVE].get())) {
        shockWave->center = {0.5f, 0.5f};
    }

    // The copy and blur materials belong to the manager, not to a slot, so helper passes can
    // change their parameters without touching an effect's own material.
    m_copyMaterial = IsAllowed(EPE_COPY) ? makePostEffectMaterial(database, driver, "Null") : nullptr;
    m_blurMaterial =
        IsAllowed(EPE_DOF) || IsAllowed(EPE_RADIAL_BLUR) ? makePostEffectMaterial(database, driver, "Blur") : nullptr;
    // A missing material gives kNoParameter, the value SetCopyInput and SetBlurInput test before
    // they set anything.
    const auto parameter = [](const Ptr<CMaterial>& material, const char* name) {
        return material ? material->getMaterialRenderer()->getParameterID(name) : CMaterialRenderer::kNoParameter;
    };
    m_copyTextureId = parameter(m_copyMaterial, "texture0");
    m_blurTextureId = parameter(m_blurMaterial, "texture0");
    m_blurDelta1Id = parameter(m_blurMaterial, "delta1");
    m_blurDelta2Id = parameter(m_blurMaterial, "delta2");

    // These effects read the scene's depth, each under its own parameter name.
    const struct {
        int32_t id;
        const char* parameter;
    } depthReaders[] = {{EPE_DEPTH_OF_FIELD, "texture1"}, {EPE_DOF, "DepthSampler"}, {EPE_HEIGHT_FOG, "DepthTexture"}};
    for (const auto& [id, name] : depthReaders) {
        if (CPostEffect* effect = m_effects[id].get()) {
            effect->SetTextureParameter(name, m_depthTexture.get());
        }
    }
    // The grading target is made under the same mask bit as this effect, so the mask can't give
    // one without the other.
    if (auto* grading = static_cast<CPostEffectColorCorrection*>(m_effects[EPE_COLOR_CORRECTION].get())) {
        grading->SetGradingTexture(m_targets[ET_COLOR_GRADING].colorTexture);
    }
}

// If the buffer can't be made the streams are dropped as well, and DrawQuad then draws nothing.
// The two members are thus set or null together.
void CPostEffectManager::CreateQuad(IVideoDriver* driver) {
    using namespace vantor::video;
    constexpr uint32_t kTexCoord1 = EVA_TEXCOORD0 + 1;
    m_quadStreams = CVertexStreams::allocate(1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << kTexCoord1);
    // Client memory: the quad is rewritten for every pass, and drawn from these bytes.
    m_quadBuffer = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, kPostQuadBytes, nullptr, false);
    if (!m_quadBuffer) {
        m_quadStreams = nullptr;
        return;
    }
    // The position's 3 floats fill bytes 0 to 11, the first coordinate pair 12 to 19 and the
    // second 20 to 27, which makes the stride of 28. The rows written by SetQuadVertices and
    // SetQuadVerticesExact follow this order.
    m_quadBuffer->reset(kPostQuadBytes, new uint8_t[kPostQuadBytes](), true, false);
    (*m_quadStreams)[0] = {m_quadBuffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, kPostQuadStride};
    (*m_quadStreams)[1] = {m_quadBuffer, 12, EVA_TEXCOORD0, EVAVT_FLOAT, 2, kPostQuadStride};
    (*m_quadStreams)[2] = {m_quadBuffer, 20, kTexCoord1, EVAVT_FLOAT, 2, kPostQuadStride};
    m_quadStreams->setVertexCount(kPostQuadVertexCount);
}

// Remakes the textures inside the existing records, so the effects, their settings and the
// materials stay. Targets that Setup didn't make are not added here: ResizeTarget returns on a
// record without a colour texture.
void CPostEffectManager::Resize(int32_t width, int32_t height) {
    IVideoDriver* driver = GetDriver();
    if (driver == nullptr) {
        return;
    }
    CPostTextureScope postTextures(driver);
    m_width = width;
    m_height = height;
    m_smallWidth = width / 4;
    m_smallHeight = height / 4;
    // The depth texture is remade before the full-size targets, because ResizeTarget attaches it
    // to them again.
    if (m_depthTexture) {
        m_depthTexture->unbind(kPostUnbindFlags);
        const auto format = postEffectShadowsOn() ? vantor::video::EPF_DEPTH24_STENCIL8 : vantor::video::EPF_DEPTH24;
        driver->recreateTexture(m_depthTexture, RenderTargetTextureDesc(format, GetSize()));
        setPostTextureFilters(*m_depthTexture, false);
    }
    ResizeTarget(m_targets[ET_FULL_0], GetSize());
    ResizeTarget(m_targets[ET_FULL_1], GetSize());
    for (int32_t index = ET_SMALL_1; index <= ET_SMALL_3; ++index) {
        ResizeTarget(m_targets[index], GetSmallSize());
    }
    ResizeTarget(m_targets[ET_COLOR_GRADING], {kColorGradingSize, kColorGradingSize});
}

void CPostEffectManager::ResizeTarget(SPostRenderTarget& record, const dimension2d<int32_t>& size) {
    if (!record.colorTexture) {
        return;
    }
    IVideoDriver* driver = GetDriver();
    record.colorTexture->unbind(kPostUnbindFlags);
    driver->recreateTexture(record.colorTexture, RenderTargetTextureDesc(vantor::video::EPF_R5G6B5, size));
    if (!record.renderTarget) {
        return;
    }
    // The textures behind the attachments have just been remade, so the render target is unbound,
    // given the new size and viewport, and then has depth and colour attached afresh.
    record.renderTarget->unbind();
    record.renderTarget->setSize(size);
    record.renderTarget->setViewport({0, 0, size.Width, size.Height});
    if (record.depthTexture) {
        record.renderTarget->setTarget(postDepthAttachment(), record.depthTexture);
    }
    record.renderTarget->setTarget(vantor::video::ERTA_COLOR, record.colorTexture);
}

// --- Effects -----------------------------------------------------------------------------------------

void CPostEffectManager::EnableEffect(int32_t id) {
    // IsAllowed has to come first, since it also checks the range of the index. An id that is out
    // of range, masked out or without an effect is silently ignored, so callers may enable effects
    // the device doesn't have.
    if (IsAllowed(id) && m_effects[id]) {
        m_effects[id]->SetEnabled(true);
    }
}

void CPostEffectManager::DisableEffect(int32_t id) {
    if (IsAllowed(id) && m_effects[id]) {
        m_effects[id]->SetEnabled(false);
    }
}

bool CPostEffectManager::IsEffectEnabled(int32_t id) const {
    const CPostEffect* effect = GetEffect(id);
    return effect != nullptr && effect->IsEnabled();
}

// Stricter than IsEffectEnabled, which looks at the slot alone: here the mask bit must be set too.
CPostEffect* CPostEffectManager::GetEnabledEffect(int32_t id) const {
    return IsAllowed(id) && IsEffectEnabled(id) ? m_effects[id].get() : nullptr;
}

// Null for an id out of range as well as for an empty slot. The mask is not asked.
CPostEffect* CPostEffectManager::GetEffect(int32_t id) const {
    return id >= 0 && id < kEffectCount ? m_effects[id].get() : nullptr;
}

void CPostEffectManager::DisableAll() {
    for (const std::unique_ptr<CPostEffect>& effect : m_effects) {
        if (effect) {
            effect->SetEnabled(false);
        }
    }
}

int32_t CPostEffectManager::CountEnabled() const {
    int32_t count = 0;
    for (const std::unique_ptr<CPostEffect>& effect : m_effects) {
        count += effect && effect->IsEnabled() ? 1 : 0;
    }
    return count;
}

// Takes ownership and destroys the effect that was there; a null empties the slot. The slot
// BeginFrame chose must not be emptied before RunChain has finished with it, because RunChain
// dereferences the current effect without a test.
void CPostEffectManager::SetEffect(int32_t id, std::unique_ptr<CPostEffect> effect) {
    if (id >= 0 && id < kEffectCount) {
        m_effects[id] = std::move(effect);
    }
}

// The first enabled slot above the given id. With only slots 4 and 11 enabled, 4 gives 11 and 11
// gives kNoEffect. BeginFrame passes kNoEffect to search from the start, which relies on that
// value lying just below the first id.
int32_t CPostEffectManager::NextEnabled(int32_t after) const {
    for (int32_t id = after + 1; id < kEffectCount; ++id) {
        if (m_effects[id] && m_effects[id]->IsEnabled()) {
            return id;
        }
    }
    return kNoEffect;
}

// Effects get seconds: 50 ms becomes 0.05. Time stands still for a disabled effect, which goes on
// from where it was once enabled again.
void CPostEffectManager::Update(int32_t elapsedMs) {
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    for (const std::unique_ptr<CPostEffect>& effect : m_effects) {
        if (effect && effect->IsEnabled()) {
            effect->Update(seconds);
        }
    }
}

void CPostEffectManager::SetupHudEffects(const Ptr<vantor::scene::ICameraSceneNode>& camera) {
    const struct {
        int32_t id;
        int32_t templateId;
    } hudEffects[] = {{EPE_HUD_SLOW_MOTION, kHudSlowMotionTemplate},
                      {EPE_HUD_REPEL, kHudRepelTemplate},
                      {EPE_HUD_DAMAGE, kHudDamageTemplate}};
    for (const auto& [id, templateId] : hudEffects) {
        // The dynamic cast gives null both for an empty slot and for an effect of another class
        // put there by SetEffect, and either is skipped.
        if (auto* hud = dynamic_cast<CPostEffectHudModel*>(m_effects[id].get())) {
            hud->SetHudObject(camera, templateId);
        }
    }
}

void CPostEffectManager::ForgetHudObjects() {
    for (const int32_t id : {EPE_HUD_REPEL, EPE_HUD_SLOW_MOTION, EPE_HUD_DAMAGE}) {
        if (auto* hud = dynamic_cast<CPostEffectHudModel*>(m_effects[id].get())) {
            hud->ForgetHudObject();
        }
    }
}

// --- The chain ---------------------------------------------------------------------------------------

void CPostEffectManager::PrepareColorGrading() {
    const CPostEffect* grading = m_effects[EPE_COLOR_CORRECTION].get();
    auto* blend = dynamic_cast<CPostEffectBlend2*>(m_effects[EPE_BLEND2].get());
    if (grading == nullptr || !grading->IsEnabled() || blend == nullptr || !(blend->factor > 0.0f) ||
        !m_targets[ET_COLOR_GRADING].renderTarget) {
        return;
    }
    // Here the blend's target stays bound while it renders, since it draws into it. In RunChain an
    // effect lets go of its input before rendering.
    blend->BindInput(*this, ET_COLOR_GRADING, 0);
    blend->Render(*this, ET_COLOR_GRADING);
    blend->UnbindInput(*this);
}

// True when no pixel of the marked targets is needed after the frame that drew it. An effect that
// builds on pixels from an earlier frame has to join the list below, or its target may be treated
// as disposable.
bool CPostEffectManager::ChainReadsOnlyItsOwnFrame() const {
    // A kept manager shows its last picture to the loading screen's later frames. The flash blends over the
    // target it draws into and the HUD models draw over it: both keep pixels of an earlier frame.
    if (g_postEffectKeepFlag) {
        return false;
    }
    for (const int32_t id : {EPE_FLASH, EPE_HUD_SLOW_MOTION, EPE_HUD_REPEL, EPE_HUD_DAMAGE}) {
        if (IsEffectEnabled(id)) {
            return false;
        }
    }
    return true;
}

// Depends on the keep flag and on which effects are enabled, so it is worked out again in
// BeginFrame and whenever the flag is set.
void CPostEffectManager::MarkTargetsReadWithinFrame() {
    const bool withinFrame = ChainReadsOnlyItsOwnFrame();
    // The flash keeps its capture in the first small target over many frames, and the colour-grading target
    // holds its blend while the blend's factor is 0: both always drawn.
    for (const int32_t index : {ET_FULL_0, ET_FULL_1, ET_SMALL_2, ET_SMALL_3}) {
        if (m_targets[index].renderTarget) {
            m_targets[index].renderTarget->setReadWithinFrameOnly(withinFrame);
        }
    }
}

// Call it before the scene is drawn and RunChain after. With no enabled effect nothing is bound
// and RunChain's loop doesn't start.
void CPostEffectManager::BeginFrame() {
    m_pingPong = 0;
    m_hudDrawCount = 0;
    m_currentEffect = NextEnabled(kNoEffect);
    MarkTargetsReadWithinFrame();
    // Without its two full-size targets (a driver that makes no render targets) the chain cannot run: the scene
    // goes to the screen.
    if (m_currentEffect == kNoEffect || !m_targets[ET_FULL_0].renderTarget || !m_targets[ET_FULL_1].renderTarget) {
        m_currentEffect = kNoEffect;
        return;
    }
    // Only this first binding asks for a clear, and of depth and stencil alone. The later ones in
    // RunChain pass 0, because the shared depth buffer holds the scene's depth, which effects
    // further down the chain may read.
    m_effects[m_currentEffect]->BindInput(*this, ET_FULL_0,
                                          postEffectShadowsOn() ? kPostClearDepthStencil : kPostClearDepth);
}

// Gives each idle chain effect one full run and leaves it disabled again. Effects that are already
// enabled are passed over here, but take part in the other effects' runs, since BeginFrame starts
// from whatever is enabled.
void CPostEffectManager::RunEachEffectOnce() {
    // The HUD-model effects draw objects the level gives them, and the colour-grading blend draws into its
    // own target before the scene: neither runs in the chain alone.
    constexpr int32_t kLastChainEffect = EPE_FLASH;
    for (int32_t id = 0; id <= kLastChainEffect; ++id) {
        if (!IsAllowed(id) || !m_effects[id] || m_effects[id]->IsEnabled()) {
            continue;
        }
        m_effects[id]->SetEnabled(true);
        BeginFrame();
        RunChain(kWholeChain);
        m_effects[id]->SetEnabled(false);
    }
}

// With effects 4 and 11 enabled, BeginFrame has bound target 0 for effect 4. The first round lets
// go of target 0, binds target 1 as the input of 11 and has 4 render from 0. The second round lets
// go of target 1 and, with no next effect, has 11 render from 1 into whatever target is then
// current.
void CPostEffectManager::RunChain(int32_t untilId) {
    while (m_currentEffect >= 0) {
        const int32_t current = m_currentEffect;
        const int32_t next = NextEnabled(current);
        const int32_t input = m_pingPong;
        // Swaps between the two full-size targets: 0 gives 1, and 1 gives 0.
        const int32_t nextInput = input > 0 ? 0 : input + 1;
        CPostEffect& effect = *m_effects[current];
        // The order matters: the current input is released first, then the next effect's input is
        // bound, and only then does the effect draw, so that its picture lands where the next one
        // reads. Binding first would leave the two nested the wrong way round.
        effect.UnbindInput(*this);
        if (next != kNoEffect) {
            m_effects[next]->BindInput(*this, nextInput, 0);
        }
        effect.Render(*this, input);
        m_pingPong = nextInput;
        m_currentEffect = next;
        // Tested after the state has moved on, so a later call resumes with the next effect, whose
        // input is already bound; what is drawn in between goes through the rest of the chain. If
        // untilId isn't among the enabled effects, the whole chain runs.
        if (current == untilId) {
            break;
        }
    }
}

// --- Passes ------------------------------------------------------------------------------------------

bool CPostEffectManager::PushTarget(int32_t target) {
    IVideoDriver* driver = GetDriver();
    if (driver == nullptr || target < 0 || target >= kTargetCount || !m_targets[target].renderTarget) {
        return false;
    }
    const Ptr<vantor::video::IRenderTarget>& renderTarget = m_targets[target].renderTarget;
    driver->pushRenderTarget(renderTarget);
    renderTarget->setViewport({0, 0, m_width, m_height});
    return true;
}

// The size of the current target's viewport, taken from its corners, so an offset viewport gives
// its extent and not its far corner. It is 0 by 0 without a driver or a target.
dimension2d<int32_t> CPostEffectManager::GetViewportSize() const {
    const IVideoDriver* driver = GetDriver();
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    if (target == nullptr) {
        return {0, 0};
    }
    const vantor::core::rect<int>& viewport = target->getViewport();
    return {viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X,
            viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y};
}

// Fills the quad for a picture that takes up regionSize of a texture of textureSize. The first
// pair covers the region and the second the whole texture, both shifted by half a texel. For a
// region 320 wide in a texture 640 wide, tx is 0.5 / 640 = 0.00078 and u is 320.5 / 640 = 0.50078,
// while the second pair ends at 1.00078.
void CPostEffectManager::SetQuadVertices(const dimension2d<int32_t>& textureSize,
                                         const dimension2d<int32_t>& regionSize,
                                         const dimension2d<int32_t>& viewportSize) {
    // An empty texture size would divide by zero below; the quad then keeps its earlier vertices.
    if (!m_quadBuffer || textureSize.Width <= 0 || textureSize.Height <= 0) {
        return;
    }
    const float textureWidth = static_cast<float>(textureSize.Width);
    const float textureHeight = static_cast<float>(textureSize.Height);
    const float tx = 0.5f / textureWidth;
    const float ty = 0.5f / textureHeight;
    const float u = (static_cast<float>(regionSize.Width) + 0.5f) / textureWidth;
    const float v = (static_cast<float>(regionSize.Height) + 0.5f) / textureHeight;
    const float w = static_cast<float>(viewportSize.Width);
    const float h = static_cast<float>(viewportSize.Height);
    // Strip order: the right edge's two corners, then the left edge's, so that the first three and
    // the last three corners form the two triangles.
    const float vertices[kPostQuadVertexCount][7] = {
        {w, h, 0, u, v, 1 + tx, 1 + ty},
        {w, 0, 0, u, ty, 1 + tx, ty},
        {0, h, 0, tx, v, tx, 1 + ty},
        {0, 0, 0, tx, ty, tx, ty},
    };
    auto* data = static_cast<uint8_t*>(m_quadBuffer->map(vantor::video::IBuffer::kAccessWrite));
    if (data != nullptr) {
        std::memcpy(data, vertices, kPostQuadBytes);
    }
    m_quadBuffer->unmap();
}

// Coordinates run from exactly 0 to 1 in both pairs, with no half-texel shift, so no texture size
// is needed.
void CPostEffectManager::SetQuadVerticesExact(const dimension2d<int32_t>& viewportSize) {
    if (!m_quadBuffer) {
        return;
    }
    const float w = static_cast<float>(viewportSize.Width);
    const float h = static_cast<float>(viewportSize.Height);
    const float vertices[kPostQuadVertexCount][7] = {
        {w, h, 0, 1, 1, 1, 1},
        {w, 0, 0, 1, 0, 1, 0},
        {0, h, 0, 0, 1, 0, 1},
        {0, 0, 0, 0, 0, 0, 0},
    };
    auto* data = static_cast<uint8_t*>(m_quadBuffer->map(vantor::video::IBuffer::kAccessWrite));
    if (data != nullptr) {
        std::memcpy(data, vertices, kPostQuadBytes);
    }
    m_quadBuffer->unmap();
}

// Draws what the last SetQuadVertices or SetQuadVerticesExact wrote, with the material set at the
// driver; both must be in place before the call.
void CPostEffectManager::DrawQuad() {
    IVideoDriver* driver = GetDriver();
    if (driver == nullptr || !m_quadStreams) {
        return;
    }
    // The pass writes no depth: the full-size targets share one depth buffer with the scene.
    DrawQuadStripWithoutDepthWrite(*driver, m_quadStreams.get(), kPostQuadVertexCount);
}

// The material is shared, so the texture holds only until the next call. Null when there is no
// copy material; DrawSmallPass accepts that and draws nothing, so the result can be passed
// straight on.
CMaterial* CPostEffectManager::SetCopyInput(ITexture* texture) {
    if (!m_copyMaterial) {
        return nullptr;
    }
    if (m_copyTextureId != CMaterialRenderer::kNoParameter) {
        m_copyMaterial->setParameterTexture(m_copyTextureId, 0, texture);
    }
    return m_copyMaterial.get();
}

CMaterial* CPostEffectManager::SetBlurInput(uint8_t technique, ITexture* texture, float delta1, float delta2) {
    if (!m_blurMaterial) {
        return nullptr;
    }
    // A technique number beyond the material's count is ignored, and the technique of the previous
    // call stays in force.
    if (technique < m_blurMaterial->getMaterialRenderer()->getTechniqueCount()) {
        m_blurMaterial->setTechnique(technique);
    }
    if (m_blurTextureId != CMaterialRenderer::kNoParameter) {
        m_blurMaterial->setParameterTexture(m_blurTextureId, 0, texture);
    }
    if (m_blurDelta1Id != CMaterialRenderer::kNoParameter) {
        m_blurMaterial->setParameterFloat(m_blurDelta1Id, 0, delta1);
    }
    if (m_blurDelta2Id != CMaterialRenderer::kNoParameter) {
        m_blurMaterial->setParameterFloat(m_blurDelta2Id, 0, delta2);
    }
    return m_blurMaterial.get();
}

void CPostEffectManager::DrawSmallPass(int32_t target, CMaterial* material) {
    // The material is tested before the push, so an early return leaves no target on the driver's
    // stack.
    if (material == nullptr || !PushTarget(target)) {
        return;
    }
    IVideoDriver* driver = GetDriver();
    driver->beginScene2D();
    driver->setMaterial(material, nullptr);
    // The viewport has to be read after the push, as it is that of the target just made current.
    SetQuadVertices(GetSmallSize(), GetSmallSize(), GetViewportSize());
    DrawQuad();
    driver->endScene2D();
    driver->popRenderTarget();
}

// --- Checkpoints -------------------------------------------------------------------------------------

int32_t CPostEffectManager::Save(CDataStream& stream) const {
    for (const std::unique_ptr<CPostEffect>& effect : m_effects) {
        const int lengthAt = stream.GetPosition();
        // Holds the place of the length, which is known only once the effect has written its data.
        stream.WriteInt(0);
        if (!effect) {
            continue;
        }
        effect->Save(stream);
        const int end = stream.GetPosition();
        stream.SetPosition(lengthAt);
        // The 4 bytes of the length field aren't counted: a block begun at 100 and ended at 116
        // stores 12.
        stream.WriteInt(end - lengthAt - 4);
        stream.SetPosition(end);
    }
    return 1;
}

// Reads the blocks that Save wrote, in the same slot order. On a damaged stream it stops, and the
// slots not yet reached keep their state. It returns 1 even then, so a failure shows only in the
// stream.
int32_t CPostEffectManager::Load(CDataStream& stream) {
    for (const std::unique_ptr<CPostEffect>& effect : m_effects) {
        const int length = stream.ReadInt();
        if (stream.HasOverrun()) {
            break;
        }
        if (length <= 0) {
            continue;
        }
        const int start = stream.GetPosition();
        // Compared with the bytes left rather than as start + length, which could overflow with a
        // huge length from a damaged save.
        if (length > stream.GetSize() - start) {
            vantor::os::Printer::log("Post effects: a checkpoint block runs past the end of the save",
                                     vantor::ELL_ERROR);
            stream.MarkUnreadable();
            break;
        }
        // The save may hold a block for an effect this device's mask leaves out; it is skipped by
        // its length.
        if (effect) {
            // The effect reads its own block alone, so that a block it reads short or long leaves the next in
            // step.
            CDataStream block(stream.GetData() + start, length, false);
            effect->Load(block);
        }
        // Set from the stored length, not from how much the effect read: a block of 12 starting at
        // 104 puts the next length at 116.
        stream.SetPosition(start + length);
    }
    return 1;
}

/*
 * Gives a menu an off-screen texture to draw into and shows that texture as a flat quad. The
 * constructor chooses the texture side, creates texture, render target and material, and clears
 * the result once. After that the content is drawn between Begin and End, and DrawQuad puts it on
 * the screen, building its corners and vertex streams on first use. The name counter and the depth
 * texture are globals common to all targets.
 */
#include "Menu/CRTTMenuObject.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Render/DrawQuadStrip.h"
#include "Render/RenderTargetTextureDesc.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using vantor::Ptr;
using vantor::video::ITexture;

// Texture creation for render targets runs with this driver feature off.
constexpr uint32_t kRenderTextureFeature = 0x1;
// The counter runs from 0 to 3 and starts again, so the fifth target gets the same name as the
// first.
constexpr int32_t kNameCounterLimit = 4;
// The quad's vertices: position (3 floats) then texture coordinate (2 floats), interleaved.
constexpr uint32_t kMenuQuadVertexCount = 4;
constexpr uint32_t kMenuQuadStride = sizeof(CRTTMenuObject::TQuadVertex);
constexpr uint32_t kMenuQuadBytes = kMenuQuadStride * kMenuQuadVertexCount;
// MakeQuadStreams places the texture coordinate at byte 12, right after three floats, and steps by
// this stride, so padding or a new member in the vertex would break both.
static_assert(kMenuQuadStride == 20, "a quad vertex is five packed floats");

int32_t g_nameCounter = 0;
// The depth texture every menu target shares; the first target after a release makes a new one.
Ptr<ITexture> g_sharedDepth;

} // namespace

// The larger dimension decides. A 200 x 100 menu gets 512, and 1280 x 720 gets 2048 if the driver
// allows it. With a limit of 1024 the doubling stops at 1024, although the menu is wider.
int32_t CRTTMenuObject::TextureSizeFor(int32_t width, int32_t height, int32_t maxTextureSize) {
    const int32_t largest = std::max(width, height);
    if (largest <= 32) {
        return 32;
    }
    if (largest <= 512) {
        return 512;
    }
    int32_t side = 1024;
    // A menu above 1024 pixels would otherwise be shown through a uv range beyond the texture.
    while (side < largest && (maxTextureSize <= 0 || side * 2 <= maxTextureSize)) {
        side *= 2;
    }
    return side;
}

void CRTTMenuObject::ResetSharedState() {
    g_nameCounter = 0;
    g_sharedDepth = nullptr;
}

CRTTMenuObject::CRTTMenuObject(vantor::video::IVideoDriver* driver, int32_t width, int32_t height)
    : m_driver(driver) {
    // One bad dimension replaces both, so the pair always comes from the same source.
    if (width < 1 || height < 1) {
        width = ScreenWidth;
        height = ScreenHeight;
    }
    const int32_t maxTextureSize =
        driver != nullptr ? static_cast<int32_t>(driver->getMaxTextureSize().Width) : 0;
    m_textureSize = TextureSizeFor(width, height, maxTextureSize);
    char name[32];
    std::snprintf(name, sizeof name, "MRTColorTargetRTT%d", g_nameCounter);
    m_name = name;
    g_nameCounter = (g_nameCounter + 1) % kNameCounterLimit;

    m_viewport = vantor::core::rect<int>(0, 0, width, height);
    m_sizeRect = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    const auto side = static_cast<float>(m_textureSize);
    // For 1280 x 720 in a 2048 texture this gives 0.625 and about 0.352. The cap at 1 matters when
    // the driver's limit left the texture smaller than the menu.
    m_uvRect = {0.0f, 0.0f, std::min(static_cast<float>(width) / side, 1.0f),
                std::min(static_cast<float>(height) / side, 1.0f)};
    // The size and uv rectangles are already valid here. With no render target Begin and End do
    // nothing, and with no material DrawQuad draws nothing.
    if (driver == nullptr || driver->getTextureManager() == nullptr) {
        return;
    }

    // The feature's state is remembered so that it can be put back as it was once the textures,
    // the target and the material exist.
    const bool featureWasOn = (driver->getFeatures() & kRenderTextureFeature) != 0;
    driver->enableFeatures(kRenderTextureFeature, false);
    vantor::video::CTextureManager& textures = *driver->getTextureManager();
    m_texture = textures.addTexture(name, RenderTargetTextureDesc(vantor::video::EPF_R8G8B8A8, {m_textureSize, m_textureSize}), false).texture;
    ApplyFilter();
    if (g_sharedDepth == nullptr) {
        g_sharedDepth =
            textures.addTexture("MRTDepthTargetRTT", RenderTargetTextureDesc(vantor::video::EPF_DEPTH16, {m_textureSize, m_textureSize}), false).texture;
    }
    m_renderTarget = driver->createMultipleRenderTarget(vantor::video::EAAS_APPLICATION);
    if (m_renderTarget != nullptr) {
        if (m_texture != nullptr) {
            m_renderTarget->setTarget(vantor::video::ERTA_COLOR, m_texture);
        }
        if (g_sharedDepth != nullptr) {
            m_renderTarget->setTarget(vantor::video::ERTA_DEPTH, g_sharedDepth);
        }
    }
    const vantor::collada::CColladaDatabase database("PostEffect.bdae");
    if (const Ptr<vantor::video::CMaterialRenderer> renderer = database.constructEffect(driver, "Null")) {
        m_material = vantor::video::CMaterial::allocate(renderer, "Null");
        const uint16_t texture0 = renderer->getParameterID("texture0");
        if (m_material != nullptr && texture0 != vantor::video::CMaterialRenderer::kNoParameter) {
            // m_texture is not replaced after this, so one binding serves every later DrawQuad,
            // whatever has been drawn into the texture since.
            m_material->setParameterTexture(texture0, 0, m_texture.get());
        }
    }
    driver->enableFeatures(kRenderTextureFeature, featureWasOn);
    // An empty Begin and End pair clears the new texture, so it has defined content even if it is
    // shown before the menu has drawn.
    Begin(true);
    End();
}

CRTTMenuObject::~CRTTMenuObject() {
    if (m_texture != nullptr) {
        vantor::video::releaseTextureReference(m_texture);
    }
    g_sharedDepth = nullptr;
}

void CRTTMenuObject::ApplyFilter() {
    if (m_texture != nullptr) {
        const auto filter = static_cast<vantor::video::E_TEXTURE_FILTER>(m_filter);
        m_texture->setMinFilter(filter);
        m_texture->setMagFilter(filter);
    }
}

void CRTTMenuObject::Begin(bool clear) {
    if (m_renderTarget == nullptr) {
        return;
    }
    if (CGame* game = GetGameIfCreated()) {
        game->PushRenderTarget(m_renderTarget);
    } else {
        m_driver->pushRenderTarget(m_renderTarget);
    }
    // SetFilter only stores its value; this is where a changed filter reaches the texture.
    ApplyFilter();
    m_renderTarget->setViewport(m_viewport);
    if (clear) {
        m_driver->clearBuffers(vantor::video::ECB_COLOR | vantor::video::ECB_DEPTH);
    }
}

void CRTTMenuObject::End() {
    if (m_renderTarget == nullptr) {
        return;
    }
    // This repeats the test made in Begin, so the game object must not appear or vanish between
    // the two calls, or the pop would go to a different place than the push.
    if (CGame* game = GetGameIfCreated()) {
        game->PopRenderTarget();
    } else {
        m_driver->popRenderTarget();
    }
}

void CRTTMenuObject::BuildQuad() {
    if (m_quadBuilt) {
        return;
    }
    const float width = m_sizeRect[2];
    const float height = m_sizeRect[3];
    const float uLeft = m_uvRect[0];
    const float vTop = m_uvRect[1];
    const float uRight = m_uvRect[2];
    const float vBottom = m_uvRect[3];
    // The order is bottom right, top right, bottom left, top left. As a strip the first three
    // corners form one triangle and the last three the other, sharing the diagonal.
    m_quad = {{{width, height, 0.0f, uRight, vBottom},
               {width, 0.0f, 0.0f, uRight, vTop},
               {0.0f, height, 0.0f, uLeft, vBottom},
               {0.0f, 0.0f, 0.0f, uLeft, vTop}}};
    m_quadCentreUV = {(uLeft + uRight) / 2.0f, (vTop + vBottom) / 2.0f};
    m_quadBuilt = true;
}

// Copies the corners from m_quad a single time, so BuildQuad has to run first and later changes to
// m_quad would not reach the buffer. If no buffer can be created nothing is kept, and the next
// DrawQuad tries again.
bool CRTTMenuObject::MakeQuadStreams() {
    using namespace vantor::video;
    if (m_quadStreams != nullptr) {
        return true;
    }
    m_quadBuffer = m_driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, kMenuQuadBytes, nullptr, false);
    if (m_quadBuffer == nullptr) {
        return false;
    }
    auto* bytes = new uint8_t[kMenuQuadBytes];
    std::memcpy(bytes, m_quad.data(), kMenuQuadBytes);
    m_quadBuffer->reset(kMenuQuadBytes, bytes, true, false);
    m_quadStreams = CVertexStreams::allocateWithTexCoords(1, 1u << EVA_POSITION | 1u << EVA_TEXCOORD0);
    (*m_quadStreams)[0] = {m_quadBuffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, kMenuQuadStride};
    (*m_quadStreams)[1] = {m_quadBuffer, 12, EVA_TEXCOORD0, EVAVT_FLOAT, 2, kMenuQuadStride};
    m_quadStreams->setVertexCount(kMenuQuadVertexCount);
    return true;
}

void CRTTMenuObject::DrawQuad() {
    BuildQuad();
    // The driver test stands before MakeQuadStreams, which uses the driver without checking it.
    if (m_driver == nullptr || m_material == nullptr || !MakeQuadStreams()) {
        return;
    }
    m_driver->beginScene2D();
    m_driver->setMaterial(m_material.get(), nullptr);
    // The picture lies over what is drawn already: it leaves the depth buffer to the scene.
    DrawQuadStripWithoutDepthWrite(*m_driver, m_quadStreams.get(), kMenuQuadVertexCount);
    m_driver->endScene2D();
}

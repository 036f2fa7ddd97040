#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/rect.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IBuffer.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/ITexture.h"

#include <array>
#include <cstdint>
#include <string>

namespace vantor::video {
class IVideoDriver;
}

// An off-screen colour target into which a menu screen draws its 2-D content; its square texture is then
// shown on the screen's card in the 3-D menu scene. The texture is 32, 512 or 1024 pixels square (a
// larger menu gets the next power of two the driver allows), so the menu fills the part uvRect gives.
// All targets share one depth texture. Game thread only.
class CRTTMenuObject {
public:
    // One corner of the screen-sized quad: position, then texture coordinate.
    struct TQuadVertex {
        float x, y, z;
        float u, v;
    };

    // A target of the menu's size; a size below 1 takes the device screen's.
    CRTTMenuObject(vantor::video::IVideoDriver* driver, int32_t width, int32_t height);
    virtual ~CRTTMenuObject();
    CRTTMenuObject(const CRTTMenuObject&) = delete;
    CRTTMenuObject& operator=(const CRTTMenuObject&) = delete;

    // Drawing goes into the texture until End; clear empties colour and depth first.
    virtual void Begin(bool clear);
    virtual void End();
    // The quad's four corners from the size and uv rectangles (once).
    virtual void BuildQuad();
    // Draws the texture over the menu's area of the screen (0, 0)-(width, height) through the pass-through
    // material, without writing depth. Nothing without a material or driver.
    virtual void DrawQuad();
    virtual vantor::Ptr<vantor::video::ITexture> GetTexture() const { return m_texture; }
    // (0, 0, width, height).
    virtual std::array<float, 4> GetSizeRect() const { return m_sizeRect; }
    // (0, 0, width / textureSize, height / textureSize).
    virtual std::array<float, 4> GetUVRect() const { return m_uvRect; }
    // The filter the next Begin applies.
    virtual void SetFilter(int32_t filter) { m_filter = filter; }

    // The texture side for a menu of that size within the driver's largest texture (0: no limit known).
    static int32_t TextureSizeFor(int32_t width, int32_t height, int32_t maxTextureSize);
    // The next target is named with counter 0 again and makes a new depth texture (tests start from here).
    static void ResetSharedState();

    const std::string& GetName() const { return m_name; }
    int32_t GetTextureSize() const { return m_textureSize; }
    const vantor::Ptr<vantor::video::IRenderTarget>& GetRenderTarget() const { return m_renderTarget; }
    const vantor::Ptr<vantor::video::CMaterial>& GetMaterial() const { return m_material; }
    const std::array<TQuadVertex, 4>& GetQuad() const { return m_quad; }
    std::array<float, 2> GetQuadCentreUV() const { return m_quadCentreUV; }

private:
    void ApplyFilter();
    // The quad's vertex streams over a buffer of its four corners; false when the driver gives no buffer.
    bool MakeQuadStreams();

    vantor::video::IVideoDriver* m_driver;
    vantor::Ptr<vantor::video::IRenderTarget> m_renderTarget;
    vantor::Ptr<vantor::video::ITexture> m_texture;
    int32_t m_filter = 1;
    vantor::Ptr<vantor::video::CMaterial> m_material;
    bool m_quadBuilt = false;
    std::array<TQuadVertex, 4> m_quad{};
    vantor::Ptr<vantor::video::IBuffer> m_quadBuffer;
    vantor::Ptr<vantor::video::CVertexStreams> m_quadStreams;
    vantor::core::rect<int> m_viewport;
    std::array<float, 2> m_quadCentreUV{};
    std::array<float, 4> m_sizeRect{};
    std::array<float, 4> m_uvRect{};
    int32_t m_textureSize = 0;
    std::string m_name;
};

#pragma once

#include <cstdint>
#include <vector>

// A sprite sheet as the HUD uses it: the sizes of its frames and the scale it is drawn at. The sheet reader
// fills the frames; until it does a sheet has none and every frame measures 0 x 0.
class CSprite {
public:
    CSprite() = default;
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;
    virtual ~CSprite() = default;

    void AddFrame(int32_t width, int32_t height) { m_frames.push_back({width, height}); }
    int32_t GetFrameCount() const { return static_cast<int32_t>(m_frames.size()); }
    // 0 for a frame the sheet does not have.
    int32_t GetFrameWidth(int32_t frame) const;
    int32_t GetFrameHeight(int32_t frame) const;

    // Scaling on with both factors equal: that factor; else 1.
    float GetUniformScale() const;
    // Scaling on with both factors the value.
    void SetScale(float scale);
    bool IsScaling() const { return m_scaling; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

    // The ARGB colour the frames are tinted with (white: as drawn).
    void SetTint(uint32_t color) { m_tint = color; }
    uint32_t GetTint() const { return m_tint; }

    // Draws a frame at the place with the opacity (0 to 255); drawing comes with the sheet's texture.
    virtual void PaintFrame(int32_t /*frame*/, int32_t /*x*/, int32_t /*y*/, int32_t /*alpha*/) {}

private:
    struct SFrame {
        int32_t width = 0;
        int32_t height = 0;
    };
    std::vector<SFrame> m_frames;
    bool m_scaling = false;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    uint32_t m_tint = 0xFFFFFFFF;
};

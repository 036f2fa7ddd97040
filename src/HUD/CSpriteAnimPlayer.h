#pragma once

#include <cstdint>

class CSprite;

// Plays one animation of a sprite sheet at a screen position: advances through its animation frames by the
// game's real frame time, loops or stops on the last frame, and paints the current one. The sheet is not
// owned and must stay cached while the player lives.
class CSpriteAnimPlayer {
public:
    static constexpr uint32_t kFlipX = 0x01;
    static constexpr uint32_t kFlipY = 0x02;
    static constexpr uint32_t kNoFrameOffsets = 0x20;
    static constexpr uint32_t kLoop = 0x10000;
    static constexpr uint32_t kMoveByFrameOffsets = 0x20000;
    static constexpr uint32_t kFreeze = 0x40000;
    static constexpr uint32_t kFreezeOther = 0x80000;

    int32_t x = 0;
    int32_t y = 0;
    int32_t previousX = 0;
    int32_t previousY = 0;
    // The animation-frame offset applied to the position (kMoveByFrameOffsets only).
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    uint32_t flags = 0;

    CSpriteAnimPlayer(int32_t atX, int32_t atY, CSprite* sprite);
    CSpriteAnimPlayer(const CSpriteAnimPlayer&) = delete;
    CSpriteAnimPlayer& operator=(const CSpriteAnimPlayer&) = delete;
    virtual ~CSpriteAnimPlayer() = default;

    // One frame of playback by the game's real frame time: nothing while a freeze flag is set; records the
    // position as the previous one, then advances unless the animation ended and does not loop.
    virtual void Step();
    // Paints the current animation frame at the player's position (nothing without a sprite).
    virtual void Paint(int alpha);

    // Step and Update for a frame time the caller gives (milliseconds).
    void StepBy(int32_t frameMs);
    void UpdateBy(int32_t frameMs);
    // Step without the freeze test and without recording the previous position.
    void Update();
    // Selects the animation and restarts it; the animation already playing goes on.
    void SetAnim(int animation);
    // On the last frame, once its time less one 50 ms step has passed.
    bool IsAnimEnded() const;
    void PaintAt(int32_t atX, int32_t atY, int alpha);

    CSprite* GetSprite() const { return m_sprite; }
    int GetAnim() const { return m_anim; }
    int GetFrame() const { return m_frame; }
    int GetPreviousFrame() const { return m_previousFrame; }
    int GetElapsedMs() const { return m_elapsedMs; }

private:
    bool HasAnimation() const;
    void Advance(int32_t frameMs);
    void ApplyFrameOffset();

    CSprite* m_sprite = nullptr;
    int16_t m_anim = 0;
    int16_t m_frame = 0;
    int16_t m_previousFrame = -1;
    int16_t m_elapsedMs = 0;
};

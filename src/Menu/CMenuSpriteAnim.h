#pragma once

#include "HUD/CSprite.h"
#include "Menu/IMenuChildOrigin.h"

#include <cstdint>
#include <memory>

class IMenuObject;

// The visual of a menu object: one sprite animation played from an animation sprite at 24 ticks a
// second, placed by a layout read from one frame-module of a layout sprite, with the rectangles that the
// object uses for hit-testing and for placing its text.
//
// A layout frame-module that is a nested frame follows an authoring convention: in the nested frame,
// frame-module 0 marks the top-left of the touch area, 1 its bottom-right, 2 the text box, and 3 and 4
// the left and right limits of scrolling text. A plain module is the bounds, the touch area and the text
// box at once. Sprites belong to the sprite cache; the visual only points at them.
class CMenuSpriteAnim {
public:
    // Menu animations advance in ticks of 1000 / 24 ms; an animation frame's duration byte counts ticks.
    static constexpr float kTickMs = 41.666668f;
    // Record kinds of the parents that place their children's visuals.
    static constexpr int32_t kKindSlide = 118;
    static constexpr int32_t kKindList = 31010;

    explicit CMenuSpriteAnim(IMenuObject* owner);
    virtual ~CMenuSpriteAnim() = default;

    // Every field copied, the owner replaced.
    std::unique_ptr<CMenuSpriteAnim> Clone(IMenuObject* newOwner) const;

    void SetAnimSprite(CSprite* sprite) { m_animSprite = sprite; }
    // Takes the animation sprite, then (for a frame and module of 0 or more) the layout from frame-module
    // layoutModule of layoutFrame, and stops the animation; otherwise the layout stays as it was.
    void Setup(CSprite* layoutSprite, CSprite* animSprite, int32_t layoutFrame, int32_t layoutModule);
    // Starts the animation from its first frame; a negative animation, or no animation sprite, keeps the
    // frame and the time played.
    void SetAnimation(int32_t anim, bool loop);
    // Follows a slide or list parent of the owner, advances the clock and the animation.
    void Update(int dtMs);
    // Paints the current animation frame, else the layout module; nothing without either.
    void Draw();

    // The touch rectangle placed at (x, y) and scaled: each side's 16-bit sum times the scale, truncated.
    SSpriteRect GetTouchRect() const;
    const SSpriteRect& GetBounds() const { return m_bounds; }
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    // Moves the layout: the touch rectangle moves with it; the text box is relative to the offset.
    void SetOffset(int32_t newX, int32_t newY);
    // The frame that frame-module fmodule of the layout sprite's frame refers to when it is a nested frame,
    // else -1.
    int32_t GetNestedFrame(int32_t frame, int32_t fmodule) const;

    // Text placement.
    int32_t GetOffsetX() const { return m_offsetX; }
    int32_t GetOffsetY() const { return m_offsetY; }
    int32_t GetClipLeft() const { return m_clipLeft; }
    int32_t GetClipRight() const { return m_clipRight; }
    int32_t GetTextLeft() const { return m_textRect.left; }
    int32_t GetTextTop() const { return m_textRect.top; }
    int32_t GetTextWidth() const { return static_cast<int16_t>(m_textRect.right - m_textRect.left); }
    int32_t GetTextHeight() const { return static_cast<int16_t>(m_textRect.bottom - m_textRect.top); }
    int32_t GetBoundsWidth() const { return static_cast<int16_t>(m_bounds.right - m_bounds.left); }
    int32_t GetBoundsHeight() const { return static_cast<int16_t>(m_bounds.bottom - m_bounds.top); }
    // The current animation frame's offsets in the animation sprite, truncated; 0 without one.
    int32_t GetAnimFrameOffsetX() const;
    int32_t GetAnimFrameOffsetY() const;

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    void SetPosition(int32_t x, int32_t y) {
        m_x = x;
        m_y = y;
    }
    uint8_t GetSlideAlpha() const { return m_slideAlpha; }
    IMenuObject* GetOwner() const { return m_owner; }
    CSprite* GetAnimSprite() const { return m_animSprite; }
    CSprite* GetLayoutSprite() const { return m_layoutSprite; }
    const SSpriteRect& GetTextRect() const { return m_textRect; }
    int32_t GetAnimation() const { return m_anim; }
    int32_t GetFrame() const { return m_frame; }
    int32_t GetElapsed() const { return m_elapsed; }
    int32_t GetLength() const { return m_length; }
    double GetTickFraction() const { return m_tickFraction; }
    bool IsLooping() const { return m_loop; }
    bool IsFinished() const { return m_finished; }
    int32_t GetLayoutFrame() const { return m_layoutFrame; }
    int32_t GetLayoutModule() const { return m_layoutModule; }
    float GetScale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }
    // Bytes red, green, blue, alpha, as the sprite's colour word.
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    int64_t GetClock() const { return m_clock; }

private:
    // Where the owner's slide or list parent places the visual.
    void FollowParent();
    // The animation frame whose running sum of durations first passes the time played; -1 before it.
    int32_t FrameAtElapsed() const;

    int32_t m_x = 0;
    int32_t m_y = 0;
    uint8_t m_slideAlpha = 255;
    IMenuObject* m_owner;
    CSprite* m_animSprite = nullptr;
    CSprite* m_layoutSprite = nullptr;
    SSpriteRect m_bounds;
    // In the layout's coordinates.
    SSpriteRect m_touchRect;
    // Relative to (offsetX, offsetY).
    SSpriteRect m_textRect;
    int32_t m_clipLeft = 0;
    int32_t m_clipRight = -1;
    int16_t m_offsetX = 0;
    int16_t m_offsetY = 0;
    int32_t m_anim = 0;
    int32_t m_frame = 0;
    int32_t m_elapsed = 0;
    int32_t m_length = 0;
    double m_tickFraction = 0.0;
    bool m_loop = false;
    bool m_finished = false;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    float m_scale = 1.0f;
    uint32_t m_colour = 0xFFFFFFFF;
    int64_t m_clock = 0;
};

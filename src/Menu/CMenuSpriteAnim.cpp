/*
 * Plays a menu object's sprite animation and keeps the rectangles used for its touches and text.
 * Setup reads the geometry from a layout sprite and resets the animation, so SetAnimation has to
 * follow it. Update then takes the position from a slide or list parent, converts milliseconds to
 * ticks and picks the frame that Draw paints; without a valid frame, Draw falls back to the layout
 * module. Rectangles are held in layout coordinates, and position and scale are applied only when
 * GetTouchRect is asked.
 */
#include "Menu/CMenuSpriteAnim.h"

#include "Menu/CMenuContainer.h"
#include "Menu/IMenuObject.h"

#include <cmath>

CMenuSpriteAnim::CMenuSpriteAnim(IMenuObject* owner) : m_owner(owner) {}

std::unique_ptr<CMenuSpriteAnim> CMenuSpriteAnim::Clone(IMenuObject* newOwner) const {
    // The copy points at the same sprites as the original; only the owner differs.
    auto copy = std::make_unique<CMenuSpriteAnim>(*this);
    copy->m_owner = newOwner;
    return copy;
}

void CMenuSpriteAnim::Setup(CSprite* layoutSprite, CSprite* animSprite, int32_t layoutFrame, int32_t layoutModule) {
    m_animSprite = animSprite;
    if (layoutFrame < 0 || layoutModule < 0) {
        return;
    }
    m_layoutSprite = layoutSprite;
    if (layoutSprite != nullptr) {
        // A module index past the end of the frame skips the flag lookup and is handled like a
        // plain module.
        const bool hasModule = layoutModule < layoutSprite->GetFrameFModuleCount(layoutFrame);
        const int fmodule = hasModule ? layoutSprite->GetFrameFirstFModule(layoutFrame) + layoutModule : -1;
        if (hasModule && (layoutSprite->GetFModuleFlags(fmodule) & CSprite::kNestedFrame) != 0) {
            const int nested = layoutSprite->GetFModuleIndex(fmodule);
            const int count = layoutSprite->GetFrameFModuleCount(nested);
            m_offsetX = static_cast<int16_t>(static_cast<int>(layoutSprite->GetFModuleX(fmodule)));
            m_offsetY = static_cast<int16_t>(static_cast<int>(layoutSprite->GetFModuleY(fmodule)));
            // The bounds start at the module's position and take the nested frame's size: a module
            // at (50, 20) holding a frame of 80 by 30 gives 50, 20, 130, 50.
            m_bounds = {m_offsetX, m_offsetY, static_cast<int16_t>(m_offsetX + layoutSprite->GetFrameWidth(nested)),
                        static_cast<int16_t>(m_offsetY + layoutSprite->GetFrameHeight(nested))};
            // The nested frame's modules, as far as it has them: touch top-left, touch bottom-right, text
            // box, left and right scrolling limits.
            SSpriteRect rects[5] = {};
            // Entries for modules that the nested frame lacks stay zero. Without a second module,
            // the touch area's right and bottom therefore fall on the bounds' top-left corner.
            for (int index = 0; index < count && index < 5; ++index) {
                layoutSprite->GetFModuleRect(rects[index], nested, index, 0, 0, 0);
            }
            m_textRect = rects[2];
            // With fewer modules, the scrolling limits keep the values they had before.
            if (count >= 4) {
                m_clipLeft = rects[3].left;
            }
            if (count >= 5) {
                m_clipRight = rects[4].right;
            }
            // The marks are relative to the nested frame, so the bounds' corner is added. With
            // bounds at 50, a first mark starting at 5 and a second ending at 60 give a touch area
            // from 55 to 110.
            m_touchRect = {static_cast<int16_t>(m_bounds.left + rects[0].left),
                           static_cast<int16_t>(m_bounds.top + rects[0].top),
                           static_cast<int16_t>(m_bounds.left + rects[1].right),
                           static_cast<int16_t>(m_bounds.top + rects[1].bottom)};
        } else {
            layoutSprite->GetFModuleRect(m_bounds, layoutFrame, layoutModule, 0, 0, 0);
            m_touchRect = m_bounds;
            m_textRect = m_bounds;
            m_offsetX = m_bounds.left;
            m_offsetY = m_bounds.top;
        }
    }
    // The length of 0 marks the animation as not started. If m_loop is false, the next Update sets
    // the time played to -1, which gives frame -1, and Draw then paints the layout module until
    // SetAnimation is called.
    m_anim = 0;
    m_frame = 0;
    m_tickFraction = 0.0;
    m_elapsed = 0;
    m_length = 0;
    m_layoutFrame = layoutFrame;
    m_layoutModule = layoutModule;
}

// Choosing the animation that is already playing starts it over. A negative one makes Draw use the
// layout module, whatever frame was kept.
void CMenuSpriteAnim::SetAnimation(int32_t anim, bool loop) {
    m_anim = anim;
    m_loop = loop;
    if (anim < 0 || m_animSprite == nullptr) {
        return;
    }
    m_frame = 0;
    m_tickFraction = 0.0;
    m_elapsed = 0;
    m_length = m_animSprite->GetAnimDuration(anim);
    m_finished = false;
}

void CMenuSpriteAnim::FollowParent() {
    const CMenuContainer* parent = m_owner != nullptr ? m_owner->GetParent() : nullptr;
    if (parent == nullptr || (parent->GetKind() != kKindSlide && parent->GetKind() != kKindList)) {
        return;
    }
    // The kind alone does not prove that the parent has this interface, so the cast is checked
    // too.
    const auto* origin = dynamic_cast<const IMenuChildOrigin*>(parent);
    if (origin == nullptr) {
        return;
    }
    m_x = static_cast<int32_t>(origin->GetChildOriginX());
    m_y = static_cast<int32_t>(origin->GetChildOriginY());
    // Only a slide passes on its alpha; under a list, the visual keeps the alpha it already had.
    if (parent->GetKind() == kKindSlide) {
        m_slideAlpha = origin->GetChildAlpha();
    }
}

void CMenuSpriteAnim::Update(int dtMs) {
    // The position and the clock come before the early returns, so a visual with no animation
    // still moves with its parent.
    FollowParent();
    m_clock += dtMs;
    if (m_anim < 0 || m_animSprite == nullptr) {
        return;
    }
    // A looping animation without length would never bring the time played below its length.
    if (m_loop && m_length <= 0) {
        return;
    }
    // The tick count in single precision, carried over in double precision.
    double t = m_tickFraction + static_cast<double>(static_cast<float>(dtMs) / kTickMs);
    m_tickFraction = t;
    m_elapsed += static_cast<int32_t>(t);
    // With a length of 10, a time of 11 wraps to 1 when looping. Otherwise it is held at 9, the
    // last tick, so that the last frame stays on screen. The check above keeps the remainder from
    // dividing by zero.
    if (m_elapsed >= m_length) {
        if (m_loop) {
            m_elapsed %= m_length;
        } else {
            m_elapsed = m_length - 1;
            m_tickFraction = 0.0;
            t = 0.0;
            m_finished = true;
        }
    }
    if (t >= 1.0) {
        m_tickFraction = t - std::trunc(t);
    }
    m_frame = FrameAtElapsed();
}

// With durations of 2, 3 and 1 ticks, times 0 and 1 give frame 0, times 2 to 4 frame 1, and time 5
// frame 2. A frame with a duration of 0 is never chosen, as it does not raise the sum. The caller
// must have checked that there is an animation sprite.
int32_t CMenuSpriteAnim::FrameAtElapsed() const {
    if (m_elapsed < 0) {
        return -1;
    }
    int32_t sum = 0;
    const int count = m_animSprite->GetAnimFrameCount(m_anim);
    for (int aframe = 0; aframe < count; ++aframe) {
        sum += m_animSprite->GetAFrameTime(m_anim, aframe);
        if (sum > m_elapsed) {
            return aframe;
        }
    }
    // Only when the animation sprite was swapped for one with a shorter animation.
    return -1;
}

void CMenuSpriteAnim::Draw() {
    // The colour word's top byte is the visual's own alpha, and the slide's alpha scales it: 200
    // under a slide at 51 becomes 40.
    int alpha = static_cast<int>(m_colour >> 24);
    if (m_slideAlpha != 255) {
        alpha = static_cast<int>((m_slideAlpha / 255.0) * alpha);
    }
    if (m_anim >= 0 && m_frame >= 0 && m_animSprite != nullptr) {
        // Other visuals may point at the same sprite, so its colour is restored after painting.
        const uint32_t spriteColour = m_animSprite->color;
        m_animSprite->color = m_colour;
        m_animSprite->PaintAFrame(m_anim, m_frame, static_cast<float>(m_x + m_offsetX),
                                  static_cast<float>(m_y + m_offsetY), 0, 0.0f, 0.0f, alpha);
        m_animSprite->color = spriteColour;
    } else if (m_layoutSprite != nullptr) {
        m_layoutSprite->PaintFModule(m_layoutFrame, m_layoutModule, static_cast<float>(m_x), static_cast<float>(m_y), 0,
                                     alpha, m_layoutSprite->GetPalette());
    }
}

// A side at 40 with position 10 and scale 0.5 gives 25. The cast truncates towards zero, so a sum
// of -5 gives -2.
SSpriteRect CMenuSpriteAnim::GetTouchRect() const {
    // Each side is summed in 16 bits, as the rectangle stores it.
    const auto scaled = [this](int16_t side, int32_t position) {
        const auto sum = static_cast<int16_t>(side + position);
        return static_cast<int16_t>(static_cast<int>(m_scale * static_cast<float>(sum)));
    };
    return {scaled(m_touchRect.left, m_x), scaled(m_touchRect.top, m_y), scaled(m_touchRect.right, m_x),
            scaled(m_touchRect.bottom, m_y)};
}

// Changes the bounds alone; the touch and text rectangles stay as they are.
void CMenuSpriteAnim::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_bounds = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + width),
                static_cast<int16_t>(y + height)};
}

// The touch rectangle moves by the difference from the old offset, which must therefore be read
// before it is overwritten. Going from 50 to 70 shifts a touch area of 55 to 110 to 75 to 130. The
// bounds do not move.
void CMenuSpriteAnim::SetOffset(int32_t newX, int32_t newY) {
    const int32_t dx = newX - m_offsetX;
    const int32_t dy = newY - m_offsetY;
    m_touchRect = {static_cast<int16_t>(m_touchRect.left + dx), static_cast<int16_t>(m_touchRect.top + dy),
                   static_cast<int16_t>(m_touchRect.right + dx), static_cast<int16_t>(m_touchRect.bottom + dy)};
    m_offsetX = static_cast<int16_t>(newX);
    m_offsetY = static_cast<int16_t>(newY);
}

int32_t CMenuSpriteAnim::GetNestedFrame(int32_t frame, int32_t fmodule) const {
    if (m_layoutSprite == nullptr || fmodule < 0 || fmodule >= m_layoutSprite->GetFrameFModuleCount(frame)) {
        return -1;
    }
    // The sprite numbers its frame-modules across all frames, so the frame's first index is added:
    // with a first index of 12, module 2 is number 14.
    const int index = m_layoutSprite->GetFrameFirstFModule(frame) + fmodule;
    return (m_layoutSprite->GetFModuleFlags(index) & CSprite::kNestedFrame) != 0
               ? m_layoutSprite->GetFModuleIndex(index)
               : -1;
}

int32_t CMenuSpriteAnim::GetAnimFrameOffsetX() const {
    return m_animSprite != nullptr ? static_cast<int32_t>(m_animSprite->GetAFrameX(m_anim, m_frame)) : 0;
}

int32_t CMenuSpriteAnim::GetAnimFrameOffsetY() const {
    return m_animSprite != nullptr ? static_cast<int32_t>(m_animSprite->GetAFrameY(m_anim, m_frame)) : 0;
}

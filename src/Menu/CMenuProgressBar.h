#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <string>

// The record of a progress bar, in stream order.
struct CTemplateMenuProgressBar {
    int32_t layoutSpriteId = 0;
    int32_t animSpriteId = 0;
    int32_t layoutFrame = 0;
    // Its offset is the bar's left end.
    int32_t layoutModule = 0;
    int32_t fillFrame = 0;
    // -1: none.
    int32_t capFrame = -1;
    int32_t endFrame = -1;
    bool visible = true;
    bool enabled = true;
    bool animated = false;
    // Fraction per millisecond of the animated movement.
    float speed = 0.001f;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuProgressBar;
        return RecordFields<&T::layoutSpriteId, &T::animSpriteId, &T::layoutFrame, &T::layoutModule, &T::fillFrame,
                            &T::capFrame, &T::endFrame, &T::visible, &T::enabled, &T::animated, &T::speed, &T::id,
                            &T::parentId>();
    }
};

// A fraction from 0 to 1 shown as a fill frame revealed from the left, with a cap frame before it and an
// end frame where it ends. It jumps to a value or moves toward it at its speed, and can show "extra"
// progress beyond a base value, which grows at a fixed 1.0 a second with frames of its own.
class CMenuProgressBar : public IMenuObject {
public:
    static constexpr int32_t kKind = 159007;
    // The fixed look of extra progress in the animation sprite: cap, fill, end and the divider.
    static constexpr int32_t kExtraCapFrame = 358;
    static constexpr int32_t kExtraFillFrame = 359;
    static constexpr int32_t kExtraEndFrame = 360;
    static constexpr int32_t kDividerFrame = 534;
    // Extra progress grows 1.0 a second.
    static constexpr float kExtraSpeed = 0.001f;

    explicit CMenuProgressBar(int32_t kind = kKind);
    CMenuProgressBar(const CMenuProgressBar& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnCommand(const std::string& command, int value) override;

    virtual void ApplyTemplate(const CTemplateMenuProgressBar& record);
    // Negative: the screen's width (height).
    virtual void SetVisibleWidth(int32_t width);
    virtual void SetVisibleHeight(int32_t height);
    // Clamped to 0..1; an animated bar moves there, another jumps.
    virtual void SetProgress(float fraction);
    // Extra progress to the base value plus the step (clamped).
    virtual void AddExtraProgress(float step);
    virtual void SetSpeed(float speed) { m_speed = speed; }
    virtual float GetProgress() const { return m_current; }

    int32_t GetVisibleWidth() const { return m_visibleWidth; }
    float GetTarget() const { return m_target; }
    float GetExtraTarget() const { return m_extraTarget; }

private:
    // Paints the frame of the animation sprite at the place with full alpha.
    void Paint(int32_t frame, int32_t x, int32_t y) const;
    int32_t FrameWidth(int32_t frame) const;
    // Moves current toward the goal by at most the step and reveals the fill up to it.
    void MoveToward(float goal, float step);
    void DrawPlain(int32_t bx, int32_t by) const;
    void DrawExtra(int32_t bx, int32_t by) const;

    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_fillFrame = 0;
    int32_t m_capFrame = -1;
    int32_t m_endFrame = -1;
    bool m_initVisible = true;
    bool m_initEnabled = true;
    int32_t m_visibleWidth = 0;
    int32_t m_visibleHeight = 0;
    bool m_animated = false;
    int32_t m_resolved = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    float m_current = 0.0f;
    int32_t m_capWidth = 0;
    int32_t m_fillWidth = 0;
    float m_target = 0.0f;
    float m_speed = 0.0f;
    float m_extraTarget = 0.0f;
    bool m_arrived = false;
    bool m_extraMode = false;
};

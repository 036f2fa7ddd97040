#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <string>

// The record of a slide bar, in stream order.
struct CTemplateMenuSlideBar {
    int32_t layoutSpriteId = 0;
    int32_t animSpriteId = 0;
    int32_t layoutFrame = 0;
    // Kept, not used.
    int32_t layoutModule = 0;
    // Its top-left is the button's place at 0; it also places the visual.
    int32_t startModule = 0;
    // Its top-left is the button's place at 1.
    int32_t endModule = 0;
    int32_t buttonFrame = 0;
    bool visible = true;
    bool enabled = true;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuSlideBar;
        return RecordFields<&T::layoutSpriteId, &T::animSpriteId, &T::layoutFrame, &T::layoutModule, &T::startModule,
                            &T::endModule, &T::buttonFrame, &T::visible, &T::enabled, &T::id, &T::parentId>();
    }
};

// A position indicator: one button frame placed between two points of the layout by a fraction from 0 to
// 1 that its owner sets (a slide show reports its scroll position to it).
class CMenuSlideBar : public IMenuObject {
public:
    static constexpr int32_t kKind = 159008;

    explicit CMenuSlideBar(int32_t kind = kKind);
    CMenuSlideBar(const CMenuSlideBar& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnCommand(const std::string& command, int value) override;

    virtual void ApplyTemplate(const CTemplateMenuSlideBar& record);
    // Clamped to 0..1.
    virtual void SetButtonPosition(float position);
    virtual void UpdateButtonPosition();

    int32_t GetButtonX() const { return m_buttonX; }
    int32_t GetButtonY() const { return m_buttonY; }

private:
    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_startModule = 0;
    int32_t m_endModule = 0;
    int32_t m_buttonFrame = 0;
    bool m_initVisible = true;
    bool m_initEnabled = true;
    int32_t m_resolved = 0;
    int32_t m_buttonX = 0;
    int32_t m_buttonY = 0;
    float m_position = 0.0f;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    float m_endX = 0.0f;
    float m_endY = 0.0f;
};

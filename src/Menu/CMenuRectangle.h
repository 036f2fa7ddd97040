#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentMenuColor.h"
#include "Objects/Records/CComponentMenuSprites.h"

#include "vantor/core/stringc.h"

#include <array>
#include <cstdint>

// The record of a menu rectangle, in stream order (the colour part's gradient is not used).
struct CTemplateMenuRectangle {
    CComponentMenuSprites sprites;
    CComponentMenuColor colour;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    // Its rectangle's right and bottom end the rectangle; -1 takes the layout's bounds.
    int32_t sizeModule = -1;
    bool visible = true;
    bool enabled = true;
    vantor::core::stringc script;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuRectangle;
        return RecordFields<&T::sprites, &T::colour, &T::layoutFrame, &T::layoutModule, &T::sizeModule,
                            &T::visible, &T::enabled, &T::script, &T::id, &T::parentId>();
    }
};

// A rectangle filled with one colour, laid out from a sprite frame-module, that runs its "Obj%d_OnClick"
// hook when a touch pressed inside it is released inside it (once its visual's animation allows).
class CMenuRectangle : public IMenuObject {
public:
    static constexpr int32_t kKind = 31015;
    // 0 none, 1 idle, 2 pressed inside, 3 released inside.
    static constexpr int32_t kIdle = 1;
    static constexpr int32_t kActive = 2;
    static constexpr int32_t kReleased = 3;

    explicit CMenuRectangle(int32_t kind = kKind);
    CMenuRectangle(const CMenuRectangle& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchCancelled() override;

    virtual void ApplyTemplate(const CTemplateMenuRectangle& record);
    virtual void SetPosition(int32_t x, int32_t y);
    virtual void SetSize(int32_t width, int32_t height);
    virtual void SetFillColour(const std::array<uint8_t, 4>& colour) { m_fillColour = colour; }
    virtual int32_t GetWidth() const { return m_width; }
    virtual int32_t GetHeight() const { return m_height; }

    int32_t GetState() const { return m_state; }
    // Left, top, right, bottom; every side inside.
    const std::array<int32_t, 4>& GetRect() const { return m_rect; }

private:
    bool TakesTouches() const;
    bool IsInside(float x, float y) const;
    void SetState(int32_t state);

    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_sizeModule = -1;
    bool m_initVisible = true;
    bool m_initEnabled = true;
    bool m_slideIn = false;
    int32_t m_state = 0;
    int32_t m_nextState = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    bool m_pressedInside = false;
    std::array<uint8_t, 4> m_fillColour{};
    std::array<int32_t, 4> m_rect{};
};

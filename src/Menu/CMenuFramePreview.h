#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <string>

// The record of a frame preview, in stream order.
struct CTemplateMenuFramePreview {
    int32_t layoutSpriteId = 0;
    // The sprite whose frame is shown.
    int32_t animSpriteId = 0;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    int32_t displayFrame = 0;
    bool visible = true;
    bool enabled = true;
    // 0 normal, 1 additive.
    int32_t blendMode = 0;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuFramePreview;
        return RecordFields<&T::layoutSpriteId, &T::animSpriteId, &T::layoutFrame, &T::layoutModule,
                            &T::displayFrame, &T::visible, &T::enabled, &T::blendMode, &T::id, &T::parentId>();
    }
};

// One frame of a sprite, chosen at run time ("SetDisplayFrame "), tinted with a colour ("SetColor ") and
// painted with its record's blend mode. It takes no touches.
class CMenuFramePreview : public IMenuObject {
public:
    static constexpr int32_t kKind = 139001;

    explicit CMenuFramePreview(int32_t kind = kKind);
    CMenuFramePreview(const CMenuFramePreview& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnCommand(const std::string& command, int value) override;

    virtual void ApplyTemplate(const CTemplateMenuFramePreview& record);
    void SetDisplayFrame(int32_t frame) { m_displayFrame = frame; }

    int32_t GetDisplayFrame() const { return m_displayFrame; }

    // The colour word of a "SetColor " number: its bytes from the most significant down are blue, green,
    // red and alpha, so the word (red in the lowest byte) is the number rotated right by 8 bits.
    static uint32_t ColourOfCommandNumber(int32_t number);

private:
    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_displayFrame = 0;
    bool m_initVisible = true;
    bool m_initEnabled = true;
    int32_t m_blendMode = 0;
    int32_t m_resolved = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

class CMenuSpriteAnim;

// The record of a widget drawn by a sprite animation on a layout frame (the frame animation and the
// texture preview), in stream order.
struct CTemplateMenuSpriteAnimWidget {
    int32_t layoutSpriteId = 0;
    // The sprite whose animation is drawn.
    int32_t animSpriteId = 0;
    int32_t layoutFrame = 0;
    // Its bounds place the widget.
    int32_t layoutModule = 0;
    bool visible = true;
    bool enabled = true;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuSpriteAnimWidget;
        return RecordFields<&T::layoutSpriteId, &T::animSpriteId, &T::layoutFrame, &T::layoutModule, &T::visible,
                            &T::enabled, &T::id, &T::parentId>();
    }
};

// What such a widget keeps of its record until PostLoad sets its visual up.
struct SMenuSpriteAnimPlacement {
    int32_t layoutSpriteId = 0;
    int32_t animSpriteId = 0;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    bool visible = true;
    bool enabled = true;

    void Take(const CTemplateMenuSpriteAnimWidget& record) {
        layoutSpriteId = record.layoutSpriteId;
        animSpriteId = record.animSpriteId;
        layoutFrame = record.layoutFrame;
        layoutModule = record.layoutModule;
        visible = record.visible;
        enabled = record.enabled;
    }

    // The visual on the layout frame, drawing the animation sprite (both the menus' sheets).
    void SetUp(CMenuSpriteAnim& visual) const;
};

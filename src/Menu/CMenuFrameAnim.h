#pragma once

#include "Menu/IMenuObject.h"
#include "Menu/MenuSpriteAnimRecord.h"

#include <array>
#include <cstdint>

using CTemplateMenuFrameAnim = CTemplateMenuSpriteAnimWidget;

// A decoration of the menus: six fixed frames drawn over each other about one centre, each spinning at
// its own speed and direction and picking new ones, from the game's seeded generator, every one to three
// seconds of game time. The layers move only while the widget is drawn. It takes no input.
class CMenuFrameAnim : public IMenuObject {
public:
    static constexpr int32_t kKind = 245002;
    static constexpr int32_t kFirstFrame = 704;
    static constexpr int kLayerCount = 6;

    struct Layer {
        // Degrees per drawn frame.
        float speed = 0.0f;
        float angle = 0.0f;
        // Milliseconds left of the current speed.
        float timer = 0.0f;
    };

    explicit CMenuFrameAnim(int32_t kind = kKind);
    CMenuFrameAnim(const CMenuFrameAnim& other) = default;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;

    virtual void ApplyTemplate(const CTemplateMenuFrameAnim& record);

    const Layer& GetLayer(int index) const { return m_layers[static_cast<size_t>(index)]; }
    int32_t GetCentreX() const { return m_centreX; }
    int32_t GetCentreY() const { return m_centreY; }

private:
    SMenuSpriteAnimPlacement m_placement;
    // No record field sets it: the layers paint normally.
    int32_t m_blendMode = 0;
    int32_t m_resolved = 0;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    std::array<Layer, kLayerCount> m_layers{};
};

#pragma once

#include "HUD/CButton.h"

#include <cstdint>
#include <functional>
#include <vector>

class CFont;
class CSprite;

// A cyclic list of items on a drum seen from the front: the selected item faces the viewer in the middle, its
// two neighbours on each side turn away, shrink and fade. A horizontal swipe turns the drum one item for every
// two fifths of its width; released, it springs back inside a tenth of its width and runs on to the neighbour
// beyond it. Each item is a sprite frame with an optional text (a string with one number) and an optional badge.
class CCircularSweep : public CButton {
public:
    struct SItem {
        CSprite* sprite = nullptr;
        // Null: no text and no badge.
        CFont* font = nullptr;
        int32_t frame = 0;
        int32_t alternativeFrame = 0;
        int32_t formatStringId = -1;
        int32_t key = 0;
        // Put into the text; -1 shows the text as it stands.
        int32_t value = -1;
        // A frame of the control's own sprite beside the text; -1 none.
        int32_t badgeFrame = -1;
    };
    static constexpr float kDefaultSettleSpeed = 0.6f;

    // The touch rectangle is the background frame's at (x, y); a release anywhere counts as one on the control.
    CCircularSweep(int32_t x, int32_t y, CSprite* sprite, int32_t frame, int32_t pressedFrame, int32_t kind);

    virtual void AddItem(CSprite* sprite, int32_t frame, int32_t alternativeFrame, int32_t key, int32_t formatStringId,
                         CFont* font, int32_t value, int32_t badgeFrame);
    void RemoveAllItems() { m_items.clear(); }
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    // The first item of the key; the first item when none has it.
    void SelectKey(int32_t key);
    // -1 with no selection; a selection left stale by a removal is cleared.
    int32_t GetSelectedKey();
    // From rest only: starts the drum one item towards the next (or the previous) item.
    void Swing(bool toNext);

    void OnTouchBegan(Point point, const void* touch) override;
    void Reset() override;
    void Update() override;
    void Paint(int32_t alpha) override;
    void UpdateTouchRect() override;

    // The drum's width inside the margins, the travel of one item and the zone that springs back.
    int32_t GetDrumWidth() const;
    int32_t GetStep() const { return 2 * GetDrumWidth() / 5; }
    int32_t GetZone() const { return GetDrumWidth() / 10; }
    int32_t GetOffset() const { return m_offset; }
    int32_t GetCurrent() const { return m_current; }
    // The opacity factor and scale of an item at the drum position.
    float ItemAlphaFactor(float position) const;
    float ItemScale(float position) const;
    // The drum's radius in pixels.
    float GetRadius() const;

    // Set by the owner.
    int32_t singleFrame = -1;
    int32_t singlePressedFrame = -1;
    int32_t marginLeft = 0;
    int32_t marginRight = 0;
    float settleSpeed = kDefaultSettleSpeed;
    bool mirrored = false;
    bool sweepEnabled = true;
    int32_t textOffsetX = 0;
    int32_t textOffsetY = 0;
    int32_t textAnchor = 0;
    int32_t itemOffsetX = 0;
    int32_t itemOffsetY = 0;
    std::function<void(CCircularSweep&, int32_t key)> onItemChanged;
    std::function<void(CCircularSweep&)> onTap;

private:
    void MoveToPrevious();
    void MoveToNext();
    void Settle();
    int32_t Wrap(int32_t index) const;
    void PaintItem(int32_t index, float position, int32_t alpha);

    CSprite* m_sprite = nullptr;
    std::vector<SItem> m_items;
    int32_t m_frame = 0;
    int32_t m_pressedFrame = 0;
    int32_t m_offset = 0;
    int32_t m_current = -1;
    bool m_changed = false;
};

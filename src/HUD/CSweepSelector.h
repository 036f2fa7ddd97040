#pragma once

#include "HUD/CSweepControl.h"

#include <functional>
#include <vector>

class CFont;
class CSprite;

// One item of a sweep selector: its picture, its optional text and what it stands for.
struct SweepData {
    CSprite* sprite = nullptr; // not owned
    CFont* font = nullptr;     // not owned; null: the item has no text
    int32_t frame = 0;
    int32_t alternateFrame = 0;
    uint8_t alternateLook = 0;
    int32_t textId = -1;
    int32_t id = 0;
    // -1: none; otherwise the item text carries this number.
    int32_t number = -1;
};

// A control showing one item of a list drawn from sprites. Sweeping a finger sideways over it brings in the
// previous or next item (wrapping); a press that ends without a completed sweep is a tap on the item. Past a
// quarter of its width a released sweep carries on to the next item, below it the item slides back. The
// owner learns of changes and taps through its callbacks.
class CSweepSelector : public CSweepControl {
public:
    using ChangeCallback = std::function<void(CSweepSelector&, int32_t id)>;
    using TapCallback = std::function<void(CSweepSelector&)>;

    static constexpr float kReturnSpeed = 0.6f; // pixels per millisecond

    // The touch rectangle is the background frame at (x, y).
    CSweepSelector(int32_t x, int32_t y, CSprite* background, int32_t backgroundFrame, int32_t pressedFrame,
                   int32_t soundKind);

    // An id of -1 gives the item its index in the list.
    virtual void AddItem(CSprite* sprite, int32_t frame, int32_t alternateFrame, int32_t id, int32_t textId,
                         CFont* font, int32_t number);
    // Empties the list; the selection index stays, so owners select again after refilling.
    void Clear() { m_items.clear(); }
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    const SweepData& GetItem(int32_t index) const { return m_items.at(static_cast<size_t>(index)); }
    // Ignored for an index outside the list.
    void SetItemAlternate(int32_t index, bool alternate);
    // The first item with the id, or the first item when none has it.
    void SelectById(int32_t id);
    // The selected item's id; -1 (and no selection from then on) when the selection lies outside the list.
    int32_t GetSelectedId();
    int32_t GetSelectedIndex() const { return m_index; }
    // The touch rectangle becomes the background frame's with the flip.
    void SetFlip(bool flip);
    bool IsFlipped() const { return m_flip != 0; }
    void SetSweepEnabled(bool enabled) { m_sweepEnabled = enabled ? 1 : 0; }
    bool IsSweepEnabled() const { return m_sweepEnabled != 0; }

    void OnTouchBegan(Point point, const void* touch) override;
    void Update() override;
    void Paint(int32_t alpha) override;
    void UpdateTouchRect() override;

    // Set by owners after construction.
    int32_t singleItemFrame = -1;        // background with one item or none; -1: the background frame
    int32_t singleItemPressedFrame = -1; // pressed, with one item or none; -1: the pressed background frame
    int32_t leftMargin = 0;              // cut off both ends of the item area
    int32_t rightMargin = 0;
    float returnSpeed = kReturnSpeed;
    int32_t itemTextOffsetX = 0;
    int32_t itemTextOffsetY = 0;
    int32_t itemTextAnchor = 0;
    int32_t itemFrameOffsetX = 0;
    int32_t itemFrameOffsetY = 0;
    ChangeCallback onChange;
    TapCallback onTap;

private:
    int32_t ItemCount() const override { return GetItemCount(); }
    // The item area's width: the touch rectangle less the margins.
    int32_t ItemAreaWidth() const;
    // Moves the selection by one (wrapping), marks the press as swept and tells the owner.
    void Step(int32_t direction) override;
    void PaintItem(const SweepData& item, int32_t offset, int32_t alpha);
    uint32_t Flip() const;

    CSprite* m_background = nullptr;
    std::vector<SweepData> m_items;
    int32_t m_backgroundFrame = 0;
    int32_t m_pressedFrame = 0;
    uint8_t m_flip = 0;
    uint8_t m_sweepEnabled = 1;
};

#pragma once

#include "HUD/CSweepControl.h"

#include <functional>
#include <vector>

class CGameObject;
class CHud;
class CHudButtonIconSceneNode;
class CSprite;

// A sweep selector whose picture is a weapons or grenade button of the 3-D HUD: it slides the button's icons
// as a two-icon carousel, lights the HUD object through its "Ambient" parameter while held, and besides sweeps
// and taps offers a long press, after which the press goes on to the exclusive controls under the finger. The
// owner calls Process each frame in place of Update. It draws nothing itself: the HUD draws the icons.
class CHudSweepSelector : public CSweepControl {
public:
    using ChangeCallback = std::function<void(CHudSweepSelector&, int32_t key)>;
    using Callback = std::function<void(CHudSweepSelector&)>;

    static constexpr int32_t kLongPressMs = 500;
    static constexpr int32_t kHighlightMs = 250;
    static constexpr int32_t kHighlightHoldMs = 1000;

    explicit CHudSweepSelector(int32_t soundKind);
    ~CHudSweepSelector() override;

    // Takes the icon node's screen rectangle as the touch rectangle; the switch threshold is a quarter of it.
    void Bind(CHud* hud, CHudButtonIconSceneNode* iconNode, int32_t x, int32_t y, int32_t hudButtonIndex);
    // The HUD object whose scene node shows the icons (may be null).
    void SetIconObject(CGameObject* object) { m_iconObject = object; }
    // A key of -1 becomes the new item's index.
    void AddItem(CSprite* sprite, int32_t frame, int32_t key);
    // Empties the list; the selection index stays.
    void Clear();
    int32_t GetItemCount() const { return static_cast<int32_t>(m_keys.size()); }
    // The item's picture and frame; null and -1 outside the list.
    CSprite* GetItemSprite(int32_t index) const;
    int32_t GetItemFrame(int32_t index) const;
    // The first item with the key, or no selection when none has it.
    void SelectByKey(int32_t key);
    // The selected item's key; -1 (and no selection from then on) when the selection lies outside the list.
    int32_t GetSelectedKey();
    // The highlight's level, 0 to 250.
    int32_t GetHighlightLevel() const { return m_highlightLevel; }
    // The per-frame operation: runs the button update, the highlight, the sweep or long press and the carousel.
    void Process(bool sweepingAllowed);

    void OnTouchBegan(Point point, const void* touch) override;
    void Reset() override;
    // Not part of any layout: nothing is written or read.
    bool SaveLayout(vantor::io::IWriteFile& /*file*/) const override { return true; }
    bool LoadLayout(vantor::io::IReadFile& /*file*/) override { return true; }
    void Paint(int32_t /*alpha*/) override {}
    // Also shows or hides the icon object's scene node.
    void SetEnabled(bool enabled) override;

    float expansion = 1.0f; // 0 to 1; owners may set it
    ChangeCallback onChange;
    Callback onTap;
    Callback onLongPress;

private:
    int32_t ItemCount() const override { return GetItemCount(); }
    void Step(int32_t direction) override;
    void UpdateHighlight(int32_t frameMs);
    void SetHighlightLevel(int32_t level);
    void Sweep(bool sweepingAllowed, int32_t frameMs);
    void UpdateCarousel();
    // The icon of the item at the index (wrapping) into the slot; its half width.
    int32_t SetIcon(int32_t slot, int32_t index, float x, float weight);

    CHud* m_hud = nullptr;
    int32_t m_hudButton = -1;
    CHudButtonIconSceneNode* m_iconNode = nullptr;
    std::vector<int32_t> m_frames;
    std::vector<int32_t> m_keys;
    std::vector<CSprite*> m_sprites;
    CGameObject* m_iconObject = nullptr;
    float m_returnSpeed = 0.0f;
    int32_t m_highlightHold = 0;
    int32_t m_highlightLevel = 0;
    int32_t m_pressTime = 0;
    uint8_t m_longPressFired = 0;
};

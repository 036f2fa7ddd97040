#pragma once

#include "HUD/CButton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CSprite;
class CTab;

// A row of tabs over a page frame; exactly one tab is selected and only its page shows. A tap on another tab
// selects it in the next update. The tabs are owned; the sprite belongs to the sprite cache. Owners set the
// spacing, margins, first tab offset, page shifts and callback right after construction.
class CTabBar : public CButton {
public:
    // Told the new index; it may select another one.
    using OnChange = std::function<void(CTabBar& bar, int32_t index)>;

    // At (x, y); the touch rectangle is the page frame's; disabled until its owner enables it.
    CTabBar(int32_t x, int32_t y, CSprite* sprite, int32_t pageFrame);
    ~CTabBar() override;

    // Every tab; a tab tapped that is not the current one is selected. Then the bar's own activation.
    void Update() override;
    // The page frame, then every tab.
    void Paint(int32_t alpha) override;

    // Places the tab after the others, gives it the page rectangle (and a drag handle when scrollable); the first
    // tab shows its page. Returns its index.
    int32_t AddTab(CTab* tab, bool scrollable);
    // The current tab's page hides, the index (0 when outside the tabs) becomes current, the callback runs and
    // the current tab's page shows with its selected frame. Nothing without tabs.
    void Select(int32_t index);
    // The page rectangle less both margins.
    Rect GetPageRect() const;
    // Whether the tabs take touches at all (their owner's screen may hide the whole bar).
    void SetTabsActive(bool active);
    // The bar to home + (dx, dy), or to where it is + (dx, dy), and every tab with it: its page rectangle, its
    // scroll source and limit, its page and its children. Owners slide the whole bar in and out with it.
    void MoveAll(int32_t dx, int32_t dy, bool fromHome);
    // The page frame; the touch rectangle becomes that frame's at the position.
    void SetPageFrame(int32_t frame);

    int32_t GetCurrentIndex() const { return m_currentIndex; }
    void SetCurrentIndex(int32_t index) { m_currentIndex = index; }
    size_t GetTabCount() const { return m_tabs.size(); }
    CTab* GetTab(size_t index) const { return m_tabs[index].get(); }

    OnChange onChange;
    int32_t spacing = 5;
    int32_t pageMarginY = 0;
    int32_t pageMarginX = 0;
    int32_t firstTabOffset = 0;
    int32_t pageShiftY = 0;
    int32_t pageShiftX = 0;

private:
    // The page rectangle of the tabs: the bar's shifted, less the vertical margin.
    Rect TabPageRect() const;

    CSprite* m_sprite = nullptr;
    int32_t m_pageFrame = 0;
    std::vector<std::unique_ptr<CTab>> m_tabs;
    int32_t m_currentIndex = 0;
    int32_t m_rememberedNormalFrame = 0;
};

#pragma once

#include "HUD/CButton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDragHandle;
class CFont;
class CSprite;

// A tab of a tab bar: its title on its frame and, while selected, a page of child controls clipped to the page
// rectangle and optionally scrolled by a drag handle. The children and the handle are owned; sprite and font belong
// to the sprite cache. The tab keeps its touch registration while its page is hidden, so it can be tapped.
class CTab : public CButton {
public:
    // At (0, 0); the title is the string id's text (none for -1); the touch rectangle is the normal frame's.
    CTab(CSprite* sprite, int32_t normalFrame, int32_t selectedFrame, int32_t titleId, int32_t soundKind);
    ~CTab() override;

    // The click, then (page shown) the handle's scroll and every child's update.
    void Update() override;
    // The frame and the title; the page's children, scrolled, while it shows.
    void Paint(int32_t alpha) override;
    // Shows or hides the page: its children and the handle follow.
    void SetEnabled(bool enabled) override;

    // Takes the control; it is clipped to the page.
    void AddChild(CButton* control);
    void SetPageRect(const Rect& rect);
    // Both frames; the touch rectangle becomes the normal frame's at the drawn position.
    void SetFrames(int32_t normalFrame, int32_t selectedFrame);
    // The tab and its children to home + (dx, dy), or to where they are + (dx, dy).
    void MoveBy(int32_t dx, int32_t dy, bool fromHome);
    // Slides the page's content: each child's touch rectangle moves by the value less the child's offset last
    // applied (its draw x offset, or its extra y offset), which then becomes the value.
    void SetChildrenOffsetX(int32_t offset);
    void SetChildrenOffsetY(int32_t offset);
    // How far the page may scroll up: the page's bottom less the lowest child's, when below it.
    void UpdateScrollLimit(const Rect& pageRect);
    // The page scrolls by the handle's drags (owned).
    void SetScrollSource(std::unique_ptr<CDragHandle> handle);

    int32_t GetNormalFrame() const { return m_normalFrame; }
    int32_t GetSelectedFrame() const { return m_selectedFrame; }
    bool IsPageVisible() const { return m_pageVisible; }
    const Rect& GetPageRect() const { return m_pageRect; }
    size_t GetChildCount() const { return m_children.size(); }
    CButton* GetChild(size_t index) const { return m_children[index].get(); }
    CDragHandle* GetScrollSource() const { return m_scrollSource.get(); }
    int32_t GetScrollOffset() const { return m_scrollOffset; }
    int32_t GetScrollLimit() const { return m_scrollLimit; }

private:
    CSprite* m_sprite = nullptr;
    CFont* m_font = nullptr;
    std::string m_title;
    int32_t m_normalFrame = 0;
    int32_t m_selectedFrame = 0;
    bool m_pageVisible = false;
    std::unique_ptr<CDragHandle> m_scrollSource;
    Rect m_pageRect;
    std::vector<std::unique_ptr<CButton>> m_children;
    int32_t m_scrollOffset = 0;
    int32_t m_scrollLimit = 0;
};

#pragma once

#include "HUD/CButton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButtonSpr;
class CSprite;

// A board of pages of buttons that a finger can drag sideways: the chat board's pager. It paints its background
// frame at its position and every page's buttons over it; a press on a page's button makes that page the current
// one. It takes touches beside the control under the finger (exclusive), so a drag that starts on a button still
// counts as the board's drag. Pages and their buttons are placed relative to the pager and move with it.
class CPagerControl : public CButton {
public:
    // spacing: the room between a page's buttons that the owner uses when it fills a page.
    CPagerControl(int32_t x, int32_t y, std::string sprite, int32_t backgroundFrame, float spacing);
    ~CPagerControl() override;

    // A page box of buttons (the pager owns them) at (x, y) from the pager's position; its page id.
    int32_t AddPage(std::vector<std::unique_ptr<CButtonSpr>> buttons, int32_t x, int32_t y);
    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    // An id outside the pages keeps the current one.
    void SelectPage(int32_t page);
    int32_t GetCurrentPage() const { return m_current; }
    CButtonSpr* GetPageButton(int32_t page, int32_t index) const;
    int32_t GetPageButtonCount(int32_t page) const;
    // The page's first button activated this update; -1 for none.
    int32_t GetActivatedButton(int32_t page) const;

    // The pager's own update, then every page's buttons; a page whose button is held becomes the current one.
    void Update() override;
    // How far the finger holding the board has moved sideways since it touched (0 while none holds it).
    int32_t GetHorizontalDrag() const;
    // The holding finger no longer drags the board.
    void StopDragging();
    // Every page button lets go of its finger without a click.
    void ClearPressedFlags();
    void SetBackgroundFrame(int32_t frame) { m_backgroundFrame = frame; }
    int32_t GetBackgroundFrame() const { return m_backgroundFrame; }
    float GetSpacing() const { return m_spacing; }
    // Moves the pager and every page's buttons with it.
    void SetPosition(int32_t x, int32_t y);
    // The background frame, then every page's buttons, with the alpha.
    void Paint(int32_t alpha) override;
    // The touch rectangle of the background frame at the position.
    void UpdateTouchRect() override;

private:
    struct SPage {
        std::vector<std::unique_ptr<CButtonSpr>> buttons;
        int32_t x = 0;
        int32_t y = 0;
    };
    CSprite* Sheet() const;
    void PlaceButtons(SPage& page);

    std::string m_sprite;
    int32_t m_backgroundFrame;
    float m_spacing;
    std::vector<SPage> m_pages;
    int32_t m_current = 0;
};

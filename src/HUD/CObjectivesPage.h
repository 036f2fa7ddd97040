#pragma once

#include "Menu/CButtonList.h"

#include <cstdint>
#include <string>
#include <vector>

class CFont;
class CSprite;

// The mission page's list of the running level's primary objective (the title) and its secondary objectives,
// each with a completion mark from "controls.bsprite". The texts are read and wrapped once, when the page is
// built; the marks at every paint. The content's height is measured at the first paint and handed to the
// scroll bar, and the texts and marks follow the list's scroll offset. Sprites and fonts belong to the sprite
// cache.
class CObjectivesPage : public CButtonList {
public:
    static constexpr const char* kMarksSprite = "controls.bsprite";
    static constexpr int32_t kTitleMarkFrame = 18;
    static constexpr int32_t kDoneMarkFrame = 17;
    static constexpr int32_t kOpenMarkFrame = 16;

    // The sprite argument is not used (the marks have their own sheet).
    CObjectivesPage(CSprite* sprite, float scale, CFont* titleFont, int32_t titleKind, CFont* itemFont,
                    int32_t itemKind, const Rect& rect);

    // Nothing unless shown with a running level: the list's own parts, then the title and the marked items.
    void Paint(int32_t alpha) override;

    const std::string& GetTitle() const { return m_title; }
    const std::vector<std::string>& GetItems() const { return m_items; }

private:
    // The title's and the items' marks, scaled; zero without the marks sheet.
    struct SMarkSizes {
        int32_t titleWidth = 0;
        int32_t titleHeight = 0;
        int32_t itemWidth = 0;
        int32_t itemHeight = 0;
    };
    SMarkSizes MarkSizes() const;
    void BuildTexts();
    int32_t Scaled(float value) const { return static_cast<int32_t>(m_scale * value); }

    CSprite* m_marks = nullptr;
    CFont* m_titleFont = nullptr;
    CFont* m_itemFont = nullptr;
    std::string m_title;
    std::vector<std::string> m_items;
    int32_t m_itemSpacing = 0;
    int32_t m_indent = 0;
    int32_t m_titleKind = 0;
    int32_t m_itemKind = 0;
    float m_scale = 1.0f;
    bool m_needsRefresh = true;
};

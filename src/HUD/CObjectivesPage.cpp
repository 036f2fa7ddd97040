/*
 * Lays out and paints a level's objectives as wrapped texts beside marks. The constructor prepares
 * the marks sheet and spacing, then BuildTexts wraps the strings and estimates the content's
 * bottom. Paint walks the same strings downwards and, while m_needsRefresh is set, replaces that
 * estimate with the bottom it reached. Completion flags come from the level at paint time, matched
 * to the stored items by index.
 */
#include "HUD/CObjectivesPage.h"

#include "Game/GameFonts.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "HUD/WrappedText.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"

#include <algorithm>

namespace {

constexpr int kObjectiveTextAnchor = 17;

// The measured width is dropped: callers pass text that is already wrapped and need only its
// height.
int32_t ObjectiveTextHeight(CFont& font, const std::string& text) {
    int width = 0;
    int height = 0;
    font.GetTextSize(text.c_str(), width, height, nullptr);
    return height;
}

// A primary text id of 0 or less counts as no primary objective; a single secondary one is enough
// for true.
bool LevelHasObjectives(const CLevel& level) {
    const CLevel::SObjectives& objectives = level.GetObjectives();
    return objectives.primaryTextId > 0 || !objectives.secondary.empty();
}

} // namespace

CObjectivesPage::CObjectivesPage(CSprite* /*sprite*/, float scale, CFont* titleFont, int32_t titleKind,
                                 CFont* itemFont, int32_t itemKind, const Rect& rect)
    : CButtonList(rect), m_titleFont(titleFont), m_itemFont(itemFont), m_titleKind(titleKind), m_itemKind(itemKind),
      m_scale(scale) {
    CSpriteManager* sprites = CSpriteManager::Get();
    m_marks = sprites != nullptr ? sprites->GetSprite(kMarksSprite) : nullptr;
    // BuildTexts reads the marks sheet and this spacing, so both must be set before it runs.
    m_itemSpacing = Scaled(4);
    // BuildTexts adds its heights on from the content's y1, so the bottom is first put at the top
    // edge. If it returns early, the content stays without height.
    SetContentBottom(GetContentRect().y0);
    BuildTexts();
}

// The done mark's size stands for the open mark too, so both frames are laid out alike. Scaling
// cuts off fractions: 21 pixels at scale 1.5 give 31.
CObjectivesPage::SMarkSizes CObjectivesPage::MarkSizes() const {
    SMarkSizes sizes;
    if (m_marks != nullptr) {
        sizes.titleWidth = Scaled(static_cast<float>(m_marks->GetFrameWidth(kTitleMarkFrame)));
        sizes.titleHeight = Scaled(static_cast<float>(m_marks->GetFrameHeight(kTitleMarkFrame)));
        sizes.itemWidth = Scaled(static_cast<float>(m_marks->GetFrameWidth(kDoneMarkFrame)));
        sizes.itemHeight = Scaled(static_cast<float>(m_marks->GetFrameHeight(kDoneMarkFrame)));
    }
    return sizes;
}

void CObjectivesPage::BuildTexts() {
    const CLevel* level = GetLevel();
    ILevelHost* host = GetLevelHost();
    if (level == nullptr || host == nullptr || !LevelHasObjectives(*level) || m_titleFont == nullptr ||
        m_itemFont == nullptr) {
        return;
    }
    const CLevel::SObjectives& objectives = level->GetObjectives();
    // The selected table is state of the host, so it is switched just for these lookups and put
    // back to the main table at the end. The early return has to stay ahead of the switch.
    host->SelectTextTable(ILevelHost::kLevelTextTable);
    const SMarkSizes marks = MarkSizes();
    const int32_t titleMarkWidth = marks.titleWidth;
    const int32_t titleMarkHeight = marks.titleHeight;
    const int32_t itemMarkWidth = marks.itemWidth;
    const int32_t itemMarkHeight = marks.itemHeight;
    m_indent = Scaled(8);
    // For a rectangle 400 wide, a title mark of 20 and an indent of 8, this leaves 400 - 40 - 8 =
    // 352. With an item mark of 16, the items then get 352 - 20 - 8 - 16 = 308.
    const int32_t titleWidth = (m_touchRect.x1 - m_touchRect.x0) - 2 * titleMarkWidth - m_indent;
    m_title = WrapTextToWidth(*m_titleFont, host->GetText(objectives.primaryTextId), titleWidth);
    int32_t bottom = GetContentRect().y1;
    // A row is as high as the taller of its text and its mark: a 14 pixel text beside a 20 pixel
    // mark takes 20.
    bottom += std::max(Scaled(static_cast<float>(ObjectiveTextHeight(*m_titleFont, m_title))), titleMarkHeight);
    const int32_t itemWidth = titleWidth - titleMarkWidth - m_indent - itemMarkWidth;
    for (int32_t id : objectives.secondary) {
        // An item is stored even when its text is empty, so that its index still matches the
        // level's done list.
        m_items.push_back(WrapTextToWidth(*m_itemFont, host->GetText(id), itemWidth));
        bottom += m_itemSpacing +
                  std::max(Scaled(static_cast<float>(ObjectiveTextHeight(*m_itemFont, m_items.back()))), itemMarkHeight);
    }
    SetContentBottom(static_cast<int16_t>(bottom));
    host->SelectTextTable(ILevelHost::kMainTextTable);
}

void CObjectivesPage::Paint(int32_t alpha) {
    const CLevel* level = GetLevel();
    if (!IsEnabled() || level == nullptr) {
        return;
    }
    CButtonList::Paint(alpha);
    // An empty title, as after an early return in BuildTexts, leaves the items unpainted too.
    if (m_title.empty() || m_titleFont == nullptr || m_itemFont == nullptr) {
        return;
    }
    const SMarkSizes marks = MarkSizes();
    const int32_t markWidth = marks.titleWidth;
    const int32_t markHeight = marks.titleHeight;
    const int32_t itemMarkWidth = marks.itemWidth;
    const int32_t itemMarkHeight = marks.itemHeight;
    const Rect& content = GetContentRect();
    const int32_t bx = content.x0 + 2 * markWidth;
    int32_t y = content.y0 + 2 * markHeight;
    const int32_t dx = m_drawOffsetX;
    // The texts and marks scroll with the list, as its children do.
    const int32_t dy = m_extraOffsetY + m_drawOffsetY - GetScrollOffset();
    if (m_marks != nullptr) {
        m_marks->PaintFrame(kTitleMarkFrame, static_cast<float>(bx + dx), static_cast<float>(y + dy), 0, 255);
    }
    const int32_t language = -1;
    // The text starts half a mark plus the indent to the right of the mark's position: with bx 50,
    // a mark of 20 and an indent of 8, at 68 before the draw offset.
    m_titleFont->DrawString(m_title.c_str(), bx + markWidth / 2 + m_indent + dx,
                            y - static_cast<int32_t>(GetFontSize(m_titleKind, language, true)) / 2 + dy, kObjectiveTextAnchor,
                            255, 0, CFont::kWholeText, nullptr, false);
    y += ObjectiveTextHeight(*m_titleFont, m_title);
    // Halving first makes the step even: a mark 21 wide moves the items by 20.
    const int32_t ix = bx + 2 * (markWidth / 2);
    const std::vector<bool>& done = level->GetObjectives().done;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].empty()) {
            continue;
        }
        y += itemMarkHeight / 2 + 2 * m_itemSpacing;
        // The done list may be shorter than the items; an item beyond its end shows as open.
        const bool complete = i < done.size() && done[i];
        if (m_marks != nullptr) {
            m_marks->PaintFrame(complete ? kDoneMarkFrame : kOpenMarkFrame, static_cast<float>(ix + dx),
                                static_cast<float>(y + dy), 0, 255);
        }
        m_itemFont->DrawString(m_items[i].c_str(), ix + itemMarkWidth / 2 + m_indent + dx,
                               y - static_cast<int32_t>(GetFontSize(m_itemKind, language, true)) / 2 + dy,
                               kObjectiveTextAnchor, 255, 0, CFont::kWholeText, nullptr, false);
        y += ObjectiveTextHeight(*m_itemFont, m_items[i]);
    }
    if (m_needsRefresh) {
        // y is free of scrolling, since dy is added only when drawing, so it can serve as the
        // content's bottom. The scroll bar is updated after it to work from the new value.
        SetContentBottom(static_cast<int16_t>(y));
        UpdateScrollBar();
        m_needsRefresh = false;
    }
    ResetClipRect();
}

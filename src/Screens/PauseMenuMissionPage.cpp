// The pause screen's mission page: two tabs over the mission's objectives and the level's message log, which
// share the page's scroll bar.
#include "Screens/CPauseMenuState.h"

#include "HUD/CObjectivesPage.h"
#include "HUD/CSlider.h"
#include "HUD/CTab.h"
#include "HUD/CTabBar.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/CButtonList.h"
#include "Menu/CMessageLogList.h"
#include "Screens/ChatboardDialog.h"

namespace {

// Builds a tab bar with the objectives and the message log, and makes sure that no more than one
// of them is enabled. Both the bar's change callback and ShowMissionTabs go through
// OnMissionTabSelected, which recolours the tabs, enables the chosen one and stores its index for
// PaintMissionPage to pick the background. The scroll bar has to exist before the page is built,
// because both views are given a pointer to it.
constexpr int32_t kTabBarFrame = 59;
constexpr int32_t kObjectivesTabFrame = 157;
constexpr int32_t kObjectivesTabSound = 3;
constexpr int32_t kMessagesTabFrame = 158;
constexpr int32_t kMessagesTabSound = 5;
constexpr int32_t kMessagesLabel = 459;
constexpr int32_t kObjectivesBackground = 168;
constexpr int32_t kMessagesBackground = 169;
constexpr uint32_t kSelectedTabColour = 0xFFFFFFFFu;
constexpr uint32_t kOtherTabColour = 0xFFF1C074u;
constexpr int32_t kObjectivesTitleFontKind = 1;
constexpr int32_t kObjectivesItemFontKind = 2;

} // namespace

void CPauseMenuState::BuildMissionPage() {
    CButtonList* list = MakePageList(PAGE_MISSION, m_layout.pageClip);
    // The tabs' contents scroll with the bar; the page itself, which only holds the tabs, does not.
    list->SetScrollBar(nullptr);
    auto* bar = new CTabBar(m_layout.offsetX, m_layout.offsetY + m_layout.Length(52), m_chatboard, kTabBarFrame);
    bar->firstTabOffset = m_layout.Length(299);
    bar->spacing = m_layout.Length(-60);
    bar->pageShiftY = m_layout.Length(82);
    bar->pageMarginX = m_layout.Length(70);
    const SClipRect& clip = m_layout.pageClip;
    // The rectangle holds 16-bit values, so the clip's pixel positions have to fit that range.
    const CButton::Rect pageRect{static_cast<int16_t>(clip.left), static_cast<int16_t>(clip.top),
                                 static_cast<int16_t>(clip.right), static_cast<int16_t>(clip.bottom)};

    // The mission command's value serves as a string id here too, so the tab carries the same text
    // as the row that opens the page.
    auto* objectives = new CTab(m_chatboard, kObjectivesTabFrame, kObjectivesTabFrame, COMMAND_MISSION,
                                kObjectivesTabSound);
    auto* view = new CObjectivesPage(m_chatboard, m_layout.scale, m_mediumFont, kObjectivesTitleFontKind, m_smallFont,
                                     kObjectivesItemFontKind, pageRect);
    // Both views are tied to the same bar, which is why just one tab may be enabled at a time.
    view->SetScrollBar(m_scrollBar.get());
    objectives->AddChild(view);
    auto* messages = new CTab(m_chatboard, kMessagesTabFrame, kMessagesTabFrame, kMessagesLabel, kMessagesTabSound);
    auto* log = new CMessageLogList(m_chatboard, m_layout.scale, m_smallFont, pageRect);
    log->SetScrollBar(m_scrollBar.get());
    messages->AddChild(log);
    bar->AddTab(objectives, false);
    bar->AddTab(messages, false);
    // The tabs clip their contents to the page's own clip.
    objectives->SetPageRect(pageRect);
    messages->SetPageRect(pageRect);
    bar->onChange = [this](CTabBar& /*bar*/, int32_t index) { OnMissionTabSelected(index); };
    list->AddButton(bar);
    m_missionTabs = bar;
    // Comes last because it needs m_missionTabs; before that assignment it would return without
    // disabling the tabs.
    ShowMissionTabs(false);
}

// Showing relies on m_page already being the mission page, since OnMissionTabSelected enables no
// tab otherwise. Hiding leaves the current index alone, so the page reopens on the tab last used.
void CPauseMenuState::ShowMissionTabs(bool shown) {
    if (m_missionTabs == nullptr) {
        return;
    }
    // A hidden page's tabs and views must not take the touches meant for the page shown over them.
    m_missionTabs->SetTabsActive(shown);
    if (shown) {
        OnMissionTabSelected(m_missionTabs->GetCurrentIndex());
        return;
    }
    for (size_t i = 0; i < m_missionTabs->GetTabCount(); ++i) {
        m_missionTabs->GetTab(i)->SetEnabled(false);
    }
}

void CPauseMenuState::OnMissionTabSelected(int32_t index) {
    if (m_missionTabs == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_missionTabs->GetTabCount(); ++i) {
        CTab* tab = m_missionTabs->GetTab(i);
        const bool selected = static_cast<int32_t>(i) == index;
        tab->SetTextColour(selected ? kSelectedTabColour : kOtherTabColour);
        // The page test keeps a selection made while another page is shown from enabling a hidden
        // tab. An index that matches no tab leaves them all disabled.
        tab->SetEnabled(selected && m_page == PAGE_MISSION);
    }
    m_missionTab = index;
}

void CPauseMenuState::PaintMissionPage(int32_t shiftX, int32_t shiftY) {
    // Index 0 means the objectives because BuildMissionPage adds that tab first.
    DrawFrame(m_missionTab == 0 ? kObjectivesBackground : kMessagesBackground, m_layout.offsetX + shiftX,
              m_layout.offsetY + shiftY);
    CButtonList* list = GetPageList(PAGE_MISSION);
    if (list == nullptr) {
        return;
    }
    // Saved because the tabs clip their contents while painting, and the next drawing needs the
    // former clip back.
    const SClipRect saved = SpriteClipRect;
    list->Paint(255);
    SetClipRectFrom(saved);
}

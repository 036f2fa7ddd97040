#pragma once

#include "Screens/PauseMenuLayout.h"
#include "Store/StoreFonts.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CButton;
class CButtonSpr;
class CCircularSweep;
class CButtonList;
class CCycleButton;
class CFloatSlider;
class CInAppStoreController;
class CFont;
class CSlider;
class CSprite;
class CTabBar;
class CTextButton;
namespace iap {
class StoreItem;
}

// The in-game pause screen, pushed over the level being played (CLevel::OpenPauseMenu). One screen of several
// pages built from the chat board sheet: the main page sells upgrades (for credits, single player) or
// consumables (for coins, in a session) on an item drum and lists the pause commands; the option pages change
// the player's settings at once. The level is drawn under it every frame, and in a session it keeps running.
// Leaving writes the settings; the resume button pops it.
class CPauseMenuState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kPauseMenu;
    enum EPage : int32_t {
        PAGE_MAIN = 1,
        PAGE_OPTIONS = 2,
        PAGE_CHEATS = 4,
        PAGE_MISSION = 5,
        PAGE_SOUND = 6,
        PAGE_CONTROLS = 7,
        PAGE_GAME_OPTIONS = 8,
        PAGE_CONTROLS_LAYOUT = 9,
        PAGE_STORE = 10,
        PAGE_STORE_BUSY = 11,
        PAGE_STORE_UNAVAILABLE = 12,
        PAGE_COUNT = 13,
    };
    // Pause-menu string ids of the main page's commands (also their row labels).
    enum ECommand : int32_t {
        COMMAND_MISSION = 456,
        COMMAND_RESTART_CHECKPOINT = 326,
        COMMAND_RESTART_LEVEL = 327,
        COMMAND_MATCH_MENU = 1261,
        COMMAND_OPTIONS = 324,
        COMMAND_QUIT = 300,
        COMMAND_CHEATS = 788,
    };
    // The cheats page's command rows (their string ids).
    enum ECheat : int32_t {
        CHEAT_RESTART_CHECKPOINT = 345,
        CHEAT_LAST_CHECKPOINT = 792,
        CHEAT_COMPLETE_MISSION = 791,
    };
    static constexpr const char* kPreviewMusic = "m_about.wav";
    static constexpr int32_t kPreviewFadeMs = 500;
    static constexpr int32_t kPreviewHoldMs = 1000;
    // The tracking event of the pause screen's choices; its one value says which.
    static constexpr int32_t kTrackingEvent = 22379;
    static constexpr int32_t kStoreTracking = 29816;
    // Text colours (red, green, blue, alpha in memory order): titles and toggles, list rows and labels, and
    // the accent of the drum's buttons, the group tabs, back and resume (outlined in the row colour).
    static constexpr uint32_t kTitleColour = 0xFFFFFFFFu;
    static constexpr uint32_t kRowColour = 0xFFFFFECBu;
    static constexpr uint32_t kAccentColour = 0xFFF4DA76u;

    CPauseMenuState();
    ~CPauseMenuState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // Lays the screen out and builds every page; the main page shows.
    int Enter() override;
    // Writes the controls layout and the settings, deletes the controls; resumes the sounds when directly
    // above the level; plays the unpause sound.
    void Exit() override;
    void Update() override;
    void Paint() override;

    // The page's list shows in place of the one it covers; off the main page the main page's controls rest.
    void SetPage(int32_t page);
    // To the parent page.
    void GoBack();
    // The page the back button leads to; 0 for the main page and unknown pages.
    static int32_t ParentPage(int32_t page);
    // The controls layout the layout page shows after a press of its left or right button.
    static int32_t NextLayoutLeft(int32_t layout);
    static int32_t NextLayoutRight(int32_t layout);

    int32_t GetPage() const { return m_page; }
    const SPauseMenuLayout& GetLayout() const { return m_layout; }
    CButtonSpr* GetResumeButton() const { return m_resumeButton.get(); }
    CButtonSpr* GetBackButton() const { return m_backButton.get(); }
    CButtonSpr* GetBuyButton() const { return m_buyButton.get(); }
    CButtonSpr* GetCoinsButton() const { return m_coinsButton.get(); }
    CButtonSpr* GetGroupTab(int index) const { return index == 0 ? m_groupTabA.get() : m_groupTabB.get(); }
    CCircularSweep* GetCarousel() const { return m_carousel.get(); }
    // The page's list; null for pages without one.
    CButtonList* GetPageList(int32_t page) const;
    // The main list's button of the command; null when the command has no row.
    CButtonSpr* GetCommandButton(int32_t command) const;
    // The option pages' controls (null where a page has no such row).
    struct SOptionControls {
        std::array<CButtonSpr*, 4> hub{};
        CButtonSpr* gameSound = nullptr;
        CFloatSlider* effectsVolume = nullptr;
        CFloatSlider* musicVolume = nullptr;
        CFloatSlider* sensitivity = nullptr;
        CButtonSpr* leftHanded = nullptr;
        CButtonSpr* invertY = nullptr;
        CButtonSpr* useGyro = nullptr;
        CButtonSpr* layoutPage = nullptr;
        CButtonSpr* customize = nullptr;
        CCycleButton* mpOption = nullptr;
        CButtonSpr* aimAssist = nullptr;
        CButtonSpr* autoSwitchWeapon = nullptr;
        CButtonSpr* autoLeveling = nullptr;
        CButtonSpr* metricUnits = nullptr;
        CButtonSpr* layoutLeft = nullptr;
        CButtonSpr* layoutRight = nullptr;
        CTextButton* layoutName = nullptr;
    };
    const SOptionControls& GetOptionControls() const { return m_options; }
    // The cheats page's rows (null where the page has no such row, or no page).
    struct SCheatControls {
        CButtonSpr* invulnerable = nullptr;
        CButtonSpr* frameRate = nullptr;
        CButtonSpr* restartCheckpoint = nullptr;
        CButtonSpr* lastCheckpoint = nullptr;
        CButtonSpr* completeMission = nullptr;
    };
    const SCheatControls& GetCheatControls() const { return m_cheats; }
    int32_t GetControlsLayout() const { return m_controlsLayout; }
    // The mission page's tabs (objectives, then messages) and the one shown.
    CTabBar* GetMissionTabs() const { return m_missionTabs; }
    int32_t GetMissionTab() const { return m_missionTab; }
    // The shown tab's text turns white and its page shows (while the mission page is up); the other tab's dims
    // and hides.
    void OnMissionTabSelected(int32_t index);
    int32_t GetLayoutPicture() const { return m_layoutPicture; }
    int32_t GetMusicPreviewTimer() const { return m_musicPreviewTimer; }
    // The buy buttons of the store page's rows, in row order.
    const std::vector<CButtonSpr*>& GetStoreRows() const { return m_storeRows; }

private:
    // The single player's upgrade groups on the drum.
    enum EGroup : int32_t { GROUP_FIRST = 0, GROUP_SECOND = 1 };

    // Building, in Enter's order.
    void BuildCarousel();
    void FillCarousel(int32_t group);
    void BuildMainPageButtons();
    void BuildMainList();
    void BuildOptionsPage();
    void BuildSoundPage();
    void BuildControlsPage();
    void BuildControlsLayoutPage();
    void BuildGameOptionsPage();
    void BuildMissionPage();
    // The mission page's tabs take touches and its shown tab's view shows, or none of them.
    void ShowMissionTabs(bool shown);
    void BuildCheatsPage();
    // A page list on the page clip with the scroll bar, hidden.
    CButtonList* MakePageList(int32_t page, const SClipRect& clip);
    CButtonSpr* AddCommandButton(CButtonList& list, int32_t x, int32_t y, int32_t label, int32_t frame,
                                 int32_t soundKind);
    // A label at the row's left and a toggle of the value in the toggle column.
    CButtonSpr* AddToggleRow(CButtonList& list, int32_t rowY, int32_t label, bool value, int32_t soundKind);
    static void RefreshToggle(CButtonSpr& toggle, bool value);
    void ShowLayoutTexts();

    // Per-frame steps of the pages.
    void UpdateMainPage();
    void UpdateMainPageSinglePlayer();
    void UpdateMainPageSession();
    // The coins button's text: the balance, in the number format.
    void ShowBalance(int32_t balance);
    bool UpdateGroupTab(int32_t group);
    void RunCommand(int32_t command);
    void UpdateOptionsPage();
    void UpdateSoundPage();
    void UpdateControlsPage();
    void UpdateControlsLayoutPage();
    void UpdateGameOptionsPage();
    void UpdateCheatsPage();
    // The level is read again at its last checkpoint (the highest section any zone belongs to), the player at
    // that section's spawn point; nothing when that section is loaded already or has no spawn point.
    void JumpToLastCheckpoint();
    void StopMusicPreview();
    // The coins button: the store page, or the store-unavailable message while the store is busy.
    void OpenStore();
    void UpdateStorePage();
    // The rows of the controller's credit items, in its order, once per visit.
    void BuildStoreList(CInAppStoreController& store);
    void AddStoreRow(CButtonList& list, const iap::StoreItem& item, int32_t y);
    void PaintStorePage(int32_t shiftX, int32_t shiftY);

    void PaintMainPage(int32_t shiftX, int32_t shiftY);
    // The tab's background, then the tabs with the shown tab's page (no title).
    void PaintMissionPage(int32_t shiftX, int32_t shiftY);
    // Background, the title (none for -1) and the page list, shifted.
    void PaintCommonPage(int32_t page, int32_t title, int32_t shiftX, int32_t shiftY);
    void PaintControlsLayoutExtras(int32_t shiftX, int32_t shiftY);
    void PaintStoreMessage(int32_t stringId);
    void DrawFrame(int32_t frame, int32_t x, int32_t y) const;
    void DrawText(CFont* font, const char* text, int32_t x, int32_t y, int32_t anchor) const;
    // The page's list and the main-page controls, shown or hidden.
    void ShowPageList(int32_t page, bool shown);
    void SetMainControlsEnabled(bool enabled);
    // The accent text colour, outlined or plain.
    static void UseAccentText(CButtonSpr& button, bool outlined);

    bool IsSession() const;
    static void TrackPauseMenuEvent(int32_t code);
    bool HasAimAssistRow() const;

    SPauseMenuLayout m_layout;
    int32_t m_page = PAGE_MAIN;
    CSprite* m_chatboard = nullptr;
    CFont* m_mediumFont = nullptr;
    CFont* m_smallFont = nullptr;
    bool m_session = false;

    std::unique_ptr<CCircularSweep> m_carousel;
    std::unique_ptr<CButtonSpr> m_buyButton;
    std::unique_ptr<CTextButton> m_noCoinsLabel;
    std::unique_ptr<CButtonSpr> m_groupTabA;
    std::unique_ptr<CButtonSpr> m_groupTabB;
    int32_t m_group = GROUP_SECOND;
    std::unique_ptr<CButtonSpr> m_arrowLeft;
    std::unique_ptr<CButtonSpr> m_arrowRight;
    std::unique_ptr<CButtonSpr> m_coinsButton;
    std::unique_ptr<CSlider> m_scrollBar;
    std::unique_ptr<CButtonSpr> m_backButton;
    std::unique_ptr<CButtonSpr> m_resumeButton;
    std::array<std::unique_ptr<CButtonList>, PAGE_COUNT> m_pageLists;
    struct SCommandRow {
        int32_t command = 0;
        CButtonSpr* button = nullptr;
    };
    std::vector<SCommandRow> m_commands;

    SOptionControls m_options;
    SCheatControls m_cheats;
    CTabBar* m_missionTabs = nullptr;
    int32_t m_missionTab = 0;
    int32_t m_musicPreviewTimer = 0;
    int32_t m_controlsLayout = 0;
    int32_t m_layoutPicture = 0;
    int32_t m_layoutPicturePosition[2] = {};
    std::array<std::unique_ptr<CTextButton>, 3> m_layoutLabels;
    int32_t m_storeTimer = 0;
    std::vector<CButtonSpr*> m_storeRows;
    bool m_storeListBuilt = false;
    StoreFontSet m_storeFonts{};
};

#pragma once

#include "Multiplayer/UnlockableItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButton;
class CButtonSpr;
class CFont;
class CModelPreview;
class CSprite;

// The results screen's presentation of what a match unlocked: one unlock at a time over a dimmed screen, with a
// caption for its kind, its name and its icon (for a weapon its turning 3-D model instead), and one button that
// moves on. The panel shows the last unlock of the owner's queue and removes it when the button is confirmed, so
// unlocks show last-in first. Two layouts share the panel sheet: A (weapons, killchains, achievements; room for
// the model) and B (perks, add-ons, items; an icon beside the texts). The design is 960 x 640, scaled evenly and
// centred on the screen.
class CUnlockPanel {
public:
    static constexpr const char* kPanelSheet = "Chatboard.bsprite";
    static constexpr const char* kIconSheet = "game_actions_icons.bsprite";
    static constexpr int kFontKind = 2;
    static constexpr int32_t kDesignWidth = 960;
    static constexpr int32_t kDesignHeight = 640;
    // Frames of the panel sheet: each layout's anchors (frame-modules of its frame), its background, and the
    // button's idle and pressed faces.
    static constexpr int32_t kLayoutAFrame = 216;
    static constexpr int32_t kLayoutABackground = 217;
    static constexpr int32_t kButtonFrame = 218;
    static constexpr int32_t kButtonPressedFrame = 219;
    static constexpr int32_t kLayoutBFrame = 220;
    static constexpr int32_t kLayoutBBackground = 221;
    // Frames of the icon sheet: the achievement's, and the killchains' (id 0 the highest frame).
    static constexpr int32_t kAchievementIconFrame = 21;
    static constexpr int32_t kFirstKillchainIconFrame = 11;
    static constexpr int32_t kKillchainCount = 4;
    // Achievements up to this number word their text around the threshold of their current tier.
    static constexpr int32_t kLastCountedAchievement = 66;
    static constexpr int32_t kLabelTextId = 1776;
    static constexpr int32_t kWeaponCaptionId = 1771;
    static constexpr int32_t kPerkCaptionId = 1772;
    static constexpr int32_t kKillchainCaptionId = 1773;
    static constexpr int32_t kItemCaptionId = 1774;
    static constexpr int32_t kAddOnCaptionId = 1775;
    static constexpr int32_t kAchievementCaptionId = 1053;
    // Colour words (bytes red, green, blue, alpha in memory).
    static constexpr uint32_t kDimColour = 0xAA000000u;
    static constexpr uint32_t kCaptionColour = 0xFFFFD241u;
    static constexpr uint32_t kTitleColour = 0xFFFFFFFFu;
    static constexpr int kTextAnchor = 0x22;

    struct SPoint {
        int32_t x = 0;
        int32_t y = 0;
    };
    struct SLayoutA {
        SPoint background;
        SPoint caption;
        SPoint title;
        SPoint label;
    };
    struct SLayoutB {
        SPoint background;
        SPoint caption;
        SPoint title;
        SPoint icon;
        SPoint label;
    };

    // A built panel for the queue, or null (with one log line) while the sheets or the font are not cached: the
    // owner then shows no panel. The queue must not be empty.
    static std::unique_ptr<CUnlockPanel> Create(std::vector<UnlockableItem>& queue);

    // The panel for the queue (the owner's; it outlives the panel). The sheets and the font come from the sprite
    // cache, which must hold them.
    explicit CUnlockPanel(std::vector<UnlockableItem>& queue);
    ~CUnlockPanel();
    CUnlockPanel(const CUnlockPanel&) = delete;
    CUnlockPanel& operator=(const CUnlockPanel&) = delete;

    // Lays out both layouts, makes the buttons and the model preview and shows the queue's last unlock.
    bool Build();
    // One frame: false once the last unlock has been confirmed.
    bool Advance();
    void Paint();

    float GetScale() const { return m_scale; }
    int32_t GetOffsetX() const { return m_offsetX; }
    int32_t GetOffsetY() const { return m_offsetY; }
    const SLayoutA& GetLayoutA() const { return m_layoutA; }
    const SLayoutB& GetLayoutB() const { return m_layoutB; }
    CButtonSpr* GetButtonA() const { return m_buttonA.get(); }
    CButtonSpr* GetButtonB() const { return m_buttonB.get(); }
    CButtonSpr* GetCurrentButton() const { return m_currentButton; }
    CModelPreview* GetPreview() const { return m_preview.get(); }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetCaption() const { return m_caption; }
    int32_t GetModelTemplateId() const { return m_modelTemplateId; }
    const CSprite* GetIconSheet() const { return m_iconSheet; }
    int32_t GetIconFrame() const { return m_iconFrame; }

private:
    // What the queue's last unlock shows: its texts, icon or model, and its layout.
    void ShowCurrent();
    void ShowOnLayout(bool layoutA);
    void PaintWeaponLayout(int32_t dx, int32_t dy);
    void PaintItemLayout(int32_t dx, int32_t dy);
    void PaintAchievementLayout(int32_t dx, int32_t dy);
    void DrawText(const std::string& text, SPoint at, int32_t dx, int32_t dy, uint32_t colour);
    // The icon, when there is one, centred on the point.
    void PaintIcon(int32_t x, int32_t y);
    SPoint PreviewCentre() const;
    // The offsets a control was last painted with: it follows the centring of the screen in the viewport.
    struct SShift {
        int32_t x = 0;
        int32_t y = 0;
    };
    static void FollowCentring(CButton& control, SShift& shift, int32_t dx, int32_t dy);

    CSprite* m_panelSheet = nullptr;
    CSprite* m_actionIcons = nullptr;
    CFont* m_font = nullptr;
    float m_scale = 1.0f;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    CButtonSpr* m_currentButton = nullptr;
    std::string m_label;
    SLayoutA m_layoutA;
    std::unique_ptr<CButtonSpr> m_buttonA;
    std::unique_ptr<CModelPreview> m_preview;
    SLayoutB m_layoutB;
    std::unique_ptr<CButtonSpr> m_buttonB;
    std::vector<UnlockableItem>* m_queue = nullptr;
    std::string m_title;
    std::string m_caption;
    int32_t m_modelTemplateId = -1;
    CSprite* m_iconSheet = nullptr;
    int32_t m_iconFrame = -1;
    SShift m_buttonAShift;
    SShift m_buttonBShift;
    SShift m_previewShift;
};

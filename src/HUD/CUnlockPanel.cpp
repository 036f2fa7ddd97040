/*
 * Shows queued unlocks one after another, each until its button is pressed. Create checks the
 * sheets and the font, the constructor fits the design to the screen, and Build reads positions
 * from the panel sheet and makes the controls. ShowCurrent then turns the queue's back entry into
 * title, caption, model and icon. Advance runs the input and removes seen entries, while Paint
 * draws the back entry and leaves the queue alone. Both depend on the fields ShowCurrent filled.
 */
#include "HUD/CUnlockPanel.h"

#include "Device/ScreenSize.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CModelPreview.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CPlayerStats.h"

#include "bkf/DataTextFormat.h"
#include "bkf/DebugOutput.h"

namespace {

constexpr int kFontFirstByte = 0;
constexpr int kFontEndByte = 0x10000;
constexpr int kOpaque = 255;
constexpr int kAchievementTextKind = 3;

std::string Text(int32_t textId) {
    return GetLevelHostText(textId);
}

// The text of a "STR_" key; empty for a key the texts lack.
std::string TextOfKey(const vantor::core::stringc& key) {
    const ILevelHost* host = GetLevelHost();
    return GetLevelHostText(host != nullptr && !key.empty() ? host->GetTextIdByKey(key.c_str()) : -1);
}

// A frame-module's rectangle of the frame, drawn at (0, 0) without flip.
SSpriteRect FModuleRect(const CSprite& sheet, int32_t frame, int32_t index) {
    SSpriteRect rect;
    sheet.GetFModuleRect(rect, frame, index, 0, 0, 0);
    return rect;
}

} // namespace

// Returns null when a sheet or the font is missing, leaving the queue untouched, so the caller
// must be ready to go on without a panel.
std::unique_ptr<CUnlockPanel> CUnlockPanel::Create(std::vector<UnlockableItem>& queue) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr || sprites->GetSprite(kPanelSheet) == nullptr || sprites->GetSprite(kIconSheet) == nullptr ||
        sprites->GetFont(kFontKind) == nullptr) {
        bkf::Printf("[unlocks] the unlock panel's sheets or font are not loaded: no panel");
        return nullptr;
    }
    auto panel = std::make_unique<CUnlockPanel>(queue);
    // Build has to follow at once: the buttons and the preview are made there, and ShowCurrent
    // uses them without a null check.
    panel->Build();
    return panel;
}

// The panel keeps the queue's address and removes entries from it, so the caller's vector must
// outlive the panel.
CUnlockPanel::CUnlockPanel(std::vector<UnlockableItem>& queue) : m_queue(&queue) {
    const float sx = GetLayoutScaleX();
    const float sy = GetLayoutScaleY();
    if (const CSpriteManager* sprites = CSpriteManager::Get()) {
        m_panelSheet = sprites->GetSprite(kPanelSheet);
        m_actionIcons = sprites->GetSprite(kIconSheet);
        m_font = sprites->GetFont(kFontKind);
    }
    // The icon sheet keeps this scale, while the panel sheet gets the even scale further down. The
    // bounds are computed again after each change, since Build takes its positions from the scaled
    // panel sheet.
    for (CSprite* sheet : {m_panelSheet, m_actionIcons}) {
        if (sheet != nullptr) {
            sheet->SetScale(sx / 2.0f, sx / 2.0f);
            sheet->ComputeFrameBounds();
        }
    }
    // The 960 x 640 design scaled evenly by the smaller scale and centred along the side left over.
    if (sx < sy) {
        // With sx 2, sy 2.4 and a screen 768 high, the scale is 1, the design takes 640 pixels and
        // m_offsetY is (768 - 640) / 2 = 64. Equal scales need no offset.
        m_scale = sx / 2.0f;
        m_offsetY = static_cast<int32_t>((static_cast<float>(ScreenHeight) - kDesignHeight * m_scale) / 2.0f);
    } else if (sx > sy) {
        m_scale = sy / 2.0f;
        m_offsetX = static_cast<int32_t>((static_cast<float>(ScreenWidth) - kDesignWidth * m_scale) / 2.0f);
    } else {
        m_scale = sx / 2.0f;
    }
    if (m_panelSheet != nullptr) {
        m_panelSheet->SetScale(m_scale, m_scale);
        m_panelSheet->ComputeFrameBounds();
    }
}

CUnlockPanel::~CUnlockPanel() = default;

// The layout lives in the sheet: each position is a module of the layout's frame, picked by its
// index. Reordering those modules in the art therefore moves the wrong parts. Without a sheet the
// rectangles are empty and the points collapse onto the centring offsets.
bool CUnlockPanel::Build() {
    // Backgrounds and buttons are placed by their top-left corner, texts and icons by the middle
    // of their module.
    const auto corner = [this](int32_t frame, int32_t index) {
        const SSpriteRect rect = m_panelSheet != nullptr ? FModuleRect(*m_panelSheet, frame, index) : SSpriteRect{};
        return SPoint{rect.left + m_offsetX, rect.top + m_offsetY};
    };
    // A module from 100 to 300 with an offset of 96 gives (100 + 300) / 2 + 96 = 296.
    const auto centre = [this](int32_t frame, int32_t index) {
        const SSpriteRect rect = m_panelSheet != nullptr ? FModuleRect(*m_panelSheet, frame, index) : SSpriteRect{};
        return SPoint{(rect.left + rect.right) / 2 + m_offsetX, (rect.top + rect.bottom) / 2 + m_offsetY};
    };
    m_layoutA.background = corner(kLayoutAFrame, 0);
    const SPoint buttonA = corner(kLayoutAFrame, 1);
    m_buttonA = std::make_unique<CButtonSpr>(buttonA.x, buttonA.y, kPanelSheet, kButtonFrame, kButtonPressedFrame);
    m_layoutA.caption = centre(kLayoutAFrame, 2);
    m_layoutA.title = centre(kLayoutAFrame, 3);
    m_layoutA.label = centre(kLayoutAFrame, 6);
    // Modules 4 and 5 are markers: their centres are the two opposite corners of the preview's
    // rectangle.
    const SPoint previewFrom = centre(kLayoutAFrame, 4);
    const SPoint previewTo = centre(kLayoutAFrame, 5);
    m_preview = std::make_unique<CModelPreview>(
        CButton::Rect{static_cast<int16_t>(previewFrom.x), static_cast<int16_t>(previewFrom.y),
                      static_cast<int16_t>(previewTo.x), static_cast<int16_t>(previewTo.y)},
        -1);

    m_layoutB.background = corner(kLayoutBFrame, 0);
    const SPoint buttonB = corner(kLayoutBFrame, 1);
    m_buttonB = std::make_unique<CButtonSpr>(buttonB.x, buttonB.y, kPanelSheet, kButtonFrame, kButtonPressedFrame);
    m_layoutB.caption = centre(kLayoutBFrame, 2);
    m_layoutB.title = centre(kLayoutBFrame, 3);
    m_layoutB.icon = centre(kLayoutBFrame, 4);
    m_layoutB.label = centre(kLayoutBFrame, 5);

    m_label = Text(kLabelTextId);
    // This comes last because it enables the buttons and sets the preview's model, which must
    // exist by then.
    ShowCurrent();
    return true;
}

// Takes the back entry, so the unlock queued last is shown first. A record that can't be found
// still gets its page, with an empty title and neither model nor icon.
void CUnlockPanel::ShowCurrent() {
    if (m_queue == nullptr || m_queue->empty()) {
        return;
    }
    const UnlockableItem unlock = m_queue->back();
    const GameMpManager* manager = GameMpManager::Get();
    // These start as a page on layout A with neither model nor icon, and each case changes just
    // what differs. They stay local until the kind is known, so an unknown one leaves the fields
    // alone.
    int32_t modelTemplateId = -1;
    CSprite* iconSheet = nullptr;
    int32_t iconFrame = -1;
    bool layoutA = true;
    switch (unlock.kind) {
    case UnlockableItem::KIND_PRIMARY_WEAPON:
    case UnlockableItem::KIND_SECONDARY_WEAPON: {
        // Both weapon kinds share this case; the kind is passed on along with the index. Weapons
        // are the one group that shows a model instead of an icon.
        const CContainerWeapon__* weapon = manager != nullptr ? manager->GetWeaponEntry(unlock.kind, unlock.index) : nullptr;
        m_title = weapon != nullptr ? TextOfKey(weapon->nameKey) : std::string();
        modelTemplateId = weapon != nullptr ? weapon->modelTemplateId : -1;
        m_caption = Text(kWeaponCaptionId);
        break;
    }
    case UnlockableItem::KIND_PERK: {
        const CContainerPerk* perk = manager != nullptr ? manager->GetPerk(unlock.index) : nullptr;
        m_title = perk != nullptr ? TextOfKey(perk->nameKey) : std::string();
        // Perks, add-ons and items take their icons from the panel sheet and use layout B, which
        // has its own icon position.
        iconSheet = m_panelSheet;
        iconFrame = perk != nullptr ? perk->iconFrame : -1;
        m_caption = Text(kPerkCaptionId);
        layoutA = false;
        break;
    }
    case UnlockableItem::KIND_ADD_ON: {
        const CContainerAddOn* addOn = manager != nullptr ? manager->GetAddOn(unlock.index) : nullptr;
        m_title = addOn != nullptr ? TextOfKey(addOn->nameKey) : std::string();
        iconSheet = m_panelSheet;
        iconFrame = addOn != nullptr ? addOn->iconFrame : -1;
        m_caption = Text(kAddOnCaptionId);
        layoutA = false;
        break;
    }
    case UnlockableItem::KIND_ITEM: {
        const CContainerItem* item = manager != nullptr ? manager->GetItem(unlock.index) : nullptr;
        m_title = item != nullptr ? TextOfKey(item->nameKey) : std::string();
        iconSheet = m_panelSheet;
        iconFrame = item != nullptr ? item->iconFrame : -1;
        m_caption = Text(kItemCaptionId);
        layoutA = false;
        break;
    }
    case UnlockableItem::KIND_KILLCHAIN: {
        const CContainerKillchain* killchain = manager != nullptr ? manager->GetKillchain(unlock.index) : nullptr;
        m_title = killchain != nullptr ? TextOfKey(killchain->nameKey) : std::string();
        // Killchains 0 to 3 have an icon each; any other id shows none.
        if (killchain != nullptr && killchain->killchainId >= 0 && killchain->killchainId < kKillchainCount) {
            iconSheet = m_actionIcons;
            // The frames run backwards: id 0 takes kFirstKillchainIconFrame itself, id 3 the frame
            // three below it.
            iconFrame = kFirstKillchainIconFrame - killchain->killchainId;
        }
        m_caption = Text(kKillchainCaptionId);
        break;
    }
    case UnlockableItem::KIND_ACHIEVEMENT: {
        const CPlayerStats* stats = CPlayerStats::Get();
        // Without player stats the title stays empty. An index above kLastCountedAchievement has
        // no threshold to fill in and keeps its text unformatted.
        const std::string text =
            stats != nullptr ? std::string(stats->GetAchievementText(unlock.index, kAchievementTextKind)) : std::string();
        // The text comes from data: only its number fields take the threshold, anything else prints as it stands.
        m_title = stats != nullptr && unlock.index <= kLastCountedAchievement
                      ? bkf::FormatDataText(text, {stats->GetTierThreshold(unlock.index,
                                                                            stats->GetAchievementTier(unlock.index))})
                      : text;
        iconSheet = m_actionIcons;
        iconFrame = kAchievementIconFrame;
        m_caption = Text(kAchievementCaptionId);
        break;
    }
    default:
        // Not a kind the panel knows: it goes on showing what it showed.
        return;
    }
    m_modelTemplateId = modelTemplateId;
    m_iconSheet = iconSheet;
    // Without a sheet the frame is forced to -1, one of the two conditions on which PaintIcon
    // draws nothing.
    m_iconFrame = iconSheet != nullptr ? iconFrame : -1;
    ShowOnLayout(layoutA);
    m_preview->SetModel(m_modelTemplateId);
    // Disabling the preview for pages without a model also keeps Advance from updating it.
    m_preview->SetEnabled(m_modelTemplateId != -1);
}

// Exactly one button is enabled at a time. m_currentButton merely points at it, and the button
// stays owned by its unique_ptr, so the pointer is valid as long as the panel is.
void CUnlockPanel::ShowOnLayout(bool layoutA) {
    m_buttonA->SetEnabled(layoutA);
    m_buttonB->SetEnabled(!layoutA);
    m_currentButton = layoutA ? m_buttonA.get() : m_buttonB.get();
}

// Runs one frame and returns false once nothing is left to show, which tells the caller that the
// panel is finished. With two entries, the first press removes one and shows the other, and the
// second press empties the queue and returns false.
bool CUnlockPanel::Advance() {
    if (m_currentButton == nullptr || m_queue == nullptr) {
        return false;
    }
    // The button is updated before IsActivated is read, so that the answer belongs to this frame.
    m_currentButton->Update();
    if (m_preview->IsEnabled()) {
        m_preview->Update();
    }
    if (!m_currentButton->IsActivated()) {
        return true;
    }
    // The queue belongs to the caller and may already be empty, and pop_back on an empty vector is
    // undefined.
    if (!m_queue->empty()) {
        m_queue->pop_back();
    }
    if (m_queue->empty()) {
        return false;
    }
    ShowCurrent();
    return true;
}

// Replaces the shift applied by the last paint with the new one instead of adding to it. A control
// at 100 with dx 20 goes to 120 and stays there on the next paint, as 120 + 20 - 20; with dx back
// at 0 it returns to 100. Without the remembered shift it would drift by dx on every paint.
void CUnlockPanel::FollowCentring(CButton& control, SShift& shift, int32_t dx, int32_t dy) {
    control.SetX(control.GetX() + dx - shift.x);
    control.SetY(control.GetY() + dy - shift.y);
    shift = {dx, dy};
}

void CUnlockPanel::Paint() {
    if (m_currentButton == nullptr || m_queue == nullptr || m_queue->empty()) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    // The distance between the viewport's centre and the screen's: a viewport 1200 wide over a
    // screen of 1000 gives 600 - 500 = 100. The layout was built for the screen, so everything
    // drawn is moved by this much.
    const int32_t dx = width / 2 - ScreenWidth / 2;
    const int32_t dy = height / 2 - ScreenHeight / 2;
    uint32_t colour = 0;
    uint32_t gradient = 0;
    uint8_t usesGradient = 0;
    // The texts below change the font's colour, so its state is kept here and put back at the end
    // for whoever else draws with this font.
    if (m_font != nullptr) {
        colour = m_font->GetColor();
        gradient = m_font->GetGradientColor();
        usesGradient = m_font->GetUseGradient();
    }
    SetClipRect(0, 0, width, height);
    FillRect2D(kDimColour, SClipRect{0, 0, width, height});
    SetClipRect(0, 0, width, height);
    // The grouping has to agree with the layout ShowCurrent picks for each kind; otherwise the
    // enabled button would belong to the other layout. A new kind needs a case in both places.
    switch (m_queue->back().kind) {
    case UnlockableItem::KIND_ACHIEVEMENT:
        PaintAchievementLayout(dx, dy);
        break;
    case UnlockableItem::KIND_PRIMARY_WEAPON:
    case UnlockableItem::KIND_SECONDARY_WEAPON:
    case UnlockableItem::KIND_KILLCHAIN:
        PaintWeaponLayout(dx, dy);
        break;
    default:
        PaintItemLayout(dx, dy);
        break;
    }
    // Each button has its own shift because only the shown one is moved; a common shift would be
    // wrong for the button that sat out earlier paints.
    FollowCentring(*m_currentButton, m_currentButton == m_buttonA.get() ? m_buttonAShift : m_buttonBShift, dx, dy);
    m_currentButton->Paint(kOpaque);
    if (m_font != nullptr) {
        m_font->SetColor(colour);
        m_font->SetGradientColor(gradient);
        m_font->SetUseGradient(usesGradient);
        // The baseline offset is not restored to an earlier value but set to 0.
        m_font->SetBaselineOffset(0);
    }
    ResetClipRect();
}

// The centring is added to the coordinates of this one call and the layout point stays as built,
// so texts need no remembered shift, unlike the controls.
void CUnlockPanel::DrawText(const std::string& text, SPoint at, int32_t dx, int32_t dy, uint32_t colour) {
    if (m_font == nullptr) {
        return;
    }
    m_font->SetColor(colour);
    m_font->DrawString(text.c_str(), at.x + dx, at.y + dy, kTextAnchor, kOpaque, kFontFirstByte, kFontEndByte, nullptr,
                       false);
}

void CUnlockPanel::PaintIcon(int32_t x, int32_t y) {
    if (m_iconSheet != nullptr && m_iconFrame != -1) {
        m_iconSheet->PaintFrame(m_iconFrame, static_cast<float>(x), static_cast<float>(y), 0, kOpaque);
    }
}

CUnlockPanel::SPoint CUnlockPanel::PreviewCentre() const {
    // Where the layout put it: a painted model has moved the rectangle by the offsets of its last paint.
    const CButton::Rect& rect = m_preview->GetTouchRect();
    // A rectangle from 120 to 320 that was moved by 20 gives 220 - 20 = 200; the callers then add
    // the current dx themselves.
    return {(rect.x0 + rect.x1) / 2 - m_previewShift.x, (rect.y0 + rect.y1) / 2 - m_previewShift.y};
}

// Serves weapons and killchains alike: the first have a model and no icon, the second an icon and
// no model, so at most one of the two is drawn in the preview's place.
void CUnlockPanel::PaintWeaponLayout(int32_t dx, int32_t dy) {
    if (m_panelSheet != nullptr) {
        m_panelSheet->PaintFrame(kLayoutABackground, static_cast<float>(m_layoutA.background.x + dx),
                                 static_cast<float>(m_layoutA.background.y + dy), 0, kOpaque);
    }
    DrawText(m_caption, m_layoutA.caption, dx, dy, kCaptionColour);
    DrawText(m_label, m_layoutA.label, dx, dy, kCaptionColour);
    DrawText(m_title, m_layoutA.title, dx, dy, kTitleColour);
    if (m_modelTemplateId != -1) {
        // The preview moves only when it is painted. On pages without a model its rectangle and
        // m_previewShift both stay as they were, so PreviewCentre still gives the layout's own
        // position.
        FollowCentring(*m_preview, m_previewShift, dx, dy);
        m_preview->Paint(kOpaque);
    }
    const SPoint centre = PreviewCentre();
    PaintIcon(centre.x + dx, centre.y + dy);
}

// Unlike the other two layouts, this one has a position of its own for the icon, so the preview
// plays no part.
void CUnlockPanel::PaintItemLayout(int32_t dx, int32_t dy) {
    if (m_panelSheet != nullptr) {
        m_panelSheet->PaintFrame(kLayoutBBackground, static_cast<float>(m_layoutB.background.x + dx),
                                 static_cast<float>(m_layoutB.background.y + dy), 0, kOpaque);
    }
    DrawText(m_caption, m_layoutB.caption, dx, dy, kCaptionColour);
    DrawText(m_label, m_layoutB.label, dx, dy, kCaptionColour);
    DrawText(m_title, m_layoutB.title, dx, dy, kTitleColour);
    PaintIcon(m_layoutB.icon.x + dx, m_layoutB.icon.y + dy);
}

// Uses layout A's background and text positions but leaves out the label and the model; the icon
// takes the centre of the preview's area.
void CUnlockPanel::PaintAchievementLayout(int32_t dx, int32_t dy) {
    if (m_panelSheet != nullptr) {
        m_panelSheet->PaintFrame(kLayoutABackground, static_cast<float>(m_layoutA.background.x + dx),
                                 static_cast<float>(m_layoutA.background.y + dy), 0, kOpaque);
    }
    DrawText(m_caption, m_layoutA.caption, dx, dy, kCaptionColour);
    DrawText(m_title, m_layoutA.title, dx, dy, kTitleColour);
    const SPoint centre = PreviewCentre();
    PaintIcon(centre.x + dx, centre.y + dy);
}

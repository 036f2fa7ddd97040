/*
 * Paints a single frame of a sprite, with the frame number and the tint open to change by text
 * commands. Load hands the record to ApplyTemplate, which only stores it; PostLoad then looks up
 * the two sprites, sets up the visual and keeps its offset. Draw needs all of that done, and takes
 * the tint from the visual, where OnCommand put it.
 */
#include "Menu/CMenuFramePreview.h"

#include "HUD/CSprite.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuSpriteBlend.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"

#include <cstdlib>
#include <memory>

CMenuFramePreview::CMenuFramePreview(int32_t kind) : IMenuObject(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuFramePreview::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuFramePreview>(stream, *this, "menu_frame_preview", 0);
}

void CMenuFramePreview::ApplyTemplate(const CTemplateMenuFramePreview& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_layoutSpriteId = record.layoutSpriteId;
    m_animSpriteId = record.animSpriteId;
    m_layoutFrame = record.layoutFrame;
    m_layoutModule = record.layoutModule;
    m_displayFrame = record.displayFrame;
    m_initVisible = record.visible;
    m_initEnabled = record.enabled;
    m_blendMode = record.blendMode;
}

void CMenuFramePreview::PostLoad() {
    CMenuSpriteAnim* visual = GetVisual();
    visual->Setup(CMenuManager::GetMenuSprite(m_layoutSpriteId), CMenuManager::GetMenuSprite(m_animSpriteId),
                  m_layoutFrame, m_layoutModule);
    // The offset is known only once Setup has run; Draw adds it to the visual's current position,
    // so the frame follows the visual when it moves.
    m_x = visual->GetOffsetX();
    m_y = visual->GetOffsetY();
    SetEnabled(m_initEnabled);
    SetVisible(m_initVisible);
    m_resolved = 1;
}

void CMenuFramePreview::Update(int dtMs) {
    GetVisual()->Update(dtMs);
}

void CMenuFramePreview::Draw() {
    const CMenuSpriteAnim* visual = GetVisual();
    CSprite* sprite = visual->GetAnimSprite();
    if (!IsVisible() || !IsEnabled() || m_resolved == 0 || sprite == nullptr) {
        return;
    }
    // The blend mode and the tint apply to this frame alone.
    const MenuSpriteBlendScope blend(m_blendMode);
    // The colour belongs to the sprite object, so without the restore below anything else painting
    // from the same sprite would inherit this tint.
    const uint32_t savedColour = sprite->color;
    sprite->color = visual->GetColour();
    sprite->PaintFrame(m_displayFrame, static_cast<float>(visual->GetX() + m_x),
                       static_cast<float>(visual->GetY() + m_y), 0, 255);
    sprite->color = savedColour;
}

uint32_t CMenuFramePreview::ColourOfCommandNumber(int32_t number) {
    // Unsigned, so that the right shift brings in zeros and not copies of the sign bit: 0x11223344
    // becomes 0x00112233 | 0x44000000 = 0x44112233.
    const auto bits = static_cast<uint32_t>(number);
    return (bits >> 8) | (bits << 24);
}

void CMenuFramePreview::OnCommand(const std::string& command, int /*value*/) {
    std::string argument;
    if (menutext::CommandArgument(command, "SetDisplayFrame ", argument)) {
        // Text that does not start with a number gives frame 0.
        m_displayFrame = std::atoi(argument.c_str());
    }
    if (menutext::CommandArgument(command, "SetColor ", argument)) {
        // Numbers beyond 32 bits are taken modulo 2^32 rather than left to atoi.
        const long long number = std::strtoll(argument.c_str(), nullptr, 10);
        // 4278190335 is 0xFF0000FF, passed on as the int32_t -16776961 with the same bits, and
        // becomes the colour word 0xFFFF0000: full alpha and full blue.
        GetVisual()->SetColour(ColourOfCommandNumber(static_cast<int32_t>(static_cast<uint32_t>(number))));
    }
}



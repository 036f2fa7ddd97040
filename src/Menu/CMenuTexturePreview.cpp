/*
 * Shows one texture stretched over a rectangle of a menu layout. The rectangle is an offset and a
 * size: PostLoad reads them from the visual that the constructor installs, and SetPosition and
 * SetSize later overwrite the same fields, so a call to either before PostLoad is lost.
 */
#include "Menu/CMenuTexturePreview.h"

#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuTemplate.h"

#include "vantor/video/ITexture.h"

#include <memory>

CMenuTexturePreview::CMenuTexturePreview(int32_t kind) : IMenuObject(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

CMenuTexturePreview::~CMenuTexturePreview() = default;

bool CMenuTexturePreview::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuTexturePreview>(stream, *this, "menu_texture_preview", 0);
}

void CMenuTexturePreview::ApplyTemplate(const CTemplateMenuTexturePreview& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_placement.Take(record);
}

void CMenuTexturePreview::PostLoad() {
    CMenuSpriteAnim* visual = GetVisual();
    // SetUp receives the visual before its offsets and bounds are read, so the reads below see
    // whatever it changed.
    m_placement.SetUp(*visual);
    m_x = visual->GetOffsetX();
    m_y = visual->GetOffsetY();
    m_width = visual->GetBoundsWidth();
    m_height = visual->GetBoundsHeight();
    SetEnabled(m_placement.enabled);
    SetVisible(m_placement.visible);
    // Draw paints nothing until this is set, that is, until the rectangle has been read from the
    // visual.
    m_resolved = 1;
}

void CMenuTexturePreview::Update(int dtMs) {
    GetVisual()->Update(dtMs);
}

void CMenuTexturePreview::Draw() {
    if (!IsVisible() || m_resolved == 0 || m_texture == nullptr) {
        return;
    }
    // Held for the call, so a texture swapped meanwhile stays alive until it is drawn.
    const vantor::Ptr<vantor::video::ITexture> texture = m_texture;
    const CMenuSpriteAnim* visual = GetVisual();
    // The offset is added at each draw, so the picture follows the visual: with the visual at 100
    // and m_x at 8 it starts at 108.
    CMenuManager::DrawTexturedRect(texture.get(), static_cast<float>(visual->GetX() + m_x),
                                   static_cast<float>(visual->GetY() + m_y), static_cast<float>(m_width),
                                   static_cast<float>(m_height), 0.0f, 255);
}

void CMenuTexturePreview::SetTexture(vantor::video::ITexture* texture) {
    // The new reference is taken before the old one goes: the same texture again stays alive.
    m_texture = vantor::Ptr<vantor::video::ITexture>(texture);
}

void CMenuTexturePreview::SetPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
}

void CMenuTexturePreview::SetSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
}



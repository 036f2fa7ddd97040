/*
 * Draws six layers of one sprite turning about a shared centre, each with its own random speed,
 * direction and time left. PostLoad must run before anything is drawn: it places the visual,
 * derives the centre and gives each layer a random starting angle. The motion advances in Draw and
 * not in Update, so a hidden or disabled widget keeps its angles and timers as they stand.
 */
#include "Menu/CMenuFrameAnim.h"

#include "Game/CGame.h"
#include "HUD/CSprite.h"
#include "Math/GameRandom.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/MenuSpriteBlend.h"
#include "Menu/MenuTemplate.h"

#include <memory>

namespace {

constexpr float kFrameAnimRadiansPerDegree = 0.017453292f;

} // namespace

CMenuFrameAnim::CMenuFrameAnim(int32_t kind) : IMenuObject(kind) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

bool CMenuFrameAnim::Load(CDataStream& stream) {
    return LoadMenuWidget<CTemplateMenuFrameAnim>(stream, *this, "menu_frame_anim", 0);
}

void CMenuFrameAnim::ApplyTemplate(const CTemplateMenuFrameAnim& record) {
    JoinParentOfRecord(record.id, record.parentId);
    m_placement.Take(record);
}

void CMenuFrameAnim::PostLoad() {
    CMenuSpriteAnim* visual = GetVisual();
    m_placement.SetUp(*visual);
    // Read after SetUp has placed the visual. The centre is relative to the visual, and Draw adds
    // the current X and Y: offset 10 and width 101 give 10 + 50 = 60.
    m_centreX = visual->GetOffsetX() + visual->GetBoundsWidth() / 2;
    m_centreY = visual->GetOffsetY() + visual->GetBoundsHeight() / 2;
    SetEnabled(m_placement.enabled);
    SetVisible(m_placement.visible);
    m_resolved = 1;
    for (Layer& layer : m_layers) {
        layer.timer = 0.0f;
        layer.angle = static_cast<float>(NextRandom() % 360);
    }
}

void CMenuFrameAnim::Update(int dtMs) {
    GetVisual()->Update(dtMs);
}

void CMenuFrameAnim::Draw() {
    if (!IsVisible() || !IsEnabled() || m_resolved == 0) {
        return;
    }
    const CGame* game = GetGameIfCreated();
    const auto frameTime = static_cast<float>(game != nullptr ? game->GetFrameTime() : 0);
    const CMenuSpriteAnim* visual = GetVisual();
    CSprite* sprite = visual->GetAnimSprite();
    const MenuSpriteBlendScope blend(m_blendMode);
    for (int index = 0; index < kLayerCount; ++index) {
        Layer& layer = m_layers[static_cast<size_t>(index)];
        // PostLoad leaves the timers at zero, so the first drawn frame picks a speed for each
        // layer. Without a game, frameTime is 0 and a chosen speed does not run out.
        if (layer.timer > 0.0f) {
            layer.timer -= frameTime;
            layer.angle += layer.speed;
        } else {
            // A new period; the angle stands still in this frame.
            layer.timer = static_cast<float>(NextRandom() % 2000 + 1000);
            layer.speed = static_cast<float>(NextRandom() % 100 + 40);
            if (NextRandom() % 2 == 1) {
                layer.speed = -layer.speed;
            }
        }
        if (sprite != nullptr) {
            sprite->PaintFrameRotated(kFirstFrame + index, layer.angle * kFrameAnimRadiansPerDegree,
                                      static_cast<float>(visual->GetX() + m_centreX),
                                      static_cast<float>(visual->GetY() + m_centreY), 0, 255);
        }
    }
}



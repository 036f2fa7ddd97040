// The card of a menu screen: its placements, its moves and fades between levels, and the mapping of points
// between the screen's pixels, the card in the 3-D menu scene and the device screen.
#include "Menu/CMenuScreen.h"

#include "Game/ScriptedControls.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreenDummy.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/CRTTMenuObject.h"
#include "Render/CUnlitQuadSceneNode.h"
#include "Render/CVeskSceneManager.h"

#include "bkf/DebugOutput.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
// The deepest level a card is placed at.
constexpr int32_t kDeepestLevel = 3;
// The cubic fade of the cards behind the front one reaches (1 - 1 / 1.15)^3 at level 2.
constexpr float kBackFadeSpan = 1.15f;

// Clamping comes before the cast because a negative float has no defined unsigned value. The
// fraction is cut off: alpha 0.5 gives 127.5, stored as 127, so the word is 0x7FFFFFFF.
uint32_t WhiteWithAlpha(float alpha) {
    const auto byte = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return (byte << 24) | 0x00FFFFFFu;
}
} // namespace

// Returns false, with out and duration untouched, when the manager, the named dummy or its node is
// missing. Callers rely on that: a duration preset to 0 then means an immediate finish.
bool CMenuScreen::PlacementOf(int32_t level, vantor::core::matrix4& out, int32_t* duration) const {
    const CMenuManager* manager = CMenuManager::Get();
    const CMenuScreenDummy* dummy =
        manager != nullptr ? manager->FindScreenDummy(level, m_placementName.c_str()) : nullptr;
    if (dummy == nullptr || dummy->GetSceneNode() == nullptr) {
        // One bit for each level keeps the warning from repeating on every update. The clamp keeps
        // the shift within 32 bits, so levels above 31 share the last bit.
        const uint32_t bit = 1u << std::clamp(level, 0, 31);
        if ((m_loggedMissingPlacements & bit) == 0) {
            m_loggedMissingPlacements |= bit;
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "menus: screen %d has no placement \"%s\" for level %d; its card stays\n",
                                      GetId(), m_placementName.c_str(), level);
        }
        return false;
    }
    out = dummy->GetSceneNode()->getRelativeTransformation();
    if (duration != nullptr) {
        *duration = dummy->GetDuration();
    }
    return true;
}

// The fade is remembered even when there is no display node to colour.
void CMenuScreen::SetCardAlpha(float alpha) {
    m_fade = alpha;
    if (m_displayNode != nullptr) {
        m_displayNode->SetColor(WhiteWithAlpha(alpha));
    }
}

// Prepares the way from level 0 to level 1 but does not move the card: UpdatePlacement does that
// over the following updates and calls OnActivated on arrival.
void CMenuScreen::OnPush() {
    StartHook(m_onEnter);
    m_currentLevel = 0;
    m_targetLevel = 1;
    m_levelTime = 0;
    CMenuManager* manager = CMenuManager::Get();
    if (manager != nullptr) {
        m_renderTarget = manager->NextRenderTarget();
        m_displayNode = manager->NextDisplayNode();
    }
    if (m_displayNode != nullptr) {
        vantor::core::matrix4 start;
        if (PlacementOf(0, start)) {
            m_displayNode->setTransformFromMatrix(start);
        }
        vantor::video::ITexture* texture = nullptr;
        // The whole texture is the default; a render target replaces it with the part it assigns
        // to this screen.
        SQuadRect uv{0.0f, 0.0f, 1.0f, 1.0f};
        if (m_renderTarget != nullptr) {
            texture = m_renderTarget->GetTexture().get();
            const std::array<float, 4> rect = m_renderTarget->GetUVRect();
            uv = {rect[0], rect[1], rect[2], rect[3]};
        }
        m_displayNode->SetQuad(texture, {0.0f, 0.0f, kCardWidth, kCardHeight}, uv,
                               vantor::core::vector3df(kCardLeft, 0.0f, kCardTop));
        m_displayNode->setVisible(false);
    }
    // During the entry move an object the screen does not keep is switched off, and one it keeps
    // is left as it was. OnActivated later sets both to exactly what the screen asks for.
    if (manager != nullptr) {
        if (!m_keepObject31061) {
            manager->SetObject31061Enabled(false);
        }
        if (!m_keepObject31060) {
            manager->SetObject31060Enabled(false);
        }
    }
    // A visual in state 4 is left alone. Otherwise the enter animation starts, with state 2 noted
    // as the one to follow.
    if (CMenuSpriteAnim* visual = GetVisual(); visual != nullptr && m_visualState != 4) {
        visual->SetAnimation(m_enterAnim, false);
        m_visualState = 1;
        m_nextVisualState = 2;
    }
}

void CMenuScreen::OnActivated() {
    StartHook(m_onEnterFinished);
    if (CMenuManager* manager = CMenuManager::Get()) {
        manager->SetObject31061Enabled(m_keepObject31061);
        manager->SetObject31060Enabled(m_keepObject31060);
    }
}

// Objects are only switched on here, never off, and according to the screen that is on top at the
// time of the call, not this one's own flags.
void CMenuScreen::OnPop() {
    StartHook(m_onExit);
    CMenuManager* manager = CMenuManager::Get();
    const CMenuScreen* top = manager != nullptr ? manager->GetTopScreen() : nullptr;
    if (top != nullptr) {
        if (top->m_keepObject31061) {
            manager->SetObject31061Enabled(true);
        }
        if (top->m_keepObject31060) {
            manager->SetObject31060Enabled(true);
        }
    }
}

// Advances the move from m_currentLevel to m_targetLevel by dtMs, blending the card's place and
// alpha. The current level changes only when the move is complete, so both ends stay fixed while
// it runs. Equal levels, or a target outside 0 to 3, mean there is nothing to do.
void CMenuScreen::UpdatePlacement(int dtMs) {
    if (m_currentLevel == m_targetLevel || m_targetLevel > kDeepestLevel || m_targetLevel < 0) {
        return;
    }
    vantor::core::matrix4 from;
    vantor::core::matrix4 to;
    int32_t duration = 0;
    const bool fromPlaced = PlacementOf(m_currentLevel, from);
    // The target is looked up before fromPlaced is tested, so its duration is filled in even if
    // the starting place is missing. The fade then still takes its time while the card stays put.
    const bool placed = PlacementOf(m_targetLevel, to, &duration) && fromPlaced;
    m_levelTime += dtMs;
    float t = 1.0f;
    bool finished = true;
    // A duration of 0 or less ends the move in this call with t at 1, which also avoids dividing
    // by zero. With 400 ms, a level time of 100 gives t = 0.25.
    if (duration >= 1) {
        t = static_cast<float>(m_levelTime) / static_cast<float>(duration);
        finished = t >= 1.0f;
    }
    const float u = std::clamp(t, 0.0f, 1.0f);
    if (placed && m_displayNode != nullptr) {
        vantor::core::matrix4 between;
        for (int i = 0; i < 16; ++i) {
            between[i] = from[i] + u * (to[i] - from[i]);
        }
        m_displayNode->setTransformFromMatrix(between);
    }
    // True in both directions between levels 0 and 1, where alpha simply follows u in or out.
    const bool frontMove = std::min(m_currentLevel, m_targetLevel) == 0 && std::max(m_currentLevel, m_targetLevel) == 1;
    float alpha;
    if (frontMove) {
        alpha = m_targetLevel > m_currentLevel ? u : 1.0f - u;
    } else {
        const float step = m_currentLevel > m_targetLevel ? -u : u;
        // Moving from level 1 to 2, u = 0.5 gives v = 0.435 and alpha = 0.565 cubed, about 0.18.
        // From 2 to 3, v reaches the clamp at u = 0.15, and the card is fully transparent from
        // there on. Moving back towards the front runs the same curve in reverse.
        const float v = std::clamp((static_cast<float>(m_currentLevel - 1) + step) / kBackFadeSpan, 0.0f, 1.0f);
        alpha = (1.0f - v) * (1.0f - v) * (1.0f - v);
    }
    SetCardAlpha(alpha);
    if (!finished) {
        return;
    }
    // Arrival at level 1 counts from either side, after a push from level 0 or a return from
    // deeper down. OnActivated runs while m_currentLevel still holds the level left behind.
    if (m_targetLevel == 1 && m_currentLevel != 1) {
        bkf::Printf("[menu] screen %d in front", GetId());
        NoteScriptedScreenInFront(GetId());
        OnActivated();
    }
    m_currentLevel = m_targetLevel;
    m_levelTime = 0;
    CMenuManager* manager = CMenuManager::Get();
    // A closing screen has now faded out behind another one. It is put back at the level 0 place
    // with zero alpha before the manager removes it from below the top. The object must outlive
    // that call, because m_targetLevel is read again afterwards.
    if (m_targetLevel == 2 && m_closing) {
        m_closing = false;
        vantor::core::matrix4 start;
        if (m_displayNode != nullptr && PlacementOf(0, start)) {
            m_displayNode->setTransformFromMatrix(start);
        }
        SetCardAlpha(0.0f);
        if (manager != nullptr) {
            manager->RemoveScreenBelowTop();
        }
    }
    // Popping comes last, when the level, the timer and the alpha are already settled.
    if (m_targetLevel == 0 && manager != nullptr) {
        manager->PopScreen();
    }
}

// Turns screen pixels into a point on the card's own plane, where Y is 0. Pixel y grows downwards
// but Z upwards, hence the subtraction: (0, 0) is the card's top left corner, and half the menu
// width lands half a card width to the right. Without a manager one pixel equals one card unit.
vantor::core::vector3df CMenuScreen::CardPoint(float x, float y) const {
    const CMenuManager* manager = CMenuManager::Get();
    const float width = manager != nullptr ? static_cast<float>(manager->GetMenuWidth()) : kCardWidth;
    const float height = manager != nullptr ? static_cast<float>(manager->GetMenuHeight()) : kCardHeight;
    return {kCardLeft + x * kCardWidth / width, 0.0f, kCardTop - y * kCardHeight / height};
}

bool CMenuScreen::MapTouch(float x, float y, float& outX, float& outY) const {
    CMenuManager* manager = CMenuManager::Get();
    // Without a scene the cards are not shown: the screen is as flat as the device's screen.
    if (manager == nullptr || m_displayNode == nullptr || GetVeskSceneManager() == nullptr) {
        outX = x;
        outY = y;
        return true;
    }
    // The placement moved the card since its last draw perhaps.
    m_displayNode->updateAbsolutePosition();
    const vantor::core::line3df ray =
        manager->GetTouchRay(static_cast<int32_t>(x), static_cast<int32_t>(y));
    float nearest = FLT_MAX;
    vantor::core::vector3df hit;
    const bool picked = CMenuManager::PickNode(m_displayNode.get(), ray, &nearest, nullptr, &hit);
    // The reverse of CardPoint, which takes the hit as a point in the card's own coordinates. The
    // outputs are written even when the ray misses, so they mean something only if the result is
    // true.
    outX = (hit.X - kCardLeft) * static_cast<float>(manager->GetMenuWidth()) / kCardWidth;
    outY = (kCardTop - hit.Z) * static_cast<float>(manager->GetMenuHeight()) / kCardHeight;
    return picked;
}

bool CMenuScreen::ProjectCardPoint(const vantor::core::matrix4& transform, float x, float y, float& outX,
                                   float& outY) const {
    const CVeskSceneManager* scene = GetVeskSceneManager();
    const CMenuManager* manager = CMenuManager::Get();
    vantor::core::vector3df world = CardPoint(x, y);
    world = transform.transformVect(world);
    // These values stay at (-1, -1) when there is no scene or manager to project with, and the
    // function still returns true.
    int32_t deviceX = -1;
    int32_t deviceY = -1;
    if (scene != nullptr && manager != nullptr) {
        scene->ProjectToScreen(world, deviceX, deviceY, manager->GetCardCamera());
    }
    outX = static_cast<float>(deviceX);
    outY = static_cast<float>(deviceY);
    return true;
}

// Uses the card where it stands now, in the middle of a move as well, so the node's absolute
// position is brought up to date first.
bool CMenuScreen::ScreenToDevice(float x, float y, float& outX, float& outY) const {
    if (m_displayNode != nullptr) {
        m_displayNode->updateAbsolutePosition();
    }
    const vantor::core::matrix4 transform =
        m_displayNode != nullptr ? m_displayNode->getAbsoluteTransformation() : vantor::core::matrix4();
    return ProjectCardPoint(transform, x, y, outX, outY);
}

// Without a display node the result is the point in the card's own coordinates, untransformed.
bool CMenuScreen::ScreenToWorld(float x, float y, vantor::core::vector3df& outPoint) const {
    outPoint = CardPoint(x, y);
    if (m_displayNode != nullptr) {
        m_displayNode->updateAbsolutePosition();
        outPoint = m_displayNode->getAbsoluteTransformation().transformVect(outPoint);
    }
    return true;
}

// Uses the level 1 placement instead of the card's present one, so the answer does not shift while
// the card is moving.
bool CMenuScreen::ScreenToDeviceAtFront(float x, float y, float& outX, float& outY) const {
    vantor::core::matrix4 front;
    if (!PlacementOf(1, front)) {
        front = vantor::core::matrix4();
    }
    return ProjectCardPoint(front, x, y, outX, outY);
}

/*
 * Turns touches on a HUD button into item changes, taps and long presses, and shows the result as
 * one or two sliding icons. Items live in three parallel vectors, and m_index selects one of them.
 * Process drives a frame in a fixed order: button state, highlight, sweep or long press, tap on
 * release, and the carousel last, so that it shows the offset and index of the same frame. m_swept
 * and m_longPressFired record what a press has already done, which keeps one press from also
 * counting as a tap.
 */
#include "HUD/CHudSweepSelector.h"

#include "HUD/CHud.h"
#include "HUD/CHudButtonIconSceneNode.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/LayoutScale.h"
#include "Objects/CGameObject.h"
#include "Scene/NodeSearch.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr float kReturnSpeed = 0.3f; // pixels per millisecond at the 480 x 320 layout

} // namespace

// The return speed is scaled once, here: at twice the layout width it is 0.6 pixels per
// millisecond.
CHudSweepSelector::CHudSweepSelector(int32_t soundKind)
    : CSweepControl(0, 0, soundKind), m_returnSpeed(kReturnSpeed * GetLayoutScaleX()) {}

CHudSweepSelector::~CHudSweepSelector() = default;

void CHudSweepSelector::Bind(CHud* hud, CHudButtonIconSceneNode* iconNode, int32_t x, int32_t y,
                             int32_t hudButtonIndex) {
    m_hud = hud;
    m_hudButton = hudButtonIndex;
    m_iconNode = iconNode;
    SetX(x);
    SetY(y);
    if (iconNode != nullptr) {
        const CHudButtonIconSceneNode::SRect& rect = iconNode->GetRectangle();
        SetTouchRect(Rect{rect.left, rect.top, rect.right, rect.bottom});
    }
    // Taken after the touch rectangle is set, since it depends on its width: 80 pixels give a
    // threshold of 20.
    m_threshold = (m_touchRect.x1 - m_touchRect.x0) / 4;
}

void CHudSweepSelector::AddItem(CSprite* sprite, int32_t frame, int32_t key) {
    // The count is read before the key is stored, so a third item added with -1 gets key 2. The
    // three vectors must grow and shrink together, because one index is used for all of them.
    m_keys.push_back(key == -1 ? GetItemCount() : key);
    m_frames.push_back(frame);
    m_sprites.push_back(sprite);
}

void CHudSweepSelector::Clear() {
    m_keys.clear();
    m_frames.clear();
    m_sprites.clear();
}

CSprite* CHudSweepSelector::GetItemSprite(int32_t index) const {
    return index >= 0 && index < GetItemCount() ? m_sprites[static_cast<size_t>(index)] : nullptr;
}

int32_t CHudSweepSelector::GetItemFrame(int32_t index) const {
    return index >= 0 && index < GetItemCount() ? m_frames[static_cast<size_t>(index)] : -1;
}

void CHudSweepSelector::SelectByKey(int32_t key) {
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    m_index = found != m_keys.end() ? static_cast<int32_t>(found - m_keys.begin()) : -1;
}

int32_t CHudSweepSelector::GetSelectedKey() {
    const int32_t index = CheckedIndex();
    return index < 0 ? -1 : m_keys[static_cast<size_t>(index)];
}

void CHudSweepSelector::OnTouchBegan(Point point, const void* touch) {
    // The selector cannot be moved in edit mode.
    if (!IsActive() || m_editMode != 0 || m_pressed != 0) {
        return;
    }
    m_pressTime = 0;
    m_longPressFired = 0;
    PressForSweep(point, touch);
}

void CHudSweepSelector::Reset() {
    CSweepControl::Reset();
    m_pressTime = 0;
    m_longPressFired = 0;
    // Exclusiveness is taken by the long press, so it is given back where a long-press callback is
    // set.
    if (onLongPress) {
        SetExclusive(false);
    }
}

void CHudSweepSelector::SetEnabled(bool enabled) {
    CButton::SetEnabled(enabled);
    if (m_iconObject != nullptr) {
        m_iconObject->SetNodeVisible(enabled);
    }
}

void CHudSweepSelector::Step(int32_t direction) {
    // The index is stored before the callback runs, so the owner already sees the new selection.
    // The key is read without a bounds check, so the list must not be empty.
    m_index = Wrapped(m_index + direction);
    m_swept = 1;
    if (onChange) {
        onChange(*this, m_keys[static_cast<size_t>(m_index)]);
    }
}

// Level 125 gives an expansion of 0.5 and an ambient of 0.5; level 250 gives 1 and 0. The icon
// object must not be null, which UpdateHighlight checks first.
void CHudSweepSelector::SetHighlightLevel(int32_t level) {
    m_highlightLevel = level;
    expansion = static_cast<float>(level) / static_cast<float>(kHighlightMs);
    vantor::Ptr<vantor::scene::ISceneNode> node = m_iconObject->GetSceneNode();
    if (node) {
        const float ambient = 1.0f - expansion;
        const float colour[4] = {ambient, ambient, ambient, ambient};
        SetNodeTreeMaterialParameter(node.get(), "Ambient", vantor::video::ESPVT_FLOAT4, colour);
    }
}

void CHudSweepSelector::UpdateHighlight(int32_t frameMs) {
    if (m_iconObject == nullptr) {
        return;
    }
    // While held or still sliding, the level climbs by the frame time and is full after 250 ms.
    // The hold time is refilled at the full level alone, so a short press can begin to fade
    // without the one-second wait.
    if (m_pressed != 0 || m_offset != 0) {
        SetHighlightLevel(std::min(kHighlightMs, m_highlightLevel + frameMs));
        if (m_highlightLevel >= kHighlightMs) {
            m_highlightHold = kHighlightHoldMs;
        }
        return;
    }
    m_highlightHold -= frameMs;
    if (m_highlightHold < 0 && m_highlightLevel >= 1) {
        SetHighlightLevel(std::max(0, m_highlightLevel - frameMs));
    }
}

void CHudSweepSelector::Sweep(bool sweepingAllowed, int32_t frameMs) {
    // A mostly vertical drag is no sweep.
    if (!sweepingAllowed || std::abs(m_drag.y) > std::abs(m_drag.x)) {
        m_drag = Point{};
    }
    if (m_editMode != 0) {
        return;
    }
    const int32_t width = m_touchRect.x1 - m_touchRect.x0;
    if (m_pressed != 0) {
        m_pressTime += frameMs;
        // A press that has already switched an item can no longer become a long press, and
        // m_longPressFired lets it fire once per press.
        if (m_longPressFired == 0 && m_pressTime >= kLongPressMs && onLongPress && m_swept == 0) {
            onLongPress(*this);
            SetExclusive(true);
            // The press goes on to the exclusive controls under the finger.
            if (CRootTouchZone* root = CRootTouchZone::Get()) {
                // Should the root hand this touch back to the selector, OnTouchBegan drops it as
                // long as m_pressed is set.
                root->OnTouchBegan(m_anchor, m_touch);
            }
            m_pressTime = 0;
            m_longPressFired = 1;
            m_offset = 0;
            return;
        }
        // For the rest of a press that fired, the icon stays centred and finger movement does not
        // sweep.
        if (m_longPressFired != 0) {
            m_offset = 0;
            return;
        }
        FollowHeldSweep(width);
        return;
    }
    ReturnReleasedSweep(width, m_returnSpeed);
}

void CHudSweepSelector::Process(bool sweepingAllowed) {
    CButton::Update();
    if (m_enabled != 0 && m_hud != nullptr) {
        m_hud->SetButtonPressed(m_hudButton, m_pressed != 0);
    }
    const int32_t frameMs = GetFrameTime();
    UpdateHighlight(frameMs);
    if (!HasSelection()) {
        return;
    }
    Sweep(sweepingAllowed, frameMs);
    if (IsActivated()) {
        // With a threshold of 20, offsets from -19 to 19 count as a tap, provided the press
        // neither switched an item nor fired the long press.
        if (-m_threshold < m_offset && m_offset < m_threshold && m_swept == 0 && m_longPressFired == 0) {
            if (onTap) {
                onTap(*this);
            }
            m_swept = 0;
        }
        if (onLongPress) {
            SetExclusive(false);
        }
        m_pressTime = 0;
        m_longPressFired = 0;
    }
    UpdateCarousel();
}

int32_t CHudSweepSelector::SetIcon(int32_t slot, int32_t index, float x, float weight) {
    // A null sprite yields width 0, so the icon after it starts at the same x.
    const auto item = static_cast<size_t>(Wrapped(index));
    CSprite* sprite = m_sprites[item];
    return sprite != nullptr ? m_iconNode->SetIcon(slot, *sprite, m_frames[item], x, weight) : 0;
}

void CHudSweepSelector::UpdateCarousel() {
    // The selection is tested again because the callbacks run by Process may have changed the
    // list.
    if (m_iconNode == nullptr || !HasSelection()) {
        return;
    }
    const int32_t width = m_touchRect.x1 - m_touchRect.x0;
    const float t = width != 0 ? static_cast<float>(m_offset) / static_cast<float>(width) : 0.0f;
    // With width 80, full expansion and offset -20, t is -0.25: the selected item has weight 0.75,
    // the next one 0.25, and the scroll is -0.25. At offset 20 the previous item takes slot 0 with
    // weight 0.25, the selected one slot 1 with 0.75, and the scroll is -0.75.
    if (m_offset < 0) {
        const int32_t first = SetIcon(0, m_index, 0.0f, 1.0f + t * expansion);
        const int32_t second = SetIcon(1, m_index + 1, static_cast<float>(first), -t * expansion);
        m_iconNode->SetIconCount(2);
        m_iconNode->SetScroll(t * expansion, static_cast<float>(first + second));
    } else if (m_offset >= 1) {
        const int32_t first = SetIcon(0, m_index - 1, 0.0f, 1.0f + (t - 1.0f) * expansion);
        const int32_t second = SetIcon(1, m_index, static_cast<float>(first), -(t - 1.0f) * expansion);
        m_iconNode->SetIconCount(2);
        m_iconNode->SetScroll((t - 1.0f) * expansion, static_cast<float>(first + second));
    } else {
        SetIcon(0, m_index, 0.0f, expansion);
        m_iconNode->SetIconCount(1);
        m_iconNode->SetScroll(0.0f, 0.0f);
    }
}

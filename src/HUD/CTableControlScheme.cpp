#include "HUD/CTableControlScheme.h"

#include "Device/ScreenSize.h"
#include "HUD/CButtonSpr.h"
#include "HUD/LayoutScale.h"
#include "Multiplayer/GameMpManager.h"

namespace {

// Places in pixels of the 480 x 320 screen, and in layout units from the screen's start or end.
struct SPlace {
    float value;
    bool scaled;
    bool fromEnd;
};
constexpr SPlace Px(float value) {
    return {value, false, false};
}
constexpr SPlace Start(float value) {
    return {value, true, false};
}
constexpr SPlace End(float value) {
    return {value, true, true};
}

int32_t Resolve(float value, bool scaled, bool fromEnd, float scale, int32_t size) {
    const float pixels = scaled ? value * scale : value;
    return static_cast<int32_t>(fromEnd ? static_cast<float>(size) - pixels : pixels);
}

} // namespace

CTableControlScheme::CTableControlScheme(int32_t index) : m_index(index) {
    const auto coord = [](SPlace place) { return SCoord{place.value, place.scaled, place.fromEnd}; };
    const auto plain = [this, &coord](int32_t role, SPlace x, SPlace y) {
        Add(std::make_unique<CButton>(0, 0), role, coord(x), coord(y));
    };
    const auto sprite = [this, &coord](int32_t role, int32_t frame, int32_t pressed, SPlace x, SPlace y) {
        AddSprite(role, frame, pressed, coord(x), coord(y));
    };
    switch (index) {
    case 0:
        plain(ROLE_ROTATE, Px(60), Px(250)); // look stick
        plain(ROLE_SHOOT, Px(410), Px(255)); // fire button
        break;
    case 1:
        plain(-1, Px(60), Px(250));  // move stick
        plain(-1, Px(410), Px(255)); // fire button
        break;
    case 2:
        plain(ROLE_ROTATE, End(75), End(70));        // look stick
        plain(ROLE_MOVE, Start(60), End(70));        // move stick
        plain(ROLE_SHOOT_SECOND, End(70), End(125)); // second fire button
        AddArea(ROLE_SHOOT);                         // tap-to-shoot area
        sprite(ROLE_JUMP, 8, 9, End(70), End(70));
        sprite(ROLE_IRON_SIGHT, 6, 7, End(75), End(70));
        sprite(ROLE_RUSH, 57, 57, Start(60), End(70));
        sprite(ROLE_POWERS, 3, 30, End(75), End(70)); // powers selector
        break;
    case 3:
        plain(-1, Px(30), Px(255));  // fire button
        plain(-1, Px(450), Px(255)); // move forward
        plain(-1, Px(30), Px(160));  // strafe left
        plain(-1, Px(450), Px(160)); // strafe right
        break;
    case 4:
        plain(ROLE_MOVE, Start(60), End(70));
        plain(ROLE_SHOOT, End(75), End(70));
        plain(ROLE_SHOOT_SECOND, End(70), End(125));
        AddArea(ROLE_ROTATE); // look area
        sprite(ROLE_JUMP, 8, 9, End(75), End(70));
        sprite(ROLE_IRON_SIGHT, 6, 7, End(75), End(70));
        sprite(ROLE_RUSH, 57, 57, Start(60), End(70));
        sprite(ROLE_POWERS, 3, 30, End(75), End(70));
        break;
    case 5:
        plain(-1, Px(60), Px(250));  // move stick
        plain(-1, Px(435), Px(277)); // fire button
        AddArea(-1);                 // turn wheel
        m_controls.back().painted = true;
        break;
    case 6:
        // The floating stick goes home by itself; the layout reset leaves it.
        plain(ROLE_MOVE, Px(0), Px(0));
        m_controls.back().movable = false;
        plain(ROLE_SHOOT, End(75), End(70));
        plain(ROLE_SHOOT_SECOND, End(70), End(125));
        AddArea(ROLE_ROTATE); // look area
        sprite(ROLE_JUMP, 8, 9, End(75), End(70));
        sprite(ROLE_IRON_SIGHT, 6, 7, End(75), End(70));
        sprite(ROLE_RUSH, 57, 57, Start(60), End(70));
        sprite(ROLE_POWERS, 3, 30, End(75), End(70));
        break;
    default:
        break;
    }
}

void CTableControlScheme::Add(std::unique_ptr<CButton> control, int32_t role, SCoord x, SCoord y) {
    SEntry entry;
    entry.control = std::move(control);
    entry.role = role;
    entry.x = x;
    entry.y = y;
    const int32_t px = DefaultX(entry);
    const int32_t py = DefaultY(entry);
    entry.control->SetX(px);
    entry.control->SetY(py);
    entry.control->SetHomeX(px);
    entry.control->SetHomeY(py);
    m_controls.push_back(std::move(entry));
}

void CTableControlScheme::AddArea(int32_t role) {
    Add(std::make_unique<CButton>(0, 0), role, {}, {});
    SEntry& entry = m_controls.back();
    entry.painted = false;
    entry.movable = false;
    entry.mirrored = false;
}

void CTableControlScheme::AddSprite(int32_t role, int32_t frame, int32_t pressedFrame, SCoord x, SCoord y) {
    Add(std::make_unique<CButtonSpr>(0, 0, CControlScheme::kSpriteFile, frame, pressedFrame), role, x, y);
    m_controls.back().flips = true;
}

int32_t CTableControlScheme::DefaultX(const SEntry& entry) const {
    const int32_t x = Resolve(entry.x.value, entry.x.scaled, entry.x.fromEnd, GetLayoutScaleX(), ScreenWidth);
    return m_leftHanded && Mirrors() && entry.mirrored ? ScreenWidth - x : x;
}

int32_t CTableControlScheme::DefaultY(const SEntry& entry) {
    return Resolve(entry.y.value, entry.y.scaled, entry.y.fromEnd, GetLayoutScaleY(), ScreenHeight);
}

CButton* CTableControlScheme::GetRoleControl(ERole role) const {
    for (const SEntry& entry : m_controls) {
        if (entry.role == role) {
            return entry.control.get();
        }
    }
    return nullptr;
}

void CTableControlScheme::Paint(int32_t alpha) {
    // Schemes 1, 3 and 5 draw their controls whatever their state; the others only enabled ones.
    const bool always = m_index == 1 || m_index == 3 || m_index == 5;
    for (const SEntry& entry : m_controls) {
        if (entry.painted && (always || entry.control->IsEnabled())) {
            entry.control->Paint(alpha);
        }
    }
}

void CTableControlScheme::Activate(bool on) {
    if (m_index == 0) {
        // Only the role controls; the tilt move source comes with the device-motion processor.
        for (const SEntry& entry : m_controls) {
            entry.control->SetEnabled(on);
        }
        return;
    }
    if (!Mirrors()) {
        for (const SEntry& entry : m_controls) {
            entry.control->SetEnabled(on);
        }
        return;
    }
    for (const SEntry& entry : m_controls) {
        if (entry.role == ROLE_POWERS) {
            // Powers are a campaign feature: a multiplayer game keeps the selector off.
            entry.control->SetEnabled(on && !GameMpManager::IsMultiplayerGame());
        } else if (entry.role >= 0) {
            entry.control->SetEnabled(on);
        }
    }
}

void CTableControlScheme::SetEditMode(bool on) {
    for (const SEntry& entry : m_controls) {
        if (entry.painted) {
            entry.control->SetEditMode(on);
        }
    }
}

void CTableControlScheme::ResetLayout() {
    for (const SEntry& entry : m_controls) {
        if (entry.movable) {
            entry.control->SetX(DefaultX(entry));
            entry.control->SetY(DefaultY(entry));
        }
    }
}

void CTableControlScheme::SetLeftHanded(bool on) {
    if (Mirrors() && on != m_leftHanded) {
        for (const SEntry& entry : m_controls) {
            if (entry.role < 0 || !entry.mirrored) {
                continue;
            }
            entry.control->SetX(ScreenWidth - entry.control->GetX());
            if (entry.flips) {
                static_cast<CButtonSpr*>(entry.control.get())->SetFlip(on);
            }
        }
    }
    m_leftHanded = on;
}

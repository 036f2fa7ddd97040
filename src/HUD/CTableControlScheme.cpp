/*
 * Builds the controls of one of seven touch or tilt layouts, chosen by index, and places, paints,
 * enables and mirrors them. The constructor fills m_controls with entries that hold a control, its
 * role, its unresolved default place and flags, and the other methods walk that list and let the
 * flags decide whom they reach. The tilt source and the turn wheel live outside the list and are
 * handled on their own. Any other index gives a scheme without controls.
 */
#include "HUD/CTableControlScheme.h"

#include "Device/ScreenSize.h"
#include "Game/DeviceMotion.h"
#include "Game/GameDelegateServices.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CDoubleTapStick.h"
#include "HUD/CEventButton.h"
#include "HUD/CFloatingStick.h"
#include "HUD/CLookArea.h"
#include "HUD/CMovementButton.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CSweepSelector.h"
#include "HUD/CTapShootArea.h"
#include "HUD/CTiltAimSource.h"
#include "HUD/CTiltMoveSource.h"
#include "HUD/CTurnWheelZone.h"
#include "HUD/CVirtualStick.h"
#include "HUD/LayoutScale.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CGameSettings.h"

namespace {

// Places in pixels of the 480 x 320 screen, and in layout units from the screen's start or end.
struct SPlace {
    // A pixel count, or layout units when scaled is set; fromEnd measures it back from the right
    // or bottom edge.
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

// The screen's whole height between two fifths of its width.
CTouchZone::Rect ScreenFifths(int32_t from, int32_t to) {
    return CTouchZone::Rect{static_cast<int16_t>(from * ScreenWidth / 5), 0, static_cast<int16_t>(to * ScreenWidth / 5),
                            static_cast<int16_t>(ScreenHeight)};
}

// The scale applies to the distance, not to the screen size, and the fraction is dropped last: 75
// units from the end at scale 1.5 on 720 pixels is 720 - 112.5, which becomes 607.
int32_t Resolve(float value, bool scaled, bool fromEnd, float scale, int32_t size) {
    const float pixels = scaled ? value * scale : value;
    return static_cast<int32_t>(fromEnd ? static_cast<float>(size) - pixels : pixels);
}

} // namespace

CTableControlScheme::CTableControlScheme(int32_t index) : m_index(index) {
    const auto coord = [](SPlace place) { return SCoord{place.value, place.scaled, place.fromEnd}; };
    const auto place = [this, &coord](std::unique_ptr<CButton> control, int32_t role, SPlace x, SPlace y) {
        Add(std::move(control), role, coord(x), coord(y));
    };
    const auto fire = [&place](int32_t role, SPlace x, SPlace y) {
        place(std::make_unique<CEventButton>(0, 0, 29, 30), role, x, y);
    };
    const auto secondFire = [&place](SPlace x, SPlace y) {
        place(std::make_unique<CEventButton>(0, 0, 31, 32), ROLE_SHOOT_SECOND, x, y);
    };
    const auto sprite = [this, &coord](int32_t role, int32_t frame, int32_t pressed, SPlace x, SPlace y) {
        AddSprite(role, frame, pressed, coord(x), coord(y));
    };
    const auto powers = [this, &coord](SPlace x, SPlace y) { AddPowersSelector(coord(x), coord(y)); };
    // Works on the control added last and casts it unchecked, so it may only follow a call that
    // added a CEventButton. A size of 60 at scales 2 and 1.5 becomes 120 by 90.
    const auto touchSize = [this](float size) {
        static_cast<CEventButton*>(m_controls.back().control.get())
            ->SetTouchSize(static_cast<int32_t>(size * GetLayoutScaleX()),
                           static_cast<int32_t>(size * GetLayoutScaleY()));
    };
    switch (index) {
    case 0:
        place(std::make_unique<CVirtualStick>(0, 0), ROLE_ROTATE, Px(60), Px(250)); // look stick
        m_tilt = std::make_unique<CTiltMoveSource>();
        fire(ROLE_SHOOT, Px(410), Px(255));
        break;
    case 1:
        // A role of -1 leaves a control out of the left-handed mirroring and out of the role loop
        // in Activate. Schemes 1, 3 and 5 give no control a role.
        place(std::make_unique<CDoubleTapStick>(0, 0), -1, Px(60), Px(250)); // move stick
        m_tilt = std::make_unique<CTiltAimSource>();
        fire(-1, Px(410), Px(255));
        break;
    case 2:
        place(std::make_unique<CVirtualStick>(0, 0), ROLE_ROTATE, End(75), End(70));   // look stick
        place(std::make_unique<CDoubleTapStick>(0, 0), ROLE_MOVE, Start(60), End(70)); // move stick
        secondFire(End(70), End(125));
        // Shooting is done by tapping the screen here, so ROLE_SHOOT belongs to an unpainted area
        // instead of a fire button.
        AddArea(std::make_unique<CTapShootArea>(), ROLE_SHOOT);
        sprite(ROLE_JUMP, 8, 9, End(70), End(70));
        sprite(ROLE_IRON_SIGHT, 6, 7, End(75), End(70));
        sprite(ROLE_RUSH, 57, 57, Start(60), End(70));
        powers(End(75), End(70));
        break;
    case 3:
        m_tilt = std::make_unique<CTiltAimSource>();
        fire(-1, Px(30), Px(255));
        place(std::make_unique<CMoveForwardButton>(0, 0), -1, Px(450), Px(255));
        place(std::make_unique<CStrafeLeftButton>(0, 0), -1, Px(30), Px(160));
        place(std::make_unique<CStrafeRightButton>(0, 0), -1, Px(450), Px(160));
        break;
    case 4:
        place(std::make_unique<CDoubleTapStick>(0, 0), ROLE_MOVE, Start(60), End(70));
        fire(ROLE_SHOOT, End(75), End(70));
        touchSize(60.0f);
        secondFire(End(70), End(125));
        // SetLookAreaSize can resize this area later; it finds it by ROLE_ROTATE.
        AddArea(std::make_unique<CLookArea>(), ROLE_ROTATE);
        sprite(ROLE_JUMP, 8, 9, End(75), End(70));
        sprite(ROLE_IRON_SIGHT, 6, 7, End(75), End(70));
        sprite(ROLE_RUSH, 57, 57, Start(60), End(70));
        powers(End(75), End(70));
        break;
    case 5:
        place(std::make_unique<CDoubleTapStick>(0, 0), -1, Px(60), Px(250)); // move stick
        fire(-1, Px(435), Px(277));
        // The wheel is not an entry of m_controls, so edit mode, the layout reset and mirroring do
        // not reach it.
        m_turnWheel = std::make_unique<CTurnWheelZone>();
        break;
    case 6:
        // The floating stick starts at its home and goes back there by itself; the layout reset leaves it.
        place(std::make_unique<CFloatingStick>(), ROLE_MOVE, Start(CFloatingStick::kHomeX),
              Start(CFloatingStick::kHomeY));
        // Both lines change the entry just added and must stay directly behind it. Priority 0
        // takes back what Add gave the stick and puts it level with the look area, below the
        // buttons.
        m_controls.back().movable = false;
        m_controls.back().control->SetPriority(0);
        fire(ROLE_SHOOT, End(75), End(70));
        touchSize(50.0f);
        secondFire(End(70), End(125));
        AddArea(std::make_unique<CLookArea>(), ROLE_ROTATE);
        // The look area leaves the floating stick's part of the screen to it.
        m_controls.back().control->SetTouchRect(ScreenFifths(2, 5));
        sprite(ROLE_JUMP, 8, 9, End(75), End(70));
        sprite(ROLE_IRON_SIGHT, 6, 7, End(75), End(70));
        sprite(ROLE_RUSH, 57, 57, Start(60), End(70));
        powers(End(75), End(70));
        break;
    default:
        break;
    }
}

CTableControlScheme::~CTableControlScheme() = default;

// Resolves the default place once for both position and home, and keeps the unresolved coordinates
// in the entry so that ResetLayout can work them out again. The control must not be null.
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
    // On the touch-screen schemes the controls stand above the whole-screen tap and look areas.
    entry.control->SetPriority(Mirrors() ? 1 : 0);
    // The entry is moved from here, so callers that adjust flags go through m_controls.back().
    // Growing the vector can move its entries, so a reference to one must not be held across
    // another Add.
    m_controls.push_back(std::move(entry));
}

void CTableControlScheme::AddArea(std::unique_ptr<CButton> area, int32_t role) {
    Add(std::move(area), role, {}, {});
    SEntry& entry = m_controls.back();
    entry.control->SetPriority(0);
    // Without these flags the area would be painted and put in edit mode, moved by ResetLayout and
    // mirrored with the buttons. Scheme 6 swaps its areas' sides by setting their rectangles
    // instead.
    entry.painted = false;
    entry.movable = false;
    entry.mirrored = false;
}

void CTableControlScheme::AddSprite(int32_t role, int32_t frame, int32_t pressedFrame, SCoord x, SCoord y) {
    Add(std::make_unique<CButtonSpr>(0, 0, CControlScheme::kSpriteFile, frame, pressedFrame), role, x, y);
    // Lets SetLeftHanded turn the picture round as well as move the control.
    m_controls.back().flips = true;
}

void CTableControlScheme::AddPowersSelector(SCoord x, SCoord y) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    // Without a sprite manager the selector is still made, with a null sheet, so the scheme keeps
    // its ROLE_POWERS entry.
    CSprite* sheet = sprites != nullptr ? sprites->GetSprite(kSpriteFile) : nullptr;
    auto selector = std::make_unique<CSweepSelector>(0, 0, sheet, 3, 30, 1);
    selector->singleItemFrame = 3;
    selector->singleItemPressedFrame = 30;
    selector->leftMargin = 10;
    selector->rightMargin = 10;
    // The empty name names no sound: choosing a power is silent.
    selector->SetSound("");
    Add(std::move(selector), ROLE_POWERS, x, y);
    m_controls.back().flips = true;
}

// Other control types are passed over silently, so a new kind of control marked as flipping also
// needs a branch here.
void CTableControlScheme::SetFlip(CButton& control, bool flip) {
    if (auto* button = dynamic_cast<CButtonSpr*>(&control)) {
        button->SetFlip(flip);
    } else if (auto* selector = dynamic_cast<CSweepSelector*>(&control)) {
        selector->SetFlip(flip);
    }
}

int32_t CTableControlScheme::DefaultX(const SEntry& entry) const {
    const int32_t x = Resolve(entry.x.value, entry.x.scaled, entry.x.fromEnd, GetLayoutScaleX(), ScreenWidth);
    // With a width of 480, a default x of 405 becomes 75 for the left hand. Entries not marked as
    // mirrored, and schemes that do not mirror, keep their x.
    return m_leftHanded && Mirrors() && entry.mirrored ? ScreenWidth - x : x;
}

int32_t CTableControlScheme::DefaultY(const SEntry& entry) {
    return Resolve(entry.y.value, entry.y.scaled, entry.y.fromEnd, GetLayoutScaleY(), ScreenHeight);
}

// Returns the first entry with the role, or null when the scheme has none. The scheme keeps
// ownership. Callers here that use the result unchecked first test the index of a scheme whose
// constructor adds that role.
CButton* CTableControlScheme::GetRoleControl(ERole role) const {
    for (const SEntry& entry : m_controls) {
        if (entry.role == role) {
            return entry.control.get();
        }
    }
    return nullptr;
}

// Controls are painted in the order they were added, so later ones lie over earlier ones, and the
// turn wheel comes last.
void CTableControlScheme::Paint(int32_t alpha) {
    // Schemes 1, 3 and 5 draw their controls whatever their state; the others only enabled ones.
    const bool always = m_index == 1 || m_index == 3 || m_index == 5;
    for (const SEntry& entry : m_controls) {
        if (entry.painted && (always || entry.control->IsEnabled())) {
            entry.control->Paint(alpha);
        }
    }
    if (m_turnWheel != nullptr) {
        m_turnWheel->Paint(alpha);
    }
}

void CTableControlScheme::Activate(bool on) {
    if (m_index == 0) {
        // Scheme 0 steers by tilt alone: device motion stays off while it is on.
        const CGameSettings* settings = CGameSettings::Get();
        // When the scheme goes off, motion follows the player's gyro setting, and missing settings
        // count as off.
        const bool motion = !on && settings != nullptr && settings->useGyro;
        // Turning motion on is always passed along; turning it off is passed along only when a
        // motion manager exists.
        if (motion || HasMotionManager()) {
            SetDeviceMotionEnabled(motion);
        }
    }
    if (m_tilt != nullptr) {
        // The tilt schemes steer by the accelerometer while they are on.
        m_tilt->SetActive(on);
        SetAccelerometerEnabled(on);
    }
    // Schemes that do not mirror enable every entry, including those with role -1, and do not run
    // the base's Activate.
    if (!Mirrors()) {
        for (const SEntry& entry : m_controls) {
            entry.control->SetEnabled(on);
        }
        if (m_turnWheel != nullptr) {
            m_turnWheel->SetEnabled(on);
        }
        return;
    }
    CControlScheme::Activate(on);
    // This loop comes after the base's Activate, so the states set here are the ones that last.
    // Unpainted areas are included, as they have roles too.
    for (const SEntry& entry : m_controls) {
        if (entry.role == ROLE_POWERS) {
            // Powers are a campaign feature: a multiplayer game keeps the selector off.
            entry.control->SetEnabled(on && !GameMpManager::IsMultiplayerGame());
        } else if (entry.role >= 0) {
            entry.control->SetEnabled(on);
        }
    }
}

// The painted flag decides here, not the movable one, so the floating stick enters edit mode
// although ResetLayout leaves it in place.
void CTableControlScheme::SetEditMode(bool on) {
    for (const SEntry& entry : m_controls) {
        if (entry.painted) {
            entry.control->SetEditMode(on);
        }
    }
}

// Places are resolved again with the present scale and handedness, so a left-handed layout returns
// to mirrored defaults. Homes stay as they are.
void CTableControlScheme::ResetLayout() {
    for (const SEntry& entry : m_controls) {
        if (entry.movable) {
            entry.control->SetX(DefaultX(entry));
            entry.control->SetY(DefaultY(entry));
        }
    }
}

void CTableControlScheme::SetLeftHanded(bool on) {
    // Mirroring starts from the present x, so a second call with the same value would undo the
    // first; comparing with m_leftHanded prevents that.
    if (Mirrors() && on != m_leftHanded) {
        for (const SEntry& entry : m_controls) {
            if (entry.role < 0 || !entry.mirrored) {
                continue;
            }
            // Using the present x rather than the default keeps a layout the player has changed:
            // on 480 pixels a control at 100 goes to 380, and switching back returns it to 100.
            entry.control->SetX(ScreenWidth - entry.control->GetX());
            if (entry.flips) {
                SetFlip(*entry.control, on);
            }
        }
        if (m_index == 6) {
            // The floating stick's part of the screen changes sides; the look area takes the rest.
            GetRoleControl(ROLE_MOVE)->SetTouchRect(on ? ScreenFifths(3, 5) : ScreenFifths(0, 2));
            GetRoleControl(ROLE_ROTATE)->SetTouchRect(on ? ScreenFifths(0, 3) : ScreenFifths(2, 5));
        }
    }
    // Stored even when nothing was mirrored, and only after the comparison above has used the old
    // value.
    m_leftHanded = on;
}

// Applies to scheme 4 only. The area starts at the screen's top-left corner, and both sizes must
// fit in 16 bits.
void CTableControlScheme::SetLookAreaSize(int32_t width, int32_t height) {
    if (m_index == 4) {
        GetRoleControl(ROLE_ROTATE)->SetTouchRect(
            CTouchZone::Rect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)});
    }
}

// While on, the look area also covers the floating stick's part of the screen. SetLeftHanded sets
// this rectangle too, so a change of hand during full-screen look brings back the three-fifths
// area until this is called again.
void CTableControlScheme::SetFullScreenLook(bool on) {
    if (m_index != 6) {
        return;
    }
    if (on) {
        GetRoleControl(ROLE_ROTATE)->SetTouchRect(ScreenFifths(0, 5));
    } else {
        // The side depends on the hand: fifths 0 to 3 for the left, 2 to 5 for the right, matching
        // what SetLeftHanded sets.
        GetRoleControl(ROLE_ROTATE)->SetTouchRect(m_leftHanded ? ScreenFifths(0, 3) : ScreenFifths(2, 5));
    }
}

#pragma once

#include "HUD/CButton.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CMotionAimSource;

namespace vantor::io {
class IReadFile;
class IWriteFile;
} // namespace vantor::io

// One complete set of in-game controls: which controls steer the player, where they sit, and how they are
// enabled, painted, edited, mirrored for left-handed play, saved and restored. The level builds the seven
// schemes (Create with 0 to 6) and owns them; the level interface uses the one of the player's control
// setting. Eight roles address single controls: move, rotate (look), shoot, second shoot, jump, iron sight,
// rush and powers; a scheme answers each with one of its controls or none.
class CControlScheme {
public:
    enum ERole : int32_t {
        ROLE_MOVE = 0,
        ROLE_ROTATE,
        ROLE_SHOOT,
        ROLE_SHOOT_SECOND,
        ROLE_JUMP,
        ROLE_IRON_SIGHT,
        ROLE_RUSH,
        ROLE_POWERS,
        ROLE_COUNT
    };
    static constexpr int32_t kSchemeCount = 7;
    // The sheet the schemes' and the interfaces' sprite buttons are drawn from.
    static constexpr const char* kSpriteFile = "controls.bsprite";
    // One enabled byte per role.
    using EnabledStates = std::array<uint8_t, ROLE_COUNT>;

    // Makes the motion aim source, which takes the device-motion processor's listener place.
    CControlScheme();
    CControlScheme(const CControlScheme&) = delete;
    CControlScheme& operator=(const CControlScheme&) = delete;
    virtual ~CControlScheme();

    // The scheme of that index (0 to 6) with its controls at their default places; null for another index.
    static std::unique_ptr<CControlScheme> Create(int32_t index);

    // Paints the visible controls with the opacity (0 to 255).
    virtual void Paint(int32_t /*alpha*/) {}
    // Switches the whole scheme on or off; the base switches the motion aim source (on only when the player's
    // settings aim by device motion).
    virtual void Activate(bool on) { SwitchMotionAim(on); }
    virtual void SetEditMode(bool /*on*/) {}
    // Every movable control back to its default place.
    virtual void ResetLayout() {}
    // The layout record: the left-handed byte, then the record of each role's control in role order.
    virtual bool SaveLayout(vantor::io::IWriteFile& file) const;
    // Restores the byte as stored, without mirroring; false when the record is cut short.
    virtual bool LoadLayout(vantor::io::IReadFile& file);
    virtual EnabledStates GetEnabledStates() const;
    virtual void SetEnabledStates(const EnabledStates& states);
    // The control of a role, or null.
    virtual CButton* GetRoleControl(ERole /*role*/) const { return nullptr; }
    CButton* GetMoveControl() const { return GetRoleControl(ROLE_MOVE); }
    CButton* GetRotateControl() const { return GetRoleControl(ROLE_ROTATE); }
    CButton* GetShootControl() const { return GetRoleControl(ROLE_SHOOT); }
    CButton* GetShootSecondControl() const { return GetRoleControl(ROLE_SHOOT_SECOND); }
    CButton* GetJumpControl() const { return GetRoleControl(ROLE_JUMP); }
    CButton* GetIronSightControl() const { return GetRoleControl(ROLE_IRON_SIGHT); }
    CButton* GetRushControl() const { return GetRoleControl(ROLE_RUSH); }
    CButton* GetPowersControl() const { return GetRoleControl(ROLE_POWERS); }
    // Recomputes the touch rectangle of every role control.
    virtual void UpdateTouchRects();
    // Mirrors the layout for left-handed play; the base only stores the byte.
    virtual void SetLeftHanded(bool on) { m_leftHanded = on; }
    bool IsLeftHanded() const { return m_leftHanded; }
    virtual void SetLookAreaSize(int32_t /*width*/, int32_t /*height*/) {}
    virtual void SetFullScreenLook(bool /*on*/) {}
    // The scheme's flag switch, which the level sets while the player mans a vehicle's gun.
    void SetFlag(bool on) { m_flag = on; }
    bool IsFlagSet() const { return m_flag; }

    // Enables or disables the control of one role, when the scheme has one (so scripts switch roles blindly).
    void EnableControl(ERole role, bool on);
    void EnableMoveControl(bool on) { EnableControl(ROLE_MOVE, on); }
    void EnableRotateControl(bool on) { EnableControl(ROLE_ROTATE, on); }
    void EnableShootControl(bool on) { EnableControl(ROLE_SHOOT, on); }
    void EnableShootSecondControl(bool on) { EnableControl(ROLE_SHOOT_SECOND, on); }
    void EnableJumpControl(bool on) { EnableControl(ROLE_JUMP, on); }
    void EnableIronSightControl(bool on) { EnableControl(ROLE_IRON_SIGHT, on); }
    void EnableRushControl(bool on) { EnableControl(ROLE_RUSH, on); }
    void EnablePowersControl(bool on) { EnableControl(ROLE_POWERS, on); }

    // The move control's two steering flags (1 and 2; a vehicle seat switches them by its control mode).
    // Another flag number is ignored and reads false.
    void SetMoveSteeringFlag(int32_t which, bool on);
    bool GetMoveSteeringFlag(int32_t which) const;

protected:
    // The motion aim source on when on is true and the player's settings aim by device motion, else off.
    void SwitchMotionAim(bool on);

    bool m_leftHanded = false;
    std::array<bool, 2> m_moveSteeringFlags{true, true};
    bool m_flag = false;
    std::unique_ptr<CMotionAimSource> m_motionAim;
};

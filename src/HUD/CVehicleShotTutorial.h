#pragma once

#include "HUD/CActionTutorial.h"
#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"

// The vehicles' gun lessons: the hint of "controls.bsprite" takes the place of the shoot control (machine
// guns) or the second shoot control (rockets), which still takes the touches, until the vehicle reports the
// shot through the normal interface's action flag.
class CVehicleShotTutorial : public CActionTutorial {
public:
    CVehicleShotTutorial(CTutorialStep::EKind kind, CLevel* level, int32_t action, CControlScheme::ERole role,
                         int hintAnimation)
        : CActionTutorial(kind, level), m_action(action), m_role(role), m_hintAnimation(hintAnimation) {}

    void Start(int32_t durationMs) override;

protected:
    bool HasActed() const override { return IsActionDone(m_action); }
    void RestoreOnFinish() override;

private:
    CButton* Control() const;

    int32_t m_action;
    CControlScheme::ERole m_role;
    int m_hintAnimation;
};

class CJeepMachineGunTutorial : public CVehicleShotTutorial {
public:
    explicit CJeepMachineGunTutorial(CLevel* level)
        : CVehicleShotTutorial(CTutorialStep::KIND_JEEP_MACHINE_GUN, level, CLevelInterfaceNormal::ACTION_JEEP_GUN,
                               CControlScheme::ROLE_SHOOT, 6) {}
};

class CJeepRocketTutorial : public CVehicleShotTutorial {
public:
    explicit CJeepRocketTutorial(CLevel* level)
        : CVehicleShotTutorial(CTutorialStep::KIND_JEEP_ROCKET, level, CLevelInterfaceNormal::ACTION_JEEP_ROCKET,
                               CControlScheme::ROLE_SHOOT_SECOND, 7) {}
};

class CMechMachineGunTutorial : public CVehicleShotTutorial {
public:
    explicit CMechMachineGunTutorial(CLevel* level)
        : CVehicleShotTutorial(CTutorialStep::KIND_MECH_MACHINE_GUN, level, CLevelInterfaceNormal::ACTION_MECH_GUN,
                               CControlScheme::ROLE_SHOOT, 6) {}
};

class CMechRocketTutorial : public CVehicleShotTutorial {
public:
    explicit CMechRocketTutorial(CLevel* level)
        : CVehicleShotTutorial(CTutorialStep::KIND_MECH_ROCKET, level, CLevelInterfaceNormal::ACTION_MECH_ROCKET,
                               CControlScheme::ROLE_SHOOT_SECOND, 7) {}
};

/*
 * Turns a step number into the popup object for that step. One switch pairs each listed
 * CTutorialStep kind with its own class, so a caller works with the common CTutorialStepPopup and
 * need not know the concrete types. Nothing is cached or shared: a call with a known kind builds a
 * fresh popup, which the caller then owns.
 */
#include "HUD/TutorialSteps.h"

#include "HUD/CChangeWeaponTutorial.h"
#include "HUD/CDetonateTutorial.h"
#include "HUD/CGrenadeTutorial.h"
#include "HUD/CIronSightTutorial.h"
#include "HUD/CJumpTutorial.h"
#include "HUD/CMoveTutorial.h"
#include "HUD/CReloadTutorial.h"
#include "HUD/CRotateTutorial.h"
#include "HUD/CRushTutorial.h"
#include "HUD/CShieldTutorial.h"
#include "HUD/CShootTutorial.h"
#include "HUD/CPowerTutorial.h"
#include "HUD/CVehicleShotTutorial.h"

// Each case returns a pointer to a derived popup that converts to the base pointer, so
// CTutorialStepPopup needs a virtual destructor for the popup to be destroyed correctly. The level
// is passed on unchecked. A kind added to the enum needs a case here too, or it ends in the
// default branch.
std::unique_ptr<CTutorialStepPopup> MakeTutorialStepPopup(int32_t kind, CLevel* level) {
    switch (kind) {
    case CTutorialStep::KIND_ROTATE:
        return std::make_unique<CRotateTutorial>(level);
    case CTutorialStep::KIND_MOVE:
        return std::make_unique<CMoveTutorial>(level);
    case CTutorialStep::KIND_JUMP:
        return std::make_unique<CJumpTutorial>(level);
    case CTutorialStep::KIND_SHOOT:
        return std::make_unique<CShootTutorial>(level);
    case CTutorialStep::KIND_RELOAD:
        return std::make_unique<CReloadTutorial>(level);
    case CTutorialStep::KIND_CHANGE_WEAPON:
        return std::make_unique<CChangeWeaponTutorial>(level);
    case CTutorialStep::KIND_SHIELD:
        return std::make_unique<CShieldTutorial>(level);
    case CTutorialStep::KIND_GRENADE:
        return std::make_unique<CGrenadeTutorial>(level);
    case CTutorialStep::KIND_DETONATE:
        return std::make_unique<CDetonateTutorial>(level);
    case CTutorialStep::KIND_RUSH:
        return std::make_unique<CRushTutorial>(level);
    case CTutorialStep::KIND_IRON_SIGHT:
        return std::make_unique<CIronSightTutorial>(level);
    case CTutorialStep::KIND_SPECIAL_POWER:
        return std::make_unique<CSpecialPowerTutorial>(level);
    case CTutorialStep::KIND_JEEP_MACHINE_GUN:
        return std::make_unique<CJeepMachineGunTutorial>(level);
    case CTutorialStep::KIND_JEEP_ROCKET:
        return std::make_unique<CJeepRocketTutorial>(level);
    case CTutorialStep::KIND_MECH_MACHINE_GUN:
        return std::make_unique<CMechMachineGunTutorial>(level);
    case CTutorialStep::KIND_MECH_ROCKET:
        return std::make_unique<CMechRocketTutorial>(level);
    default:
        return nullptr;
    }
}

/*
 * Builds one compile-time table with a row per component data class, then serves it in two ways:
 * as a read-only view for code that wants to walk the records, and as the source for registering
 * their makers with the component factory. Both uses read the same array, so the set that can be
 * created by type id and the set that tools can inspect stay the same. The table holds constants
 * and function pointers only; no record object exists until a maker is called. Registration has to
 * run before anything asks the factory for one of these records by type id.
 */
#include "Objects/Records/RegisterComponentRecords.h"

#include "Objects/ComponentFactory.h"
#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentAI_Config.h"
#include "Objects/Records/CComponentAchievementData.h"
#include "Objects/Records/CComponentActor.h"
#include "Objects/Records/CComponentActorSounds.h"
#include "Objects/Records/CComponentActorWeapon.h"
#include "Objects/Records/CComponentActor_Config.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAirNavigation.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"
#include "Objects/Records/CComponentAlign.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBigSpiderAi.h"
#include "Objects/Records/CComponentBigSpiderAi_Config.h"
#include "Objects/Records/CComponentBreakable.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinCollisionBox.h"
#include "Objects/Records/CComponentBuiltinCollisionPlane.h"
#include "Objects/Records/CComponentBuiltinColors.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentBuiltinCylinder.h"
#include "Objects/Records/CComponentBuiltinEffect.h"
#include "Objects/Records/CComponentBuiltinGroup.h"
#include "Objects/Records/CComponentBuiltinIrradianceVolume.h"
#include "Objects/Records/CComponentBuiltinNavMesh.h"
#include "Objects/Records/CComponentBuiltinNavMeshAuto.h"
#include "Objects/Records/CComponentBuiltinNavSpace.h"
#include "Objects/Records/CComponentBuiltinPlane.h"
#include "Objects/Records/CComponentBuiltinSkyBox.h"
#include "Objects/Records/CComponentBuiltinTerrain.h"
#include "Objects/Records/CComponentBuiltinWaypointBox.h"
#include "Objects/Records/CComponentCannonAI.h"
#include "Objects/Records/CComponentCapturePoint.h"
#include "Objects/Records/CComponentCarAI.h"
#include "Objects/Records/CComponentCarAI_Config.h"
#include "Objects/Records/CComponentCarPhysics.h"
#include "Objects/Records/CComponentCharacterShadowPlane.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentCollisionTypesInfos.h"
#include "Objects/Records/CComponentColorMask.h"
#include "Objects/Records/CComponentConsumablesData.h"
#include "Objects/Records/CComponentCover.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Objects/Records/CComponentCybertoothAi_Config.h"
#include "Objects/Records/CComponentDamage.h"
#include "Objects/Records/CComponentDamageEmitter.h"
#include "Objects/Records/CComponentDifficultyLevels.h"
#include "Objects/Records/CComponentDisplayMeshTemplate.h"
#include "Objects/Records/CComponentDoorAI.h"
#include "Objects/Records/CComponentDroneAI.h"
#include "Objects/Records/CComponentDropShipAI.h"
#include "Objects/Records/CComponentEditorMesh.h"
#include "Objects/Records/CComponentEffects.h"
#include "Objects/Records/CComponentEffectsLocal.h"
#include "Objects/Records/CComponentElevatorAI.h"
#include "Objects/Records/CComponentEnemyGrenades.h"
#include "Objects/Records/CComponentEnemyGroup.h"
#include "Objects/Records/CComponentFlag.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Objects/Records/CComponentGrenade.h"
#include "Objects/Records/CComponentGrenadeData.h"
#include "Objects/Records/CComponentGrenadeTrigger.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentHFSM.h"
#include "Objects/Records/CComponentHFSMController.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentHomeBase.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentIrradianceVolume.h"
#include "Objects/Records/CComponentJump.h"
#include "Objects/Records/CComponentJumpPad.h"
#include "Objects/Records/CComponentLaserTurretAI.h"
#include "Objects/Records/CComponentLensFlareParams.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentLevelSplit.h"
#include "Objects/Records/CComponentLevelStatistics.h"
#include "Objects/Records/CComponentLight.h"
#include "Objects/Records/CComponentLinkObject.h"
#include "Objects/Records/CComponentLinkedObjects.h"
#include "Objects/Records/CComponentMPChatInfo.h"
#include "Objects/Records/CComponentMPGameMode.h"
#include "Objects/Records/CComponentMPKillchains.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPLevels.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPMusics.h"
#include "Objects/Records/CComponentMPPowerUp.h"
#include "Objects/Records/CComponentMPRadarDefines.h"
#include "Objects/Records/CComponentMPRankLevel.h"
#include "Objects/Records/CComponentMPSoundFiles.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTablePresets.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Objects/Records/CComponentMPVisibility.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Objects/Records/CComponentMachineGunAI.h"
#include "Objects/Records/CComponentMaterial.h"
#include "Objects/Records/CComponentMechAI.h"
#include "Objects/Records/CComponentMechAI_Config.h"
#include "Objects/Records/CComponentMenuAnimation.h"
#include "Objects/Records/CComponentMenuColor.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuMultiOptionTexts.h"
#include "Objects/Records/CComponentMenuSlide.h"
#include "Objects/Records/CComponentMenuSprites.h"
#include "Objects/Records/CComponentMenuSweepFrames.h"
#include "Objects/Records/CComponentMenuSweepStrings.h"
#include "Objects/Records/CComponentMenuTableProps.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentMetaZone.h"
#include "Objects/Records/CComponentMotion.h"
#include "Objects/Records/CComponentMotionOnPath.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/Records/CComponentNPCBarksManager.h"
#include "Objects/Records/CComponentNPCStatic.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Objects/Records/CComponentNavPoint.h"
#include "Objects/Records/CComponentPath.h"
#include "Objects/Records/CComponentPatrolPoint.h"
#include "Objects/Records/CComponentPhysicsCollision.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Objects/Records/CComponentPlayerBikeComponent.h"
#include "Objects/Records/CComponentPlayerBikeConfig.h"
#include "Objects/Records/CComponentPlayerCarComponent.h"
#include "Objects/Records/CComponentPlayerCaughtComponent.h"
#include "Objects/Records/CComponentPlayerCinematicComponent.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerControlledFlyComponent.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Objects/Records/CComponentPlayerLimitedControlComponent.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
#include "Objects/Records/CComponentPlayerMultiplayerComponent.h"
#include "Objects/Records/CComponentPlayerSentinelComponent.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Objects/Records/CComponentRemoteMech.h"
#include "Objects/Records/CComponentRemotePlayer.h"
#include "Objects/Records/CComponentRemoteWeapon.h"
#include "Objects/Records/CComponentRemoteObject.h"
#include "Objects/Records/CComponentRunScript.h"
#include "Objects/Records/CComponentSkinColorPreset.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Objects/Records/CComponentSoundEmitter.h"
#include "Objects/Records/CComponentSpawnManager.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/Records/CComponentTeleport.h"
#include "Objects/Records/CComponentTentacleAI.h"
#include "Objects/Records/CComponentThrowMotion.h"
#include "Objects/Records/CComponentTrigger.h"
#include "Objects/Records/CComponentTutorial.h"
#include "Objects/Records/CComponentUpgradeObject.h"
#include "Objects/Records/CComponentUpgradesManager.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Objects/Records/CComponentVehicleCarAI.h"
#include "Objects/Records/CComponentVehicleImpact.h"
#include "Objects/Records/CComponentWayPtNavigation.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Objects/Records/CComponentZoneFog.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Objects/Records/CComponentZonesOcclusion.h"

namespace {

// Derives a whole table row from the class alone, so the id, maker, layout and address conversion
// in a row cannot belong to different classes. T has to be a complete type here, which is why each
// record's header is included above, and it must be default constructible, offer kTypeId and
// convert to IComponentData*. A class that misses one of these stops the build at its table line.
// For CComponentZoneFog the row carries type id 5 and a maker that yields a fog record with its
// member defaults, such as enabled false and no quality entries.
template <class T> constexpr SComponentRecordClass RecordClass() {
    // The values follow the member order of SComponentRecordClass: typeId, make, layout, fields.
    // Neither lambda captures anything, so each converts to a plain function pointer and the row
    // can be a compile-time constant; a capture would break that. The maker returns a raw pointer
    // from new, so whoever calls it takes over the object. LayoutOf is stored by address and not
    // called, so building the table computes no layout. The last lambda, which continues below,
    // casts down without a runtime check: the object passed in must really be a T, so pick the row
    // by the object's own type id.
    return {T::kTypeId, []() -> IComponentData* { return new T; }, &record::LayoutOf<T>,
            [](IComponentData* data) -> void* { return static_cast<T*>(data); }};
}

// Every declared record class; a new declaration adds its line here.
constexpr SComponentRecordClass kRecordClasses[] = {
    RecordClass<CComponentAI>(),
    RecordClass<CComponentAIController>(),
    RecordClass<CComponentAI_Config>(),
    RecordClass<CComponentAchievementData>(),
    RecordClass<CComponentActor>(),
    RecordClass<CComponentActorSounds>(),
    RecordClass<CComponentActorWeapon>(),
    RecordClass<CComponentActor_Config>(),
    RecordClass<CComponentActorsCollision>(),
    RecordClass<CComponentAirNavigation>(),
    RecordClass<CComponentAlienCommanderAI>(),
    RecordClass<CComponentAlienCommanderAI_Config>(),
    RecordClass<CComponentAlign>(),
    RecordClass<CComponentAnimated>(),
    RecordClass<CComponentAwareness>(),
    RecordClass<CComponentBase>(),
    RecordClass<CComponentBigSpiderAi>(),
    RecordClass<CComponentBigSpiderAi_Config>(),
    RecordClass<CComponentBreakable>(),
    RecordClass<CComponentBuiltinBox>(),
    RecordClass<CComponentBuiltinCollisionBox>(),
    RecordClass<CComponentBuiltinCollisionPlane>(),
    RecordClass<CComponentBuiltinColors>(),
    RecordClass<CComponentBuiltinCover>(),
    RecordClass<CComponentBuiltinCylinder>(),
    RecordClass<CComponentBuiltinEffect>(),
    RecordClass<CComponentBuiltinGroup>(),
    RecordClass<CComponentBuiltinIrradianceVolume>(),
    RecordClass<CComponentBuiltinNavMesh>(),
    RecordClass<CComponentBuiltinNavMeshAuto>(),
    RecordClass<CComponentBuiltinNavSpace>(),
    RecordClass<CComponentBuiltinPlane>(),
    RecordClass<CComponentBuiltinSkyBox>(),
    RecordClass<CComponentBuiltinTerrain>(),
    RecordClass<CComponentBuiltinWaypointBox>(),
    RecordClass<CComponentCannonAI>(),
    RecordClass<CComponentCapturePoint>(),
    RecordClass<CComponentCarAI>(),
    RecordClass<CComponentCarAI_Config>(),
    RecordClass<CComponentCarPhysics>(),
    RecordClass<CComponentCharacterShadowPlane>(),
    RecordClass<CComponentCinematic>(),
    RecordClass<CComponentCollision>(),
    RecordClass<CComponentCollisionTypesInfos>(),
    RecordClass<CComponentColorMask>(),
    RecordClass<CComponentConsumablesData>(),
    RecordClass<CComponentCover>(),
    RecordClass<CComponentCybertoothAi>(),
    RecordClass<CComponentCybertoothAi_Config>(),
    RecordClass<CComponentDamage>(),
    RecordClass<CComponentDamageEmitter>(),
    RecordClass<CComponentDifficultyLevels>(),
    RecordClass<CComponentDisplayMeshTemplate>(),
    RecordClass<CComponentDoorAI>(),
    RecordClass<CComponentDroneAI>(),
    RecordClass<CComponentDropShipAI>(),
    RecordClass<CComponentEditorMesh>(),
    RecordClass<CComponentEffects>(),
    RecordClass<CComponentEffectsLocal>(),
    RecordClass<CComponentElevatorAI>(),
    RecordClass<CComponentEnemyGrenades>(),
    RecordClass<CComponentEnemyGroup>(),
    RecordClass<CComponentFlag>(),
    RecordClass<CComponentGameLevels>(),
    RecordClass<CComponentGrenade>(),
    RecordClass<CComponentGrenadeData>(),
    RecordClass<CComponentGrenadeTrigger>(),
    RecordClass<CComponentGroundNavigation>(),
    RecordClass<CComponentHFSM>(),
    RecordClass<CComponentHFSMController>(),
    RecordClass<CComponentHealth>(),
    RecordClass<CComponentHealth_Config>(),
    RecordClass<CComponentHomeBase>(),
    RecordClass<CComponentInteractive>(),
    RecordClass<CComponentInteractive_Global>(),
    RecordClass<CComponentIrradianceVolume>(),
    RecordClass<CComponentJump>(),
    RecordClass<CComponentJumpPad>(),
    RecordClass<CComponentLaserTurretAI>(),
    RecordClass<CComponentLensFlareParams>(),
    RecordClass<CComponentLevelProperties>(),
    RecordClass<CComponentLevelSplit>(),
    RecordClass<CComponentLevelStatistics>(),
    RecordClass<CComponentLight>(),
    RecordClass<CComponentLinkObject>(),
    RecordClass<CComponentLinkedObjects>(),
    RecordClass<CComponentMPChatInfo>(),
    RecordClass<CComponentMPGameMode>(),
    RecordClass<CComponentMPKillchains>(),
    RecordClass<CComponentMPLevelXPTable>(),
    RecordClass<CComponentMPLevels>(),
    RecordClass<CComponentMPLoadout>(),
    RecordClass<CComponentMPMusics>(),
    RecordClass<CComponentMPPowerUp>(),
    RecordClass<CComponentMPRadarDefines>(),
    RecordClass<CComponentMPRankLevel>(),
    RecordClass<CComponentMPSoundFiles>(),
    RecordClass<CComponentMPUnlockTableAddOns>(),
    RecordClass<CComponentMPUnlockTableItems>(),
    RecordClass<CComponentMPUnlockTableKillSignatures>(),
    RecordClass<CComponentMPUnlockTableKillchains>(),
    RecordClass<CComponentMPUnlockTablePerks>(),
    RecordClass<CComponentMPUnlockTablePresets>(),
    RecordClass<CComponentMPUnlockTableWeapons>(),
    RecordClass<CComponentMPVisibility>(),
    RecordClass<CComponentMPXPGain>(),
    RecordClass<CComponentMachineGunAI>(),
    RecordClass<CComponentMaterial>(),
    RecordClass<CComponentMechAI>(),
    RecordClass<CComponentMechAI_Config>(),
    RecordClass<CComponentMenuAnimation>(),
    RecordClass<CComponentMenuColor>(),
    RecordClass<CComponentMenuFonts>(),
    RecordClass<CComponentMenuMultiOptionTexts>(),
    RecordClass<CComponentMenuSlide>(),
    RecordClass<CComponentMenuSprites>(),
    RecordClass<CComponentMenuSweepFrames>(),
    RecordClass<CComponentMenuSweepStrings>(),
    RecordClass<CComponentMenuTableProps>(),
    RecordClass<CComponentMesh>(),
    RecordClass<CComponentMetaZone>(),
    RecordClass<CComponentMotion>(),
    RecordClass<CComponentMotionOnPath>(),
    RecordClass<CComponentNPC>(),
    RecordClass<CComponentNPCBarksManager>(),
    RecordClass<CComponentNPCStatic>(),
    RecordClass<CComponentNPCWeapon>(),
    RecordClass<CComponentNPC_Config>(),
    RecordClass<CComponentNavPoint>(),
    RecordClass<CComponentPath>(),
    RecordClass<CComponentPatrolPoint>(),
    RecordClass<CComponentPhysicsCollision>(),
    RecordClass<CComponentPhysicsObject>(),
    RecordClass<CComponentPhysicsRagdoll>(),
    RecordClass<CComponentPlayerBikeComponent>(),
    RecordClass<CComponentPlayerBikeConfig>(),
    RecordClass<CComponentPlayerBaseComponent>(),
    RecordClass<CComponentPlayerCarComponent>(),
    RecordClass<CComponentPlayerCaughtComponent>(),
    RecordClass<CComponentPlayerCinematicComponent>(),
    RecordClass<CComponentPlayerComponent>(),
    RecordClass<CComponentPlayerControl>(),
    RecordClass<CComponentPlayerControlledFlyComponent>(),
    RecordClass<CComponentPlayerJeepComponent>(),
    RecordClass<CComponentPlayerLimitedControlComponent>(),
    RecordClass<CComponentPlayerMachineGunComponent>(),
    RecordClass<CComponentPlayerMechComponent>(),
    RecordClass<CComponentPlayerMultiplayerComponent>(),
    RecordClass<CComponentPlayerSentinelComponent>(),
    RecordClass<CComponentPowerManager>(),
    RecordClass<CComponentPowerUp>(),
    RecordClass<CComponentProjectile>(),
    RecordClass<CComponentRagdollsSettings>(),
    RecordClass<CComponentRedFuryAi>(),
    RecordClass<CComponentRemoteMech>(),
    RecordClass<CComponentRemoteObject>(),
    RecordClass<CComponentRemotePlayer>(),
    RecordClass<CComponentRemoteWeapon>(),
    RecordClass<CComponentRunScript>(),
    RecordClass<CComponentSkinColorPreset>(),
    RecordClass<CComponentSkin_Config>(),
    RecordClass<CComponentSoundEmitter>(),
    RecordClass<CComponentSpawnManager>(),
    RecordClass<CComponentStateSet>(),
    RecordClass<CComponentTargetable>(),
    RecordClass<CComponentTeleport>(),
    RecordClass<CComponentTentacleAI>(),
    RecordClass<CComponentThrowMotion>(),
    RecordClass<CComponentTrigger>(),
    RecordClass<CComponentTutorial>(),
    RecordClass<CComponentUpgradeObject>(),
    RecordClass<CComponentUpgradesManager>(),
    RecordClass<CComponentVehicleCar>(),
    RecordClass<CComponentVehicleCarAI>(),
    RecordClass<CComponentVehicleImpact>(),
    RecordClass<CComponentWayPtNavigation>(),
    RecordClass<CComponentWaypoint>(),
    RecordClass<CComponentWeapon>(),
    RecordClass<CComponentWeaponManager>(),
    RecordClass<CComponentZoneFog>(),
    RecordClass<CComponentZonesLink>(),
    RecordClass<CComponentZonesOcclusion>(),
};

} // namespace

// Gives callers the rows in the order they are written above, which is also the order
// RegisterComponentRecords uses. It does not depend on registration: the array is a compile-time
// constant, so the view is complete even when called before RegisterComponentRecords or from
// another file's static initialiser. To read a record's fields through a row, call layout() for
// the offsets and add them to the address that fields(data) returns. That address can differ from
// the IComponentData pointer when the base is not at the start of the object, so offsets must not
// be added to the base pointer.
std::span<const SComponentRecordClass> GetComponentRecordClasses() {
    // The array converts to a span that takes its length from the number of rows, so a new row
    // needs no count updated anywhere. Nothing is copied: the span points at the array itself,
    // which has static storage, so callers may keep it for the life of the program. The elements
    // are const, so rows cannot be changed through it.
    return kRecordClasses;
}

// Fills the factory from the table, so a record class with its header included but no row in the
// table compiles and yet is neither registered here nor seen through GetComponentRecordClasses.
// Only data records are handled; the behaviours that run on objects are registered separately by
// RegisterObjectComponents. The function returns nothing and keeps no state of its own to tell
// whether it has already run, so calling it once at the right moment is up to the start-up code.
void RegisterComponentRecords() {
    // Rows are taken by reference, in table order, and each one is passed on without comparison to
    // the others. Two rows with the same type id would therefore both reach RegisterComponentData,
    // so a new record class needs an id that no other row uses. The order in the table is nearly
    // alphabetical but carries no meaning for this loop, as no row refers to another.
    for (const SComponentRecordClass& recordClass : kRecordClasses) {
        // The table keeps the id as a signed 32-bit value while the call is given an unsigned one.
        // Ids from zero up keep their value, so the zones link record goes in as 114 and the zones
        // occlusion record as 2; a negative id would wrap, with -1 becoming 4294967295. Only the
        // id and the maker are handed over. The layout and fields pointers stay in the table, so
        // code that needs them has to go through GetComponentRecordClasses.
        RegisterComponentData(static_cast<uint32_t>(recordClass.typeId), recordClass.make);
    }
}

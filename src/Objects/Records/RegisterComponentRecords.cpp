#include "Objects/Records/RegisterComponentRecords.h"

#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentAI_Config.h"
#include "Objects/Records/CComponentAchievementData.h"
#include "Objects/Records/CComponentActorSounds.h"
#include "Objects/Records/CComponentActor_Config.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"
#include "Objects/Records/CComponentAlign.h"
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
#include "Objects/Records/CComponentCharacterShadowPlane.h"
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
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentHFSMController.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentHomeBase.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentIrradianceVolume.h"
#include "Objects/Records/CComponentJumpPad.h"
#include "Objects/Records/CComponentLensFlareParams.h"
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
#include "Objects/Records/CComponentMaterial.h"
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
#include "Objects/Records/CComponentNPCBarksManager.h"
#include "Objects/Records/CComponentNPCStatic.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Objects/Records/CComponentNavPoint.h"
#include "Objects/Records/CComponentPath.h"
#include "Objects/Records/CComponentPatrolPoint.h"
#include "Objects/Records/CComponentPhysicsCollision.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentPlayerBikeConfig.h"
#include "Objects/Records/CComponentPlayerCarComponent.h"
#include "Objects/Records/CComponentPlayerCaughtComponent.h"
#include "Objects/Records/CComponentPlayerCinematicComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerControlledFlyComponent.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Objects/Records/CComponentPlayerLimitedControlComponent.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "Objects/Records/CComponentPlayerMultiplayerComponent.h"
#include "Objects/Records/CComponentPlayerSentinelComponent.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Objects/Records/CComponentRemoteMech.h"
#include "Objects/Records/CComponentRemoteObject.h"
#include "Objects/Records/CComponentRunScript.h"
#include "Objects/Records/CComponentSkinColorPreset.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Objects/Records/CComponentSpawnManager.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentTeleport.h"
#include "Objects/Records/CComponentTentacleAI.h"
#include "Objects/Records/CComponentTutorial.h"
#include "Objects/Records/CComponentUpgradeObject.h"
#include "Objects/Records/CComponentUpgradesManager.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Objects/Records/CComponentVehicleCarAI.h"
#include "Objects/Records/CComponentVehicleImpact.h"
#include "Objects/Records/CComponentWayPtNavigation.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Objects/Records/CComponentZonesOcclusion.h"

void RegisterComponentRecords() {
    RegisterComponentData<CComponentAIController>();
    RegisterComponentData<CComponentAI_Config>();
    RegisterComponentData<CComponentAchievementData>();
    RegisterComponentData<CComponentActorSounds>();
    RegisterComponentData<CComponentActor_Config>();
    RegisterComponentData<CComponentActorsCollision>();
    RegisterComponentData<CComponentAlienCommanderAI_Config>();
    RegisterComponentData<CComponentAlign>();
    RegisterComponentData<CComponentBase>();
    RegisterComponentData<CComponentBigSpiderAi>();
    RegisterComponentData<CComponentBigSpiderAi_Config>();
    RegisterComponentData<CComponentBreakable>();
    RegisterComponentData<CComponentBuiltinBox>();
    RegisterComponentData<CComponentBuiltinCollisionBox>();
    RegisterComponentData<CComponentBuiltinCollisionPlane>();
    RegisterComponentData<CComponentBuiltinColors>();
    RegisterComponentData<CComponentBuiltinCover>();
    RegisterComponentData<CComponentBuiltinCylinder>();
    RegisterComponentData<CComponentBuiltinEffect>();
    RegisterComponentData<CComponentBuiltinGroup>();
    RegisterComponentData<CComponentBuiltinIrradianceVolume>();
    RegisterComponentData<CComponentBuiltinNavMesh>();
    RegisterComponentData<CComponentBuiltinNavMeshAuto>();
    RegisterComponentData<CComponentBuiltinNavSpace>();
    RegisterComponentData<CComponentBuiltinPlane>();
    RegisterComponentData<CComponentBuiltinSkyBox>();
    RegisterComponentData<CComponentBuiltinTerrain>();
    RegisterComponentData<CComponentBuiltinWaypointBox>();
    RegisterComponentData<CComponentCannonAI>();
    RegisterComponentData<CComponentCapturePoint>();
    RegisterComponentData<CComponentCarAI>();
    RegisterComponentData<CComponentCarAI_Config>();
    RegisterComponentData<CComponentCharacterShadowPlane>();
    RegisterComponentData<CComponentCollision>();
    RegisterComponentData<CComponentCollisionTypesInfos>();
    RegisterComponentData<CComponentColorMask>();
    RegisterComponentData<CComponentConsumablesData>();
    RegisterComponentData<CComponentCover>();
    RegisterComponentData<CComponentCybertoothAi>();
    RegisterComponentData<CComponentCybertoothAi_Config>();
    RegisterComponentData<CComponentDamage>();
    RegisterComponentData<CComponentDamageEmitter>();
    RegisterComponentData<CComponentDifficultyLevels>();
    RegisterComponentData<CComponentDisplayMeshTemplate>();
    RegisterComponentData<CComponentDoorAI>();
    RegisterComponentData<CComponentDropShipAI>();
    RegisterComponentData<CComponentEditorMesh>();
    RegisterComponentData<CComponentEffects>();
    RegisterComponentData<CComponentEffectsLocal>();
    RegisterComponentData<CComponentElevatorAI>();
    RegisterComponentData<CComponentEnemyGrenades>();
    RegisterComponentData<CComponentEnemyGroup>();
    RegisterComponentData<CComponentFlag>();
    RegisterComponentData<CComponentGameLevels>();
    RegisterComponentData<CComponentGrenade>();
    RegisterComponentData<CComponentGrenadeData>();
    RegisterComponentData<CComponentGroundNavigation>();
    RegisterComponentData<CComponentHFSMController>();
    RegisterComponentData<CComponentHealth>();
    RegisterComponentData<CComponentHealth_Config>();
    RegisterComponentData<CComponentHomeBase>();
    RegisterComponentData<CComponentInteractive>();
    RegisterComponentData<CComponentInteractive_Global>();
    RegisterComponentData<CComponentIrradianceVolume>();
    RegisterComponentData<CComponentJumpPad>();
    RegisterComponentData<CComponentLensFlareParams>();
    RegisterComponentData<CComponentLevelSplit>();
    RegisterComponentData<CComponentLevelStatistics>();
    RegisterComponentData<CComponentLight>();
    RegisterComponentData<CComponentLinkObject>();
    RegisterComponentData<CComponentLinkedObjects>();
    RegisterComponentData<CComponentMPChatInfo>();
    RegisterComponentData<CComponentMPGameMode>();
    RegisterComponentData<CComponentMPKillchains>();
    RegisterComponentData<CComponentMPLevelXPTable>();
    RegisterComponentData<CComponentMPLevels>();
    RegisterComponentData<CComponentMPLoadout>();
    RegisterComponentData<CComponentMPMusics>();
    RegisterComponentData<CComponentMPPowerUp>();
    RegisterComponentData<CComponentMPRadarDefines>();
    RegisterComponentData<CComponentMPRankLevel>();
    RegisterComponentData<CComponentMPSoundFiles>();
    RegisterComponentData<CComponentMPUnlockTableAddOns>();
    RegisterComponentData<CComponentMPUnlockTableItems>();
    RegisterComponentData<CComponentMPUnlockTableKillSignatures>();
    RegisterComponentData<CComponentMPUnlockTableKillchains>();
    RegisterComponentData<CComponentMPUnlockTablePerks>();
    RegisterComponentData<CComponentMPUnlockTablePresets>();
    RegisterComponentData<CComponentMPUnlockTableWeapons>();
    RegisterComponentData<CComponentMPVisibility>();
    RegisterComponentData<CComponentMPXPGain>();
    RegisterComponentData<CComponentMaterial>();
    RegisterComponentData<CComponentMechAI_Config>();
    RegisterComponentData<CComponentMenuAnimation>();
    RegisterComponentData<CComponentMenuColor>();
    RegisterComponentData<CComponentMenuFonts>();
    RegisterComponentData<CComponentMenuMultiOptionTexts>();
    RegisterComponentData<CComponentMenuSlide>();
    RegisterComponentData<CComponentMenuSprites>();
    RegisterComponentData<CComponentMenuSweepFrames>();
    RegisterComponentData<CComponentMenuSweepStrings>();
    RegisterComponentData<CComponentMenuTableProps>();
    RegisterComponentData<CComponentMesh>();
    RegisterComponentData<CComponentMetaZone>();
    RegisterComponentData<CComponentMotion>();
    RegisterComponentData<CComponentMotionOnPath>();
    RegisterComponentData<CComponentNPCBarksManager>();
    RegisterComponentData<CComponentNPCStatic>();
    RegisterComponentData<CComponentNPC_Config>();
    RegisterComponentData<CComponentNavPoint>();
    RegisterComponentData<CComponentPath>();
    RegisterComponentData<CComponentPatrolPoint>();
    RegisterComponentData<CComponentPhysicsCollision>();
    RegisterComponentData<CComponentPhysicsObject>();
    RegisterComponentData<CComponentPhysicsRagdoll>();
    RegisterComponentData<CComponentPlayerBikeConfig>();
    RegisterComponentData<CComponentPlayerCarComponent>();
    RegisterComponentData<CComponentPlayerCaughtComponent>();
    RegisterComponentData<CComponentPlayerCinematicComponent>();
    RegisterComponentData<CComponentPlayerControl>();
    RegisterComponentData<CComponentPlayerControlledFlyComponent>();
    RegisterComponentData<CComponentPlayerJeepComponent>();
    RegisterComponentData<CComponentPlayerLimitedControlComponent>();
    RegisterComponentData<CComponentPlayerMachineGunComponent>();
    RegisterComponentData<CComponentPlayerMultiplayerComponent>();
    RegisterComponentData<CComponentPlayerSentinelComponent>();
    RegisterComponentData<CComponentPowerManager>();
    RegisterComponentData<CComponentPowerUp>();
    RegisterComponentData<CComponentRagdollsSettings>();
    RegisterComponentData<CComponentRedFuryAi>();
    RegisterComponentData<CComponentRemoteMech>();
    RegisterComponentData<CComponentRemoteObject>();
    RegisterComponentData<CComponentRunScript>();
    RegisterComponentData<CComponentSkinColorPreset>();
    RegisterComponentData<CComponentSkin_Config>();
    RegisterComponentData<CComponentSpawnManager>();
    RegisterComponentData<CComponentStateSet>();
    RegisterComponentData<CComponentTeleport>();
    RegisterComponentData<CComponentTentacleAI>();
    RegisterComponentData<CComponentTutorial>();
    RegisterComponentData<CComponentUpgradeObject>();
    RegisterComponentData<CComponentUpgradesManager>();
    RegisterComponentData<CComponentVehicleCar>();
    RegisterComponentData<CComponentVehicleCarAI>();
    RegisterComponentData<CComponentVehicleImpact>();
    RegisterComponentData<CComponentWayPtNavigation>();
    RegisterComponentData<CComponentWaypoint>();
    RegisterComponentData<CComponentWeaponManager>();
    RegisterComponentData<CComponentZonesLink>();
    RegisterComponentData<CComponentZonesOcclusion>();
}

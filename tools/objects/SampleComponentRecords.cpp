#include "tools/objects/SampleComponentRecords.h"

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

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <type_traits>

namespace {

using record::EFieldKind;
using record::SFieldLayout;

unsigned char* At(void* value, std::size_t offset) {
    return static_cast<unsigned char*>(value) + offset;
}
const unsigned char* At(const void* value, std::size_t offset) {
    return static_cast<const unsigned char*>(value) + offset;
}

// Gives each field the next value of the counter, in stream order.
struct SFiller {
    int32_t counter = 1;
    int listSize = 1;

    void Fill(void* value, const SFieldLayout& layout) {
        switch (layout.kind) {
        case EFieldKind::Bool:
            *static_cast<bool*>(value) = (counter++ % 2) != 0;
            break;
        case EFieldKind::Byte:
            *static_cast<uint8_t*>(value) = static_cast<uint8_t>(counter++ * 37);
            break;
        case EFieldKind::Int:
            *static_cast<int32_t*>(value) = counter++;
            break;
        case EFieldKind::Float:
            FillFloat(*static_cast<float*>(value));
            break;
        case EFieldKind::String:
            *static_cast<vantor::core::stringc*>(value) = ("s" + std::to_string(counter++)).c_str();
            break;
        case EFieldKind::Vector3: {
            auto& vector = *static_cast<vantor::core::vector3df*>(value);
            FillFloat(vector.X);
            FillFloat(vector.Y);
            FillFloat(vector.Z);
            break;
        }
        case EFieldKind::Quaternion: {
            auto& quaternion = *static_cast<vantor::core::quaternion*>(value);
            FillFloat(quaternion.X);
            FillFloat(quaternion.Y);
            FillFloat(quaternion.Z);
            FillFloat(quaternion.W);
            break;
        }
        case EFieldKind::Array:
            for (std::size_t i = 0; i < layout.count; ++i) {
                Fill(At(value, i * layout.stride), *layout.element);
            }
            break;
        case EFieldKind::List: {
            layout.list->resize(value, static_cast<std::size_t>(listSize));
            auto* elements = static_cast<unsigned char*>(layout.list->elements(value));
            for (int i = 0; i < listSize; ++i) {
                Fill(elements + static_cast<std::size_t>(i) * layout.stride, *layout.element);
            }
            break;
        }
        case EFieldKind::Record:
            for (const SFieldLayout& field : layout.record->fields) {
                Fill(At(value, field.offset), field);
            }
            break;
        }
    }

    void FillFloat(float& value) { value = static_cast<float>(counter++) + 0.25f; }
};

template <class T> bool Same(const void* a, const void* b) {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

bool Equal(const void* a, const void* b, const SFieldLayout& layout) {
    switch (layout.kind) {
    case EFieldKind::Bool:
        return Same<bool>(a, b);
    case EFieldKind::Byte:
        return Same<uint8_t>(a, b);
    case EFieldKind::Int:
        return Same<int32_t>(a, b);
    case EFieldKind::Float:
        return Same<float>(a, b);
    case EFieldKind::String:
        return Same<vantor::core::stringc>(a, b);
    case EFieldKind::Vector3:
        return Same<vantor::core::vector3df>(a, b);
    case EFieldKind::Quaternion: {
        const auto& x = *static_cast<const vantor::core::quaternion*>(a);
        const auto& y = *static_cast<const vantor::core::quaternion*>(b);
        return x.X == y.X && x.Y == y.Y && x.Z == y.Z && x.W == y.W;
    }
    case EFieldKind::Array:
        for (std::size_t i = 0; i < layout.count; ++i) {
            if (!Equal(At(a, i * layout.stride), At(b, i * layout.stride), *layout.element)) {
                return false;
            }
        }
        return true;
    case EFieldKind::List: {
        const std::size_t count = layout.list->size(a);
        if (count != layout.list->size(b)) {
            return false;
        }
        const auto* x = static_cast<const unsigned char*>(layout.list->elements(a));
        const auto* y = static_cast<const unsigned char*>(layout.list->elements(b));
        for (std::size_t i = 0; i < count; ++i) {
            if (!Equal(x + i * layout.stride, y + i * layout.stride, *layout.element)) {
                return false;
            }
        }
        return true;
    }
    case EFieldKind::Record:
        for (const SFieldLayout& field : layout.record->fields) {
            if (!Equal(At(a, field.offset), At(b, field.offset), field)) {
                return false;
            }
        }
        return true;
    }
    return false;
}

struct SSample {
    int32_t typeId;
    IComponentData* (*make)(int listSize);
    bool (*equal)(const IComponentData& a, const IComponentData& b);
};

template <class T> constexpr SSample Sample() {
    return {T::kTypeId,
            [](int listSize) -> IComponentData* {
                auto* data = new T;
                SFiller filler;
                filler.listSize = listSize;
                filler.Fill(data, record::LayoutOf<T>());
                return data;
            },
            [](const IComponentData& a, const IComponentData& b) {
                return Equal(&static_cast<const T&>(a), &static_cast<const T&>(b), record::LayoutOf<T>());
            }};
}

// Every declared record class; a new declaration adds its line here.
const SSample kSamples[] = {
    Sample<CComponentAIController>(),
    Sample<CComponentAI_Config>(),
    Sample<CComponentAchievementData>(),
    Sample<CComponentActorSounds>(),
    Sample<CComponentActor_Config>(),
    Sample<CComponentActorsCollision>(),
    Sample<CComponentAlienCommanderAI_Config>(),
    Sample<CComponentAlign>(),
    Sample<CComponentBase>(),
    Sample<CComponentBigSpiderAi>(),
    Sample<CComponentBigSpiderAi_Config>(),
    Sample<CComponentBreakable>(),
    Sample<CComponentBuiltinBox>(),
    Sample<CComponentBuiltinCollisionBox>(),
    Sample<CComponentBuiltinCollisionPlane>(),
    Sample<CComponentBuiltinColors>(),
    Sample<CComponentBuiltinCover>(),
    Sample<CComponentBuiltinCylinder>(),
    Sample<CComponentBuiltinEffect>(),
    Sample<CComponentBuiltinGroup>(),
    Sample<CComponentBuiltinIrradianceVolume>(),
    Sample<CComponentBuiltinNavMesh>(),
    Sample<CComponentBuiltinNavMeshAuto>(),
    Sample<CComponentBuiltinNavSpace>(),
    Sample<CComponentBuiltinPlane>(),
    Sample<CComponentBuiltinSkyBox>(),
    Sample<CComponentBuiltinTerrain>(),
    Sample<CComponentBuiltinWaypointBox>(),
    Sample<CComponentCannonAI>(),
    Sample<CComponentCapturePoint>(),
    Sample<CComponentCarAI>(),
    Sample<CComponentCarAI_Config>(),
    Sample<CComponentCharacterShadowPlane>(),
    Sample<CComponentCollision>(),
    Sample<CComponentCollisionTypesInfos>(),
    Sample<CComponentColorMask>(),
    Sample<CComponentConsumablesData>(),
    Sample<CComponentCover>(),
    Sample<CComponentCybertoothAi>(),
    Sample<CComponentCybertoothAi_Config>(),
    Sample<CComponentDamage>(),
    Sample<CComponentDamageEmitter>(),
    Sample<CComponentDifficultyLevels>(),
    Sample<CComponentDisplayMeshTemplate>(),
    Sample<CComponentDoorAI>(),
    Sample<CComponentDropShipAI>(),
    Sample<CComponentEditorMesh>(),
    Sample<CComponentEffects>(),
    Sample<CComponentEffectsLocal>(),
    Sample<CComponentElevatorAI>(),
    Sample<CComponentEnemyGrenades>(),
    Sample<CComponentEnemyGroup>(),
    Sample<CComponentFlag>(),
    Sample<CComponentGameLevels>(),
    Sample<CComponentGrenade>(),
    Sample<CComponentGrenadeData>(),
    Sample<CComponentGroundNavigation>(),
    Sample<CComponentHFSMController>(),
    Sample<CComponentHealth>(),
    Sample<CComponentHealth_Config>(),
    Sample<CComponentHomeBase>(),
    Sample<CComponentInteractive>(),
    Sample<CComponentInteractive_Global>(),
    Sample<CComponentIrradianceVolume>(),
    Sample<CComponentJumpPad>(),
    Sample<CComponentLensFlareParams>(),
    Sample<CComponentLevelSplit>(),
    Sample<CComponentLevelStatistics>(),
    Sample<CComponentLight>(),
    Sample<CComponentLinkObject>(),
    Sample<CComponentLinkedObjects>(),
    Sample<CComponentMPChatInfo>(),
    Sample<CComponentMPGameMode>(),
    Sample<CComponentMPKillchains>(),
    Sample<CComponentMPLevelXPTable>(),
    Sample<CComponentMPLevels>(),
    Sample<CComponentMPLoadout>(),
    Sample<CComponentMPMusics>(),
    Sample<CComponentMPPowerUp>(),
    Sample<CComponentMPRadarDefines>(),
    Sample<CComponentMPRankLevel>(),
    Sample<CComponentMPSoundFiles>(),
    Sample<CComponentMPUnlockTableAddOns>(),
    Sample<CComponentMPUnlockTableItems>(),
    Sample<CComponentMPUnlockTableKillSignatures>(),
    Sample<CComponentMPUnlockTableKillchains>(),
    Sample<CComponentMPUnlockTablePerks>(),
    Sample<CComponentMPUnlockTablePresets>(),
    Sample<CComponentMPUnlockTableWeapons>(),
    Sample<CComponentMPVisibility>(),
    Sample<CComponentMPXPGain>(),
    Sample<CComponentMaterial>(),
    Sample<CComponentMechAI_Config>(),
    Sample<CComponentMenuAnimation>(),
    Sample<CComponentMenuColor>(),
    Sample<CComponentMenuFonts>(),
    Sample<CComponentMenuMultiOptionTexts>(),
    Sample<CComponentMenuSlide>(),
    Sample<CComponentMenuSprites>(),
    Sample<CComponentMenuSweepFrames>(),
    Sample<CComponentMenuSweepStrings>(),
    Sample<CComponentMenuTableProps>(),
    Sample<CComponentMesh>(),
    Sample<CComponentMetaZone>(),
    Sample<CComponentMotion>(),
    Sample<CComponentMotionOnPath>(),
    Sample<CComponentNPCBarksManager>(),
    Sample<CComponentNPCStatic>(),
    Sample<CComponentNPC_Config>(),
    Sample<CComponentNavPoint>(),
    Sample<CComponentPath>(),
    Sample<CComponentPatrolPoint>(),
    Sample<CComponentPhysicsCollision>(),
    Sample<CComponentPhysicsObject>(),
    Sample<CComponentPhysicsRagdoll>(),
    Sample<CComponentPlayerBikeConfig>(),
    Sample<CComponentPlayerCarComponent>(),
    Sample<CComponentPlayerCaughtComponent>(),
    Sample<CComponentPlayerCinematicComponent>(),
    Sample<CComponentPlayerControl>(),
    Sample<CComponentPlayerControlledFlyComponent>(),
    Sample<CComponentPlayerJeepComponent>(),
    Sample<CComponentPlayerLimitedControlComponent>(),
    Sample<CComponentPlayerMachineGunComponent>(),
    Sample<CComponentPlayerMultiplayerComponent>(),
    Sample<CComponentPlayerSentinelComponent>(),
    Sample<CComponentPowerManager>(),
    Sample<CComponentPowerUp>(),
    Sample<CComponentRagdollsSettings>(),
    Sample<CComponentRedFuryAi>(),
    Sample<CComponentRemoteMech>(),
    Sample<CComponentRemoteObject>(),
    Sample<CComponentRunScript>(),
    Sample<CComponentSkinColorPreset>(),
    Sample<CComponentSkin_Config>(),
    Sample<CComponentSpawnManager>(),
    Sample<CComponentStateSet>(),
    Sample<CComponentTeleport>(),
    Sample<CComponentTentacleAI>(),
    Sample<CComponentTutorial>(),
    Sample<CComponentUpgradeObject>(),
    Sample<CComponentUpgradesManager>(),
    Sample<CComponentVehicleCar>(),
    Sample<CComponentVehicleCarAI>(),
    Sample<CComponentVehicleImpact>(),
    Sample<CComponentWayPtNavigation>(),
    Sample<CComponentWaypoint>(),
    Sample<CComponentWeaponManager>(),
    Sample<CComponentZonesLink>(),
    Sample<CComponentZonesOcclusion>(),
};

const SSample* FindSample(int32_t typeId) {
    for (const SSample& sample : kSamples) {
        if (sample.typeId == typeId) {
            return &sample;
        }
    }
    return nullptr;
}

} // namespace

std::unique_ptr<IComponentData> MakeSampleRecord(int32_t typeId, int listSize) {
    const SSample* sample = FindSample(typeId);
    return sample != nullptr ? std::unique_ptr<IComponentData>(sample->make(listSize)) : nullptr;
}

bool RecordsEqual(const IComponentData& a, const IComponentData& b) {
    const SSample* sample = FindSample(a.GetTypeId());
    return sample != nullptr && a.GetTypeId() == b.GetTypeId() && sample->equal(a, b);
}

std::vector<int32_t> GetSampleRecordTypeIds() {
    std::vector<int32_t> ids;
    for (const SSample& sample : kSamples) {
        ids.push_back(sample.typeId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

#include "Objects/Records/RegisterComponentRecords.h"

#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentAI_Config.h"
#include "Objects/Records/CComponentActor_Config.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBigSpiderAi_Config.h"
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
#include "Objects/Records/CComponentCarAI_Config.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentCollisionTypesInfos.h"
#include "Objects/Records/CComponentCover.h"
#include "Objects/Records/CComponentCybertoothAi_Config.h"
#include "Objects/Records/CComponentEditorMesh.h"
#include "Objects/Records/CComponentElevatorAI.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentLevelSplit.h"
#include "Objects/Records/CComponentLinkObject.h"
#include "Objects/Records/CComponentMechAI_Config.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentMetaZone.h"
#include "Objects/Records/CComponentMotion.h"
#include "Objects/Records/CComponentMotionOnPath.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Objects/Records/CComponentNavPoint.h"
#include "Objects/Records/CComponentPath.h"
#include "Objects/Records/CComponentPatrolPoint.h"
#include "Objects/Records/CComponentPlayerSentinelComponent.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentRemoteObject.h"
#include "Objects/Records/CComponentRunScript.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWayPtNavigation.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Objects/Records/CComponentZonesOcclusion.h"
#include "Objects/Records/RegisterComponentRecords.h"

void RegisterComponentRecords() {
    RegisterComponentData<CComponentAI_Config>();
    RegisterComponentData<CComponentActor_Config>();
    RegisterComponentData<CComponentActorsCollision>();
    RegisterComponentData<CComponentAlienCommanderAI_Config>();
    RegisterComponentData<CComponentBase>();
    RegisterComponentData<CComponentBigSpiderAi_Config>();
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
    RegisterComponentData<CComponentCarAI_Config>();
    RegisterComponentData<CComponentCollision>();
    RegisterComponentData<CComponentCollisionTypesInfos>();
    RegisterComponentData<CComponentCover>();
    RegisterComponentData<CComponentCybertoothAi_Config>();
    RegisterComponentData<CComponentEditorMesh>();
    RegisterComponentData<CComponentElevatorAI>();
    RegisterComponentData<CComponentGroundNavigation>();
    RegisterComponentData<CComponentHealth>();
    RegisterComponentData<CComponentHealth_Config>();
    RegisterComponentData<CComponentInteractive>();
    RegisterComponentData<CComponentInteractive_Global>();
    RegisterComponentData<CComponentLevelSplit>();
    RegisterComponentData<CComponentLinkObject>();
    RegisterComponentData<CComponentMechAI_Config>();
    RegisterComponentData<CComponentMesh>();
    RegisterComponentData<CComponentMetaZone>();
    RegisterComponentData<CComponentMotion>();
    RegisterComponentData<CComponentMotionOnPath>();
    RegisterComponentData<CComponentNPC_Config>();
    RegisterComponentData<CComponentNavPoint>();
    RegisterComponentData<CComponentPath>();
    RegisterComponentData<CComponentPatrolPoint>();
    RegisterComponentData<CComponentPlayerSentinelComponent>();
    RegisterComponentData<CComponentPowerUp>();
    RegisterComponentData<CComponentRagdollsSettings>();
    RegisterComponentData<CComponentRemoteObject>();
    RegisterComponentData<CComponentRunScript>();
    RegisterComponentData<CComponentSkin_Config>();
    RegisterComponentData<CComponentStateSet>();
    RegisterComponentData<CComponentWayPtNavigation>();
    RegisterComponentData<CComponentWaypoint>();
    RegisterComponentData<CComponentZonesLink>();
    RegisterComponentData<CComponentZonesOcclusion>();
}

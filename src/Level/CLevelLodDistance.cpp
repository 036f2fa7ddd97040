#include "Level/CLevel.h"

#include "Level/ILevelHost.h"
#include "Render/CCustomColladaFactory.h"

void CLevel::SetLodLevelDistance(int32_t index, float distance) {
    // "SetLODLevelDist" counts its levels from 1, so 0 there (or anything past the table) names no distance.
    if (index < 0 || index >= kLodLevelCount) {
        return;
    }
    const ILevelHost* host = GetLevelHost();
    if (host != nullptr && !host->IsPostProcessingAvailable()) {
        distance *= 0.5f;
    }
    CCustomColladaFactory::GetInstance().SetLodDistance(index, distance);
}

#include "tools/level/SampleVisibilityZones.h"

#include "tools/level/SampleLevel.h"

#include "Objects/Records/CComponentBuiltinBox.h"

namespace tools {

namespace {

// The boxes start a unit below the floor and stand 6 high.
constexpr float kZoneBottom = kSampleFloorZ - 1.0f;
constexpr float kZoneHeight = 6.0f;

SSampleVisibilityZone Zone(int id, int hiddenId, float x, float y, float sizeX, float sizeY) {
    SSampleVisibilityZone zone;
    zone.base.id = id;
    zone.base.position = {x, y, kZoneBottom};
    CContainerZones hidden;
    hidden.zoneId = hiddenId;
    zone.lists.zones = {hidden};
    // The box of the template is a unit square: the placement's scale gives each zone its size.
    zone.base.scale = {sizeX, sizeY, 1.0f};
    return zone;
}

} // namespace

CObjectLibraryWriter::STemplate SampleVisibilityZoneTemplate() {
    CObjectLibraryWriter::STemplate zone;
    zone.id = kSampleVisibilityZoneTemplate;
    zone.name = "visibility_zone";
    CComponentBuiltinBox box;
    box.sizeX = 1.0f;
    box.sizeY = 1.0f;
    box.height = kZoneHeight;
    zone.Add(CComponentBase{}, false).Add(CComponentMPVisibility{}, false).Add(box, true);
    return zone;
}

std::vector<SSampleVisibilityZone> SampleCoopVisibilityZones() {
    // The host's yard: 0.8 around the start across, from 1.0 behind it to 0.6 ahead (short of the partner's way,
    // which crosses the start's line 1.6 ahead or more). The partner's yard: 8 across from 5 left of the start, from
    // 1.0 to 5.0 ahead, which holds the partner's start, its way and the jeep's door.
    return {Zone(kSampleHostYardZoneId, kSamplePartnerYardZoneId, kSampleStartX, -0.2f, 1.6f, 1.6f),
            Zone(kSamplePartnerYardZoneId, kSampleHostYardZoneId, kSampleStartX - 1.0f, 3.0f, 8.0f, 4.0f)};
}

} // namespace tools

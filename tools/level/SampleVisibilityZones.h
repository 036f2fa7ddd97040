#pragma once

#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMPVisibility.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <vector>

namespace tools {

// The co-op level's two visibility zones, which cannot see each other: the host's yard around the player start
// (kSampleHostYardZoneId) and the partner's yard (kSamplePartnerYardZoneId) from the partner's start along its way
// to the jeep's door and over the door itself. While one player stands in each, the host sends their positions at
// the lower rate; at the jeep's door both stand in the partner's yard.
constexpr int kSampleVisibilityZoneTemplate = 5150;
constexpr int kSampleHostYardZoneId = 1201;
constexpr int kSamplePartnerYardZoneId = 1202;

// A zone's placement (its scale the box's size across and along) and its list of the zones it cannot see. The
// template's box is a unit square 6 high, standing on the zone's origin.
struct SSampleVisibilityZone {
    CComponentBase base;
    CComponentMPVisibility lists;
};

CObjectLibraryWriter::STemplate SampleVisibilityZoneTemplate();
std::vector<SSampleVisibilityZone> SampleCoopVisibilityZones();

} // namespace tools

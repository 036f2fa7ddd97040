#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// The name of a spotted bark.
struct CContainerSound_ {
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CContainerSound_::name>(); }
};

// Type id 31: what an AI actor perceives.
class CComponentAwareness : public TComponentData<CComponentAwareness, 31> {
public:
    // Low 7 bits become the owner's team
    int32_t team = 0;
    // Bit n: objects of team n are enemies
    int32_t enemyMask = 0;
    float viewRange = 0.0f;
    // Degrees, the whole cone
    float viewAngle = 0.0f;
    float alertedViewRange = 0.0f;
    // A target nearer than this is noticed at once
    float instantNoticeDistance = 0.0f;
    // Milliseconds of continuous sight at the view range (and beyond)
    int32_t noticingTimeMs = 0;
    // Degrees, the whole cone
    float alertedViewAngle = 0.0f;
    float hearingRange = 0.0f;
    float closeDistance = 0.0f;
    // Message 22 to the owner while a seen target is within the close distance
    bool sendCloseMessage = false;
    // Percent of the owner's collision height, used without an eye node
    float eyeHeightPercent = 0.0f;
    std::vector<CContainerSound_> spottedSounds;

    static constexpr auto Fields() {
        using C = CComponentAwareness;
        return RecordFields<&C::team, &C::enemyMask, &C::viewRange, &C::viewAngle, &C::alertedViewRange,
                            &C::instantNoticeDistance, &C::noticingTimeMs, &C::alertedViewAngle, &C::hearingRange,
                            &C::closeDistance, &C::sendCloseMessage, &C::eyeHeightPercent, &C::spottedSounds>();
    }
};

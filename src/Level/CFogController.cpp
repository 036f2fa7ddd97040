/*
 * Works out the fog for every update from three settings: previous, target and current. An update
 * takes the target from the player's zone, advances four timers, interpolates from previous to
 * target, adds the animation's offsets and passes the result to the video driver. The current
 * setting is rebuilt each time, so the offsets do not pile up. The setters move the old target
 * into the previous setting and restart a timer. They also hand colour and distances to the zone,
 * because an unlocked update reads the zone again. Saving and loading must walk the same fields in
 * the same order.
 */
#include "Level/CFogController.h"

#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Objects/CDoorAIComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

using vantor::core::vector3df;
using vantor::video::SColor;

namespace {

// A colour channel from a blended value: 255 above 255, else cut towards zero, 0 below 0.
uint32_t Channel(float value) {
    // The limits are tested before the cast, since converting a float the integer type cannot hold
    // is undefined. 300.0 gives 255, 12.9 gives 12 and -3.0 gives 0.
    if (value > 255.0f) {
        return 255;
    }
    return value < 0.0f ? 0 : static_cast<uint32_t>(value);
}

// The share is not limited here, so a value outside 0 to 1 runs past the ends. From 10 to 30 at
// 0.25 gives 15.
float Lerp(float from, float to, float share) {
    return from + (to - from) * share;
}

// Blends the four channels separately and cuts the fraction off: 100 to 201 at 0.5 is 150.5,
// stored as 150.
SColor LerpColor(SColor from, SColor to, float share) {
    auto channel = [share](uint32_t a, uint32_t b) {
        return Channel(Lerp(static_cast<float>(a), static_cast<float>(b), share));
    };
    return SColor(channel(from.getRed(), to.getRed()), channel(from.getGreen(), to.getGreen()),
                  channel(from.getBlue(), to.getBlue()), channel(from.getAlpha(), to.getAlpha()));
}

// How far a transition has run; a timer never started counts as done.
float TimerShare(float elapsed, float duration) {
    // The test also keeps the 0 of 0 in a fresh controller from being divided.
    return duration > 0.0f ? elapsed / duration : 1.0f;
}

// Stops exactly at the duration, so a finished transition keeps a share of 1: 490 of 501 plus 33
// ms becomes 501, not 523.
void AdvanceTimer(float& elapsed, float duration, int32_t elapsedMs) {
    if (elapsed < duration) {
        elapsed = std::clamp(elapsed + static_cast<float>(elapsedMs), 0.0f, duration);
    }
}

// Squared distance from the point to the portal: the nearer of the midpoint of its lower edge and its centre.
float PortalDistanceSq(const CZonePortal& portal, const vector3df& point) {
    // Squared lengths avoid a square root and match the squared blend limit. A point at 64 from
    // the edge and 121 from the centre counts as 64, which is inside the limit of 100.
    const vector3df edgeMiddle = (portal.GetEdgeCorner(0) + portal.GetEdgeCorner(1)) * 0.5f;
    return std::min((point - edgeMiddle).getLengthSQ(), (point - portal.GetCentre()).getLengthSQ());
}

// The order of the list is the order in the stream, so it has to match the list given to
// WriteFloats.
void ReadFloats(CDataStream& stream, std::initializer_list<float*> fields) {
    for (float* field : fields) {
        *field = stream.ReadFloat();
    }
}

void WriteFloats(CDataStream& stream, std::initializer_list<float> values) {
    for (const float value : values) {
        stream.WriteFloat(value);
    }
}

} // namespace

// Advances the seed shared by all controllers and returns 0 to 32767. The unsigned arithmetic
// wraps at 32 bits, which the generator relies on. Seed 1 becomes 1103527590 and returns 16838.
int32_t CFogController::NextRandom() {
    s_randomSeed = s_randomSeed * 1103515245u + 12345u;
    return static_cast<int32_t>((s_randomSeed / 65536u) % 32768u);
}

CZone* CFogController::GetPlayerZone() const {
    const CGameObject* player = m_level != nullptr ? m_level->GetPlayer() : nullptr;
    return player != nullptr ? player->GetZone() : nullptr;
}

// Elapsed starts at 1 and the duration is one longer than asked, so 500 ms becomes 1 of 501 with
// exactly 500 left to run. Zero and negative durations both give 1 of 1, a finished timer, and the
// duration stays above zero for the division in TimerShare.
void CFogController::StartTimer(float& elapsed, float& duration, int32_t durationMs) {
    elapsed = 1.0f;
    duration = durationMs < 0 ? 1.0f : static_cast<float>(durationMs) + 1.0f;
}

void CFogController::SetColor(SColor color, int32_t durationMs) {
    m_previous.color = m_target.color;
    m_target.color = color;
    StartTimer(m_colorElapsed, m_colorDuration, durationMs);
    // ApplyZoneFog rewrites the target from the zone, so a colour kept here alone would be lost at
    // the next unlocked update.
    if (CZone* zone = GetPlayerZone()) {
        zone->SetFogColor(color);
    }
}

void CFogController::SetNear(float distance, int32_t durationMs) {
    m_previous.fogNear = m_target.fogNear;
    m_target.fogNear = distance;
    StartTimer(m_nearElapsed, m_nearDuration, durationMs);
    if (CZone* zone = GetPlayerZone()) {
        zone->SetFogNear(distance);
    }
}

void CFogController::SetFar(float distance, int32_t durationMs) {
    m_previous.fogFar = m_target.fogFar;
    m_target.fogFar = distance;
    StartTimer(m_farElapsed, m_farDuration, durationMs);
    // The zone ignores a negative distance.
    if (CZone* zone = GetPlayerZone()) {
        zone->SetFogFar(distance);
    }
}

// Near and far have timers of their own; starting both with one duration keeps them in step.
void CFogController::SetNearFar(float fogNear, float fogFar, int32_t durationMs) {
    SetNear(fogNear, durationMs);
    SetFar(fogFar, durationMs);
}

void CFogController::SetDensity(float density, int32_t durationMs) {
    m_previous.density = m_target.density;
    m_target.density = density;
    StartTimer(m_densityElapsed, m_densityDuration, durationMs);
}

void CFogController::Reset() {
    if (m_level != nullptr) {
        m_target.color = m_level->GetDefaultFogColor();
        m_target.fogNear = m_level->GetDefaultFogNear();
        m_target.fogFar = m_level->GetDefaultFogFar();
    }
    // With every timer at 1 of 1 the shares are 1, so the previous setting no longer has any
    // weight and need not be changed.
    m_colorElapsed = m_nearElapsed = m_farElapsed = m_densityElapsed = 1.0f;
    m_colorDuration = m_nearDuration = m_farDuration = m_densityDuration = 1.0f;
}

void CFogController::StartAnimation(int32_t densityPercent, int32_t nearPercent, int32_t farPercent,
                                    int32_t shortestMs, int32_t longestMs) {
    m_animationActive = true;
    m_densityShare = std::clamp(static_cast<float>(densityPercent) * 0.01f, 0.0f, 1.0f);
    m_nearShare = std::clamp(static_cast<float>(nearPercent) * 0.01f, 0.0f, 1.0f);
    m_farShare = std::clamp(static_cast<float>(farPercent) * 0.01f, 0.0f, 1.0f);
    m_shortestCycle = static_cast<float>(shortestMs);
    m_longestCycle = static_cast<float>(longestMs);
    // The draw waits for Update because the swings are portions of the current fog, which is
    // interpolated there first.
    m_newCyclePending = true;
}

// The weight belongs to a: 1 gives a alone, 0.5 an even mix. Lerp counts from a towards b, hence
// the reversed share.
CFogController::SFog CFogController::BlendFog(const SFog& a, const SFog& b, float weight) {
    const float share = 1.0f - weight;
    SFog blended;
    blended.density = Lerp(a.density, b.density, share);
    blended.fogNear = Lerp(a.fogNear, b.fogNear, share);
    blended.fogFar = Lerp(a.fogFar, b.fogFar, share);
    blended.color = LerpColor(a.color, b.color, 1.0f - std::clamp(weight, 0.0f, 1.0f));
    return blended;
}

void CFogController::ApplyZoneFog() {
    if (m_locked || m_level == nullptr) {
        return;
    }
    const CGameObject* player = m_level->GetPlayer();
    CZone* zone = player != nullptr ? player->GetZone() : nullptr;
    if (zone == nullptr) {
        return;
    }
    // Without level properties a zone without its own fog leaves the values as they were.
    SFog own = m_target;
    zone->GetFog(own.color, own.fogNear, own.fogFar, own.density);
    const vector3df& position = player->GetPosition();

    // The first near portal of the zone decides, else a near door that joins the zone.
    CZone* other = nullptr;
    // Holds the distance of the portal that ended a search, which the blend weight below needs.
    float distanceSq = 0.0f;
    for (const CZonePortal* portal : zone->GetPortals()) {
        distanceSq = PortalDistanceSq(*portal, position);
        if (distanceSq < kBlendDistanceSq) {
            // A portal with no zone on its far side still ends this search. The neighbour then
            // stays null and the doors are tried.
            other = portal->GetZoneA() == zone ? portal->GetZoneB() : portal->GetZoneA();
            break;
        }
    }
    if (other == nullptr) {
        for (const CGameObject* object : m_level->GetZoneManager()->GetGlobalObjects()) {
            // The cast relies on this id belonging to CDoorAIComponent objects.
            const auto* door = object != nullptr ? static_cast<const CDoorAIComponent*>(
                                                       object->GetComponent(COMPONENT_DOOR_AI))
                                                 : nullptr;
            const CZonePortal* portal = door != nullptr ? door->GetPortal() : nullptr;
            // The global objects are not limited to this zone, so doors whose portal does not
            // touch it are passed over.
            if (portal == nullptr || (portal->GetZoneA() != zone && portal->GetZoneB() != zone)) {
                continue;
            }
            distanceSq = PortalDistanceSq(*portal, position);
            if (distanceSq < kBlendDistanceSq) {
                other = portal->GetZoneA() == zone ? portal->GetZoneB() : portal->GetZoneA();
                break;
            }
        }
    }
    if (other == nullptr) {
        m_target = own;
        return;
    }
    // Starting from the zone's own fog means that whatever the neighbour leaves unset blends with
    // itself and does not change.
    SFog neighbour = own;
    other->GetFog(neighbour.color, neighbour.fogNear, neighbour.fogFar, neighbour.density);
    // The weight runs from 0.5 at the portal to 1 at the blend limit, so the fog does not jump
    // when the neighbour comes in. At a squared distance of 25 it is 0.625: own near 10 and
    // neighbour near 50 give 25.
    m_target = BlendFog(own, neighbour, 0.5f + 0.5f * distanceSq / kBlendDistanceSq);
}

// Uses five random numbers, in the order length, density, near, far and sign. Changing that order
// changes the animation a given seed produces.
void CFogController::DrawCycle() {
    // Gives 0 to 0.99 in steps of 0.01, so a swing stays just under its limit. A random 16838
    // gives 0.38, and bounds of 1000 and 3000 ms then make a length of 1760.
    auto draw = [] { return static_cast<float>(NextRandom() % 100) * 0.01f; };
    m_cycleLength = m_shortestCycle + (m_longestCycle - m_shortestCycle) * draw();
    m_densitySwing = m_current.density * m_densityShare * draw();
    m_nearSwing = m_current.fogNear * m_nearShare * draw();
    m_farSwing = m_current.fogFar * m_farShare * draw();
    m_cycleDirection = 1.0f;
    // One sign serves all three quantities, so their offsets are added together or subtracted
    // together.
    m_cycleSign = NextRandom() % 100 >= 50 ? 1.0f : -1.0f;
    m_newCyclePending = false;
}

void CFogController::Update(int32_t elapsedMs) {
    // The zone fog comes first so that the interpolation below already uses this frame's target.
    ApplyZoneFog();
    AdvanceTimer(m_colorElapsed, m_colorDuration, elapsedMs);
    AdvanceTimer(m_nearElapsed, m_nearDuration, elapsedMs);
    AdvanceTimer(m_farElapsed, m_farDuration, elapsedMs);
    AdvanceTimer(m_densityElapsed, m_densityDuration, elapsedMs);

    const float colorShare = 1.0f - std::clamp(1.0f - TimerShare(m_colorElapsed, m_colorDuration), 0.0f, 1.0f);
    m_current.color = LerpColor(m_previous.color, m_target.color, colorShare);
    m_current.fogNear = Lerp(m_previous.fogNear, m_target.fogNear, TimerShare(m_nearElapsed, m_nearDuration));
    m_current.fogFar = Lerp(m_previous.fogFar, m_target.fogFar, TimerShare(m_farElapsed, m_farDuration));
    m_current.density =
        Lerp(m_previous.density, m_target.density, TimerShare(m_densityElapsed, m_densityDuration));

    if (m_animationActive) {
        if (m_newCyclePending) {
            DrawCycle();
        }
        // A cycle of no length has no phase: no offset.
        const float phase = m_cycleLength != 0.0f ? m_cycleTime / m_cycleLength : 0.0f;
        // The offset grows in proportion to the phase: a swing of 4 at 250 of 1000 ms gives 1.
        m_densityOffset = m_densitySwing * phase;
        m_nearOffset = m_nearSwing * phase;
        m_farOffset = m_farSwing * phase;
        m_cycleTime += m_cycleDirection * static_cast<float>(elapsedMs);
        // The time runs up to the cycle length and back to 0, so a full swing takes about twice
        // that length.
        if (m_cycleDirection > 0.0f) {
            if (m_cycleTime > m_cycleLength) {
                m_cycleTime = m_cycleLength;
                m_cycleDirection = -1.0f;
            }
        } else if (m_cycleTime < 0.0f) {
            m_cycleTime = 0.0f;
            // The next cycle is drawn at time 0, where the offset is 0, so new swings and a new
            // sign cause no jump.
            m_newCyclePending = true;
        }
        m_current.density += m_cycleSign * m_densityOffset;
        m_current.fogFar += m_cycleSign * m_farOffset;
        m_current.fogNear += m_cycleSign * m_nearOffset;
    }
    ApplyShaderParameters();
}

void CFogController::ApplyShaderParameters() const {
    const vantor::CDevice* device = GetEngineDevice();
    const vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    vantor::video::CGlobalMaterialParameterManager* parameters =
        driver != nullptr ? driver->getGlobalMaterialParameterManager() : nullptr;
    if (parameters == nullptr || driver->getFirstFogId() == vantor::video::CGlobalMaterialParameterManager::kNoId) {
        return;
    }
    const uint16_t first = driver->getFirstFogId();
    // Near equal to far has no fog range: its reciprocal is taken as 0.
    const float range = m_current.fogFar - m_current.fogNear;
    parameters->setParameterColor(first, 0, m_current.color);
    // The ids follow one another: colour at the first, density one after it, and near, far and the
    // reciprocal of the range two after it. Near 10 and far 60 give 0.02.
    parameters->setParameterVector3(first + 2, 0,
                                    vector3df(m_current.fogNear, m_current.fogFar, range != 0.0f ? 1.0f / range : 0.0f));
    parameters->setParameterFloat(first + 1, 0, m_current.density);
}

// Writes the colour and distances as shown, not their targets. Four colour bytes, 25 floats and
// four flags make up kStateBytes, so a field added here also needs that constant and LoadState
// changed.
bool CFogController::SaveState(CDataStream& stream) const {
    stream.WriteUByte(static_cast<unsigned char>(m_current.color.getAlpha()));
    stream.WriteUByte(static_cast<unsigned char>(m_current.color.getRed()));
    stream.WriteUByte(static_cast<unsigned char>(m_current.color.getGreen()));
    stream.WriteUByte(static_cast<unsigned char>(m_current.color.getBlue()));
    WriteFloats(stream, {m_current.fogNear, m_current.fogFar, m_colorElapsed, m_nearElapsed, m_farElapsed,
                         m_densityElapsed, m_colorDuration, m_nearDuration, m_farDuration, m_densityDuration});
    stream.WriteBool(m_animationActive);
    WriteFloats(stream, {m_densityShare, m_nearShare, m_farShare, m_shortestCycle, m_longestCycle});
    stream.WriteBool(m_reserved);
    WriteFloats(stream, {m_densitySwing, m_nearSwing, m_farSwing});
    stream.WriteBool(m_newCyclePending);
    WriteFloats(stream, {m_cycleDirection, m_cycleSign, m_densityOffset, m_nearOffset, m_farOffset, m_cycleTime,
                         m_cycleLength});
    stream.WriteBool(m_locked);
    return true;
}

bool CFogController::LoadState(CDataStream& stream) {
    // The whole length is checked before the first read, so a short record leaves the fog as it
    // was.
    if (stream.GetDataEnd() - stream.GetPosition() < kStateBytes) {
        bkf::Printf("[level] fog record cut short");
        stream.MarkUnreadable();
        return false;
    }
    unsigned char alpha = 0;
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    stream.ReadByte(&alpha);
    stream.ReadByte(&red);
    stream.ReadByte(&green);
    stream.ReadByte(&blue);
    m_current.color = SColor(red, green, blue, alpha);
    // Does what SetColor does except for starting the timer, whose values come from the record
    // below.
    m_previous.color = m_target.color;
    m_target.color = m_current.color;
    if (CZone* zone = GetPlayerZone()) {
        zone->SetFogColor(m_current.color);
    }
    m_current.fogNear = stream.ReadFloat();
    m_current.fogFar = stream.ReadFloat();
    // Has to run before the timers are read: it restarts the near and far timers, and the saved
    // values then replace them.
    SetNearFar(m_current.fogNear, m_current.fogFar, 1);
    ReadFloats(stream, {&m_colorElapsed, &m_nearElapsed, &m_farElapsed, &m_densityElapsed, &m_colorDuration,
                        &m_nearDuration, &m_farDuration, &m_densityDuration});
    stream.ReadBool(&m_animationActive);
    ReadFloats(stream, {&m_densityShare, &m_nearShare, &m_farShare, &m_shortestCycle, &m_longestCycle});
    stream.ReadBool(&m_reserved);
    ReadFloats(stream, {&m_densitySwing, &m_nearSwing, &m_farSwing});
    stream.ReadBool(&m_newCyclePending);
    ReadFloats(stream, {&m_cycleDirection, &m_cycleSign, &m_densityOffset, &m_nearOffset, &m_farOffset,
                        &m_cycleTime, &m_cycleLength});
    stream.ReadBool(&m_locked);
    return true;
}

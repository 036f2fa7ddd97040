/*
 * Turns per-frame speed commands into looping emitters. ApplyCommand smooths and clamps the speed,
 * lets UpdateThrottleState choose between the on and the off set, and then runs UpdateLayerSet on
 * both. The previous throttle, gear and speed are stored only after that, because the choice of
 * the set and the cross-fade compare against them. Each set holds its own emitter handles; an
 * empty handle makes the next update create an emitter if the layer's range holds the speed.
 */
#include "Sound/CMotionSoundLayers.h"

#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"
#include "sonq/src/SonqEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The sound manager's group whose gain the engine sounds follow.
constexpr int32_t kLayersEffectsGroup = 3;
// Falling frames after which the off set takes over.
constexpr int32_t kFramesBeforeOff = 9;
// The count a first rising frame sets, so that the on set takes over at once.
constexpr int32_t kRisingFrames = 20;

// 0 at from, 1 at to; a span of no width is passed once the value reaches its end.
float Ramp(int32_t value, int32_t from, int32_t to) {
    // Also keeps the division below from a span of zero: with both ends at 3000, 2999 gives 0 and
    // 3000 gives 1.
    if (to <= from) {
        return value >= to ? 1.0f : 0.0f;
    }
    return static_cast<float>(value - from) / static_cast<float>(to - from);
}

} // namespace

CMotionSoundLayers::CMotionSoundLayers() : m_engine(sonq::GetSonqEngine()) {}

CMotionSoundLayers::~CMotionSoundLayers() {
    // Without a successful Init both sets are empty and no emitter was ever made.
    if (m_initialised) {
        m_kind = SMotionSoundCommand::kStop;
        StopAll();
    }
}

// Accepts a count from 0 to kMaxMotionLayers whose three speed lists hold at least that many
// entries, so the per-layer code can index them unchecked. On refusal the target set is untouched.
bool CMotionSoundLayers::CopySet(const SMotionLayerSetDesc& from, SLayerSet& to) {
    const size_t count = static_cast<size_t>(from.count);
    if (from.count < 0 || from.count > kMaxMotionLayers || from.pitchRpm.size() < count ||
        from.startRpm.size() < count || from.endRpm.size() < count) {
        return false;
    }
    to.layers = from;
    to.active = false;
    return true;
}

bool CMotionSoundLayers::Init(const SMotionSoundDesc& desc) {
    // Both sets are checked in locals first, so a refused description leaves the object as it was.
    SLayerSet on;
    SLayerSet off;
    if (!CopySet(desc.on, on) || !CopySet(desc.off, off)) {
        bkf::Printf("[sound] an engine sound of %d and %d layers was refused: a set holds at most %d", desc.on.count,
                    desc.off.count, kMaxMotionLayers);
        return false;
    }
    m_on = std::move(on);
    m_off = std::move(off);
    m_emitter3D = desc.emitter3D;
    m_position = desc.position;
    m_direction = desc.direction;
    m_velocity = desc.velocity;
    m_layerPriority = desc.layerPriority;
    m_minRpm = desc.minRpm;
    m_maxRpm = desc.maxRpm;
    m_rpm = desc.rpm;
    m_previousRpm = desc.rpm;
    m_rpmMargin = desc.rpmMargin;
    m_gear = desc.gear;
    m_previousGear = desc.gear;
    // With -1 the first update chooses the off set and also counts as a throttle change, which is
    // what makes that set active.
    m_previousThrottle = -1;
    m_directionFrames = 0;
    m_rising = false;
    m_smoothRpm = desc.smoothRpm;
    m_smoothCutoff = desc.smoothCutoff;
    if (m_smoothRpm) {
        // A one-pole low-pass: x = a·rpm − b·x_previous.
        const float k = 2.0f - static_cast<float>(std::cos(std::numbers::pi * static_cast<double>(m_smoothCutoff)));
        // For a cutoff of 0.5, k is 2, d about -0.268, and the factors are 0.732 and -0.268. The
        // first is always 1 plus the second, so a steady speed settles at its own value.
        const float d = std::sqrt(k * k - 1.0f) - k;
        m_smoothA = 1.0f + d;
        m_smoothB = d;
        m_smoothState = 0.0f;
    }
    m_initialised = true;
    return true;
}

int32_t CMotionSoundLayers::ApplyCommand(const SMotionSoundCommand& command) {
    m_kind = command.kind;
    if (m_kind == SMotionSoundCommand::kStop) {
        // A repeated stop does nothing, and a pause acts only directly after an update.
        if (m_previousKind != SMotionSoundCommand::kStop) {
            StopAll();
        }
    } else if (m_kind == SMotionSoundCommand::kPause) {
        if (m_previousKind == SMotionSoundCommand::kUpdate) {
            PauseAll();
        }
    } else if (m_kind == SMotionSoundCommand::kUpdate) {
        m_position = command.position;
        m_direction = command.direction;
        m_velocity = command.velocity;
        m_gain = command.gain;
        m_gear = command.gear;
        m_rpm = command.rpm;
        // The state keeps the unclamped, unrounded value. It starts at 0, so with a cutoff of 0.5
        // a steady 1000 comes out as 732, 928, 980 and so on towards 1000.
        if (m_smoothRpm) {
            const float x = m_smoothA * static_cast<float>(m_rpm) - m_smoothState * m_smoothB;
            m_smoothState = x;
            m_rpm = static_cast<int32_t>(x);
        }
        // std::clamp needs its bounds in order; if the maximum lies below the minimum, the speed
        // is held at the minimum.
        m_rpm = std::clamp(m_rpm, m_minRpm, std::max(m_minRpm, m_maxRpm));
        UpdateThrottleState();
        UpdateLayerSet(m_off, false);
        UpdateLayerSet(m_on, true);
        m_previousThrottle = m_throttle;
        m_previousGear = command.gear;
        m_previousRpm = m_rpm;
    }
    m_previousKind = m_kind;
    return m_kind;
}

// Counts frames in one direction and switches only once the count exceeds kFramesBeforeOff. A
// first rise jumps to 20 and passes at once. The first fall after a rise sets the count to 0, so
// ten further falling frames are needed before the off set is chosen. Frames of equal speed add to
// the count only while rising.
void CMotionSoundLayers::UpdateThrottleState() {
    const int32_t r = m_rpm;
    const int32_t p = m_previousRpm;
    if (m_rising) {
        if (r < p) {
            m_directionFrames = 0;
            m_rising = false;
        } else {
            ++m_directionFrames;
        }
    } else if (r < p) {
        ++m_directionFrames;
    } else if (r > p) {
        m_directionFrames = kRisingFrames;
        m_rising = true;
    }
    if (m_previousThrottle == -1) {
        m_throttle = 0;
        return;
    }
    if (m_directionFrames <= kFramesBeforeOff) {
        return;
    }
    // Tested before the rise, so a gear change at rising speed still chooses the off set; the
    // count restarts, and the on set returns after ten more frames if the speed is rising then.
    if (m_gear != m_previousGear || r < p || r == m_minRpm) {
        m_throttle = 0;
        m_directionFrames = 0;
    } else if (r > p) {
        m_throttle = 1;
        m_directionFrames = 0;
    }
}

// The handles are emptied while the fade may still run, so a set that comes back during it starts
// new emitters instead of taking up the fading ones.
void CMotionSoundLayers::StopSet(SLayerSet& set, float fadeSeconds) {
    for (sonq::EmitterHandle& emitter : set.emitters) {
        if (m_engine->IsPlaying(emitter)) {
            m_engine->Stop(emitter, fadeSeconds);
        }
        emitter = {};
    }
}

// Neighbouring layers share their overlap. With layers of 1000 to 3000 and 2000 to 5000, a speed
// of 2500 gives each half of the full gain. The first layer has no fade in, and the last one none
// out, because its next start is the maximum speed.
float CMotionSoundLayers::LayerGain(const SLayerSet& set, int32_t layer) const {
    const size_t i = static_cast<size_t>(layer);
    const int32_t start = set.layers.startRpm[i];
    const int32_t end = set.layers.endRpm[i];
    if (m_rpm <= start) {
        return 0.0f;
    }
    const float full = m_gain * set.layers.gain;
    const int32_t previousEnd = layer > 0 ? set.layers.endRpm[i - 1] : 0;
    const int32_t nextStart = layer + 1 < set.layers.count ? set.layers.startRpm[i + 1] : m_maxRpm;
    if (m_rpm < previousEnd) {
        return full * Ramp(m_rpm, start, previousEnd);
    }
    if (m_rpm > nextStart) {
        return m_rpm < end ? full * (1.0f - Ramp(m_rpm, nextStart, end)) : 0.0f;
    }
    return full;
}

void CMotionSoundLayers::UpdateLayerSet(SLayerSet& set, bool onSet) {
    float fade = 0.0f;
    // Both sets see the same change in the same update: one stops and the other starts over the
    // same time. In other updates fade stays 0 and a layer entering its range relies on LayerGain
    // for a smooth start.
    if (m_throttle != m_previousThrottle) {
        const bool thisSet = (m_throttle == 1) == onSet;
        if (thisSet) {
            set.active = true;
        } else {
            StopSet(set, kSetFadeSeconds);
            set.active = false;
        }
        fade = kSetFadeSeconds;
    }
    if (!set.active) {
        return;
    }
    CSoundManager* manager = CSoundManager::Get();
    const float groupGain = manager != nullptr ? manager->GetGroupGain(kLayersEffectsGroup) : 1.0f;
    for (int32_t layer = 0; layer < set.layers.count; ++layer) {
        const size_t i = static_cast<size_t>(layer);
        sonq::EmitterHandle& emitter = set.emitters[i];
        const bool playing = m_engine->IsPlaying(emitter);
        // The margin applies only to a playing layer. With a range of 2000 to 4000 and a margin of
        // 100, it starts within the range but stops only below 1900 or above 4100, so a speed
        // wavering at an edge does not restart it.
        if (playing && (m_rpm < set.layers.startRpm[i] - m_rpmMargin || m_rpm > set.layers.endRpm[i] + m_rpmMargin)) {
            m_engine->Stop(emitter, 0.0f);
            emitter = {};
            continue;
        }
        if (!playing && (m_rpm < set.layers.startRpm[i] || m_rpm > set.layers.endRpm[i])) {
            continue;
        }
        if (!m_engine->IsValid(emitter)) {
            // Tried again next frame when the engine has no emitter to give.
            emitter = m_engine->CreateEmitter(set.layers.sources[i], m_layerPriority, nullptr);
            if (!m_engine->IsValid(emitter)) {
                continue;
            }
            m_engine->Set3DEmitterParameters(emitter, m_emitter3D.data());
        }
        // Place, gain and pitch are set before Play, so a new emitter does not begin with other
        // values.
        m_engine->Set3DEmitterPosition(emitter, m_position.X, m_position.Y, m_position.Z);
        m_engine->Set3DEmitterDirection(emitter, m_direction.X, m_direction.Y, m_direction.Z);
        m_engine->Set3DEmitterVelocity(emitter, m_velocity.X, m_velocity.Y, m_velocity.Z);
        m_engine->SetGain(emitter, LayerGain(set, layer) * groupGain, 0.0f);
        // A layer with no recorded speed plays as recorded.
        const int32_t pitchRpm = set.layers.pitchRpm[i];
        // A recording made at 2000 plays at 1.5 times its pitch when the speed is 3000.
        const float pitch = pitchRpm > 0 ? static_cast<float>(m_rpm) / static_cast<float>(pitchRpm) : 1.0f;
        m_engine->SetPitch(emitter, pitch, 0.0f);
        if (!playing) {
            m_engine->Play(emitter, true, fade);
        }
    }
}

void CMotionSoundLayers::StopAll() {
    if (!m_initialised) {
        return;
    }
    StopSet(m_on, kStopFadeSeconds);
    StopSet(m_off, kStopFadeSeconds);
}

void CMotionSoundLayers::PauseAll() {
    if (!m_initialised) {
        return;
    }
    for (SLayerSet* set : {&m_on, &m_off}) {
        // The handles are kept, unlike in StopSet, so a later update can go on with the same
        // emitters while they are valid.
        for (const sonq::EmitterHandle& emitter : set->emitters) {
            if (m_engine->IsPlaying(emitter)) {
                m_engine->Pause(emitter, kStopFadeSeconds);
            }
        }
    }
}

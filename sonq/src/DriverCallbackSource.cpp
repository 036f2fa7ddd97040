/*
 * Implements one voice: a ring of entries that point at uploaded audio, with its state, gain,
 * pitch and 3-D properties. Init creates the entries, so it must come before any upload.
 * UploadBuffer fills the entry at the write index, playback starts from the read index, and
 * GetProcessed takes unplayed audio back from the newest end, so that other audio can follow
 * sooner. Public calls guard this data with the source's mutex. Gain, pitch and steps are
 * fixed-point numbers in which 16384 means 1.0.
 */
#include "sonq/src/DriverCallbackSource.h"

#include "sonq/src/MinibusManager.h"
#include "sonq/src/MixKernels.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <strings.h>

namespace sonq {

namespace {

std::atomic<int32_t> s_nextSourceId{0};

} // namespace

// Ids come from a counter shared by all sources, starting at 1, and the atomic add keeps them
// distinct across threads. A negative buffer count becomes 0. For 48 kHz stereo at 16 bits the
// ramp is 144 frames (3 ms) and a frame takes 4 bytes.
DriverCallbackSource::DriverCallbackSource(const DecoderFormat& format, const int32_t* bufferCount, int32_t number)
    : m_id(s_nextSourceId.fetch_add(1) + 1), m_format(format),
      m_rampFrames(static_cast<int32_t>(format.sampleRate * 0.003f)),
      m_bufferCount(bufferCount != nullptr ? std::max(*bufferCount, 0) : 3), m_number(number),
      m_frameBytes(Saturate32(static_cast<int64_t>(format.channels) * format.bitsPerSample / 8)) {}

// Letter case is ignored, and a null or unknown name falls back to bus 0.
int32_t DriverCallbackSource::BusIndexForName(const char* name) {
    if (name == nullptr)
        return 0;
    if (strcasecmp(name, "AUX1") == 0)
        return 1;
    if (strcasecmp(name, "AUX2") == 0)
        return 2;
    return 0;
}

void DriverCallbackSource::Init() {
    MutexLock lock(m_mutex);
    m_gain = 16384;
    m_targetPitch = 16384;
    // The base step is how many source frames pass per output frame: 24000 Hz in a 48000 Hz mix
    // gives 8192, half a frame.
    const MixState& mix = GetMixState();
    // Computed in 64 bits: rates above 131 kHz would overflow the product in 32.
    m_baseStep = mix.mixRate > 0 ? Saturate32(static_cast<int64_t>(m_format.sampleRate) * 16384 / mix.mixRate) : 0;
    m_3d = Source3dProperties{};
    m_dopplerFactor = 16384;
    m_writeIndex = 0;
    m_readIndex = 0;
    std::memset(m_delayLine, 0, sizeof(m_delayLine));
    m_delayedEar = 0;
    m_delayWrite = 0;
    m_delayRead = 64;
    for (BiquadFilter& filter : m_filters) {
        filter.x1 = filter.x2 = filter.y1 = filter.y2 = 0.0f;
        filter.remainder = 0;
    }
    // A source numbered 0 gets no queue and is not marked invalid for lacking one. For the others
    // entries are appended, so the queue is expected to be empty here.
    if (m_number != 0) {
        const int32_t requested = m_bufferCount;
        int32_t created = 0;
        try {
            // Reserving first means the loop does not reallocate. If the reserve itself fails,
            // created is still 0 and the source ends up invalid; a failure later on keeps the
            // entries made so far.
            m_buffers.reserve(static_cast<size_t>(requested > 0 ? requested : 0));
            for (; created < requested; ++created)
                m_buffers.emplace_back();
        } catch (const std::bad_alloc&) {
            Log(kLogBadCall, "Could not allocate all buffer for source % d : %d allocated on %d", m_number, created,
                requested);
            m_bufferCount = created;
        }
        if (m_buffers.empty())
            m_state = kSourceInvalid;
    }
    m_playedBytes = 0;
}

// Empties the queue without touching the audio it points at. It takes no lock, so the caller must
// hold the mutex.
void DriverCallbackSource::FreeAllEntries() {
    for (BufferEntry& entry : m_buffers)
        entry.free = true;
    m_readIndex = 0;
    m_writeIndex = 0;
    m_playedBytes = 0;
}

void DriverCallbackSource::Play() {
    MutexLock lock(m_mutex);
    if (m_state != kSourceInvalid)
        m_state = kSourcePlaying;
}

void DriverCallbackSource::Stop() {
    MutexLock lock(m_mutex);
    if (m_state == kSourceInvalid)
        return;
    m_state = kSourceStopped;
    FreeAllEntries();
    m_currentLeft = 0;
    m_currentRight = 0;
}

void DriverCallbackSource::Pause() {
    MutexLock lock(m_mutex);
    if (m_state != kSourcePlaying)
        return;
    // The queue and its positions are kept, unlike in Stop, so Play goes on from the same place.
    m_state = kSourcePaused;
    m_currentLeft = 0;
    m_currentRight = 0;
}

void DriverCallbackSource::Reset() {
    MutexLock lock(m_mutex);
    // A source that became invalid in Init has no entries, so this test also keeps Reset from
    // reviving it.
    if (m_buffers.empty())
        return;
    m_state = kSourceInitial;
    FreeAllEntries();
}

int32_t DriverCallbackSource::GetState() {
    MutexLock lock(m_mutex);
    // A playing source whose queue ran dry reports stopped, and plays on once audio is uploaded.
    if (m_state == kSourcePlaying && !m_buffers.empty() && m_buffers[static_cast<size_t>(m_readIndex)].free) {
        return kSourceStopped;
    }
    return m_state;
}

int32_t DriverCallbackSource::GetPlayedBytes() {
    MutexLock lock(m_mutex);
    return m_playedBytes;
}

void DriverCallbackSource::SetPlayedBytes(int32_t bytes) {
    MutexLock lock(m_mutex);
    m_playedBytes = bytes;
}

bool DriverCallbackSource::IsBufferFree() {
    MutexLock lock(m_mutex);
    if (m_state == kSourceInvalid || m_buffers.empty())
        return false;
    // The two indexes are equal both when the ring is empty and when it is full; the entry's free
    // flag tells the cases apart.
    return m_buffers[static_cast<size_t>(m_writeIndex)].free;
}

void DriverCallbackSource::UploadBuffer(const void* data, int32_t bytes) {
    MutexLock lock(m_mutex);
    if (m_state == kSourceInvalid || bytes <= 0 || m_buffers.empty())
        return;
    BufferEntry& entry = m_buffers[static_cast<size_t>(m_writeIndex)];
    if (!entry.free) {
        Log(kLogBadCall, "Trying to upload to source %d, but no buffer free", m_number);
        return;
    }
    // Only the pointer is stored, so the audio must stay valid and unchanged until its entry has
    // been played or taken back.
    entry.data = data;
    entry.size = bytes;
    entry.fraction = 0;
    entry.framePos = 0;
    entry.free = false;
    m_writeIndex = (m_writeIndex + 1) % static_cast<int32_t>(m_buffers.size());
}

void DriverCallbackSource::SetGain(float gain) {
    MutexLock lock(m_mutex);
    // NaN fails every comparison and would otherwise reach the cast, so it is tested by name. A
    // gain of 0.5 is stored as 8192.
    if (std::isnan(gain) || gain < 0.0f) {
        m_gain = 0;
    } else if (gain > 1.0f) {
        m_gain = 16384;
    } else {
        m_gain = static_cast<int32_t>(gain * 16384.0f);
    }
}

void DriverCallbackSource::SetPitch(float pitch) {
    MutexLock lock(m_mutex);
    if (std::isnan(pitch)) {
        m_targetPitch = 16384;
    } else if (pitch > 2.0f) {
        m_targetPitch = 32768;
    } else if (pitch <= 0.0f) {
        // Zero and negative pitches become the smallest positive step, not 0. The upper limit of
        // 2.0 is 32768.
        m_targetPitch = 1;
    } else {
        m_targetPitch = static_cast<int32_t>(pitch * 16384.0f);
    }
    // Nothing is sounding, so there is no jump to hide and the new pitch applies at once.
    if (m_state != kSourcePlaying) {
        m_currentPitch = m_targetPitch;
        m_pitchStep = 0;
        return;
    }
    // Spread the change over one engine update, so the pitch glides instead of jumping once per update.
    const int32_t mixPeriod = GetMixState().mixPeriod;
    // With a mix period of 160 and an update period of 640, the share is 4096, a quarter. A pitch
    // going from 16384 to 20480 then moves by 1024 per AdvancePitch call and arrives in four.
    // Without a measured update period, or with one no longer than the mix period, the whole
    // change is one step.
    const int64_t share = (m_updatePeriod > 0 && mixPeriod < m_updatePeriod)
                              ? static_cast<int64_t>(mixPeriod) * 16384 / m_updatePeriod
                              : 16384;
    // The shift rounds down, so a small rise can give a step of 0, which AdvancePitch treats as an
    // immediate jump.
    m_pitchStep = Saturate32(share * (m_targetPitch - m_currentPitch) >> 14);
}

float DriverCallbackSource::GetGain() {
    MutexLock lock(m_mutex);
    return static_cast<float>(m_gain) / 16384.0f;
}

float DriverCallbackSource::GetPitch() {
    MutexLock lock(m_mutex);
    return static_cast<float>(m_targetPitch) / 16384.0f;
}

void DriverCallbackSource::SetProperty(int id, const void* value) {
    MutexLock lock(m_mutex);
    if (value == nullptr)
        return;
    // Ids 8 to 10 read three floats from the value, the other float properties one.
    const auto* f = static_cast<const float*>(value);
    switch (id) {
    case 0: {
        int32_t relative = 0;
        std::memcpy(&relative, value, sizeof(relative));
        m_3d.relative = relative != 0;
        break;
    }
    case 1:
        m_3d.maxDistance = *f;
        break;
    case 2:
        m_3d.referenceDistance = *f;
        break;
    case 3:
        m_3d.rolloff = *f;
        break;
    case 4:
        m_3d.coneInnerAngle = *f;
        break;
    case 5:
        m_3d.coneOuterAngle = *f;
        break;
    case 6:
        m_3d.coneOuterGain = *f;
        break;
    case 8:
        m_3d.position = {f[0], f[1], f[2]};
        break;
    case 9:
        m_3d.velocity = {f[0], f[1], f[2]};
        break;
    case 10:
        m_3d.direction = {f[0], f[1], f[2]};
        break;
    default:
        Log(kLogBadValue, "Remote IO source doesn't support property %d", id);
        break;
    }
}

void DriverCallbackSource::SetDSPProperty(int id, const char* value) {
    int32_t bus = 0;
    {
        MutexLock lock(m_mutex);
        // Requests to a source with a negative number are dropped without a message.
        if (m_number < 0)
            return;
        if (id != 0) {
            Log(kLogBadValue, "DriverCallback source doesn't support property %d", id);
            return;
        }
        bus = BusIndexForName(value);
    }
    // Attached after leaving the source's mutex: the mix holds a bus's mutex while it waits for this one, so
    // taking the bus side here while holding it could deadlock.
    RouteToBus(bus);
}

void DriverCallbackSource::RouteToBus(int32_t bus) {
    if (MinibusManager* buses = MinibusManager::GetInstance())
        buses->AttachSource(bus, this);
}

void DriverCallbackSource::SetUpdatePeriod(float seconds) {
    MutexLock lock(m_mutex);
    // A running average in 16384ths of a second that moves an eighth of the way each time, so one
    // late update hardly bends the pitch glide. From 0, samples of 160 give 20, then 37. The shift
    // drops differences of 1 to 7, so it may settle slightly below the true value. NaN changes
    // nothing.
    const int32_t sample = std::isnan(seconds) ? m_updatePeriod : Saturate32(static_cast<int64_t>(seconds * 16384.0f));
    m_updatePeriod += (sample - m_updatePeriod) >> 3;
}

int32_t DriverCallbackSource::GetBufferCount() {
    MutexLock lock(m_mutex);
    return m_bufferCount;
}

void DriverCallbackSource::ReleaseBuffers() {
    MutexLock lock(m_mutex);
    // From here on uploads are ignored and IsBufferFree answers false, while GetBufferCount still
    // gives the old count.
    m_buffers.clear();
}

// Bytes ahead of the play position that must not be taken back, because the mix may need them
// before new audio arrives: three blocks, each rounded up. With a period of 170, a 48000 Hz mix, a
// step of 16384 and 4-byte frames, a block is 501 frames and the margin 3 * 4 * 502 = 6024 bytes.
// The caller holds the mutex.
int32_t DriverCallbackSource::SafetyMargin() const {
    const MixState& mix = GetMixState();
    const int64_t blockFrames = 1 + ((1 + static_cast<int64_t>(mix.mixPeriod)) * mix.mixRate >> 14);
    return Saturate32(3 * static_cast<int64_t>(m_frameBytes) * (1 + (blockFrames * m_step >> 14)));
}

// Takes back at most maxBytes, newest audio first, and reports what went. Take three full entries
// of 4096 bytes, unplayed, with a margin of 6024: the margin ends 1928 bytes into the second.
// Asked for 5000, it frees the third entry (4096) and cuts the second to 3192, reporting 1 buffer
// and 5000 bytes.
void DriverCallbackSource::GetProcessed(int32_t maxBytes, int32_t* freedBuffers, int32_t* freedBytes) {
    MutexLock lock(m_mutex);
    int32_t buffersOut = 0;
    int32_t bytesOut = 0;
    const int32_t count = static_cast<int32_t>(m_buffers.size());
    if (maxBytes > 0 && count > 0) {
        // Where the margin ahead of the play position ends: an entry and a byte offset in it.
        int64_t ahead =
            SafetyMargin() + static_cast<int64_t>(m_buffers[static_cast<size_t>(m_readIndex)].framePos) * m_frameBytes;
        int32_t marginEntry = -1;
        int32_t marginOffset = 0;
        // Walks from the oldest entry towards the newest and stops at the first free one, where
        // the queued audio ends.
        for (int32_t n = 0, i = m_readIndex; n < count; ++n, i = (i + 1) % count) {
            const BufferEntry& entry = m_buffers[static_cast<size_t>(i)];
            if (entry.free)
                break;
            if (ahead < entry.size) {
                marginEntry = i;
                marginOffset = static_cast<int32_t>(ahead);
                break;
            }
            ahead -= entry.size;
        }
        // All queued audio lies inside the margin: none of it may go.
        if (marginEntry >= 0) {
            int32_t remaining = maxBytes;
            // Starts at the slot just before the read index, the newest entry when the ring is
            // full; otherwise the free slots are skipped until the newest one is met.
            for (int32_t n = 0, i = (m_readIndex + count - 1) % count; n < count; ++n, i = (i + count - 1) % count) {
                BufferEntry& entry = m_buffers[static_cast<size_t>(i)];
                if (entry.free)
                    continue;
                if (i == marginEntry) {
                    // The cut never goes below the margin's end, even if less than maxBytes is
                    // then returned. The result is 0 only when the margin ends exactly where this
                    // entry starts, and then the entry is freed whole.
                    const int32_t kept = std::max(entry.size - remaining, marginOffset);
                    if (kept == 0) {
                        bytesOut += entry.size;
                        entry.free = true;
                        ++buffersOut;
                        m_writeIndex = i;
                    } else if (kept < entry.size) {
                        bytesOut += entry.size - kept;
                        entry.size = kept;
                        m_writeIndex = (i + 1) % count;
                    }
                    break;
                }
                const int32_t unplayed = entry.size - entry.framePos * m_frameBytes;
                if (remaining < unplayed) {
                    entry.size -= remaining;
                    bytesOut += remaining;
                    // The next upload goes right after the shortened entry, so new audio follows
                    // what was kept without a gap.
                    m_writeIndex = (i + 1) % count;
                    break;
                }
                remaining -= unplayed;
                bytesOut += unplayed;
                entry.free = true;
                ++buffersOut;
                m_writeIndex = i;
            }
        }
    }
    // Either result pointer may be null; both values are 0 when nothing was taken back.
    if (freedBuffers != nullptr)
        *freedBuffers = buffersOut;
    if (freedBytes != nullptr)
        *freedBytes = bytesOut;
}

// Moves the pitch one step towards its target. Comparing sizes without sign works in both
// directions and keeps the last step from overshooting, since a remainder no larger than the step
// lands exactly on the target.
void DriverCallbackSource::AdvancePitch() {
    const int32_t remaining = m_targetPitch - m_currentPitch;
    // A step of 0 would never arrive: land at once.
    if (std::abs(remaining) <= std::abs(m_pitchStep) || m_pitchStep == 0) {
        m_currentPitch = m_targetPitch;
    } else {
        m_currentPitch += m_pitchStep;
    }
}

void DriverCallbackSource::FillMix(int32_t* mix, int32_t frames, int32_t /*rate*/) {
    // The rate argument is ignored; Init took the base step from the mix state's rate.
    Mix(mix, frames);
}

} // namespace sonq

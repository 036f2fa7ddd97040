#pragma once

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SAnimationEvent.h"
#include "vantor/collada/TResRef.h"
#include "vantor/scene/IEventsManager.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// The events manager of one animation: reports the named events of the keys of the animation's event track that
// the animation's time passes, also across a wrap of its range, through a callback. Without a callback it is
// silent. The key times are read once, when it is made; the names stay in the database, which the manager keeps
// loaded. While it reports it holds a reference on itself, so a callback may drop the last other one.
class CAnimationEventsManager : public scene::IEventsManager {
public:
    using Callback = void (*)(const SAnimationEvent* event, void* userData);

    // Frame key times are frames of 30 per second.
    static constexpr float kMsPerFrame = 33.333332f;

    // The track's keys: as many as it has both times and names for (counts that disagree are logged); none for
    // an unknown time encoding or key times that run past the file's data (logged).
    CAnimationEventsManager(const CColladaDatabase& library, const TResRef<SEventTrack>& track, Callback callback,
                            void* userData);

    // Logs that an event went unhandled: the engine's callback until the owner installs its own.
    static void defaultCallback(const SAnimationEvent* event, void* userData);

    void setCallback(Callback callback, void* userData) {
        m_callback = callback;
        m_userData = userData;
    }

    void fireEvents(float fromMs, float toMs) override;
    // A key reported by the previous step, which ended on it, is not reported again.
    void onTimeChanged(float previousMs, float currentMs, float startMs, float endMs) override;
    // 0 for an unknown time encoding.
    int32_t findEventTime(const char* name) const override;

    // Reports the events of keys first to last (clipped to the keys there are), each with timeMs minus its
    // key's time.
    void fireKeyRange(int32_t first, int32_t last, float timeMs);
    // The last key at or before the time (compared in frames for frame keys); -1 when the first key is later.
    int32_t findKeyAtOrBefore(float timeMs) const;
    // The last key the stepping reported up to; -1 before any.
    int32_t getLastFiredKey() const { return m_lastFiredKey; }
    int32_t getKeyCount() const { return static_cast<int32_t>(m_keyTimes.size()); }
    float getKeyTimeMs(int32_t key) const;

private:
    bool hasFrameKeys() const { return m_timeEncoding == kFrameTimes8 || m_timeEncoding == kFrameTimes16; }
    bool hasKnownEncoding() const { return hasFrameKeys() || m_timeEncoding == kMillisecondTimes; }
    void readTrack(const TResRef<SEventTrack>& track);

    Callback m_callback;
    void* m_userData;
    int32_t m_lastFiredKey = -1;
    int32_t m_timeEncoding = 0;
    // Per key: its stored time (frames or milliseconds) and its names, names[nameStarts[k]] up to
    // names[nameStarts[k + 1]].
    std::vector<int32_t> m_keyTimes;
    std::vector<uint32_t> m_nameStarts;
    std::vector<const char*> m_names;
    // Keeps the names loaded.
    CColladaDatabase m_library;
};

} // namespace vantor::collada

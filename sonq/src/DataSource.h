#pragma once

#include "sonq/src/Decoder.h"
#include "sonq/src/EngineObject.h"
#include "sonq/src/SonqMemory.h"

#include <cstdint>
#include <vector>

namespace sonq {

class Stream;

// One loaded sound: its bytes (a stream) and the decoder of its format, with the PCM format read at load
// time. Emitters made from it play it, each through its own decoding cursor.
class DataSource : public EngineObject {
public:
    static constexpr int32_t kStateReady = 0;
    static constexpr int32_t kStateFailed = -1;

    // Takes the stream and the decoder; both are destroyed with the source.
    DataSource(uint64_t id, int32_t groupId, const DecoderFormat& format, Stream* stream, DecoderInterface* decoder);
    ~DataSource() override;

    int32_t GetState();

    int32_t groupId;            // the group new emitters start in
    int32_t priorityBankId = 0; // the priority bank new emitters use
    DecoderFormat format;
    Stream* stream;
    DecoderInterface* decoder;
    PooledVector<uint64_t> emitterIds; // emitters made from this source and not released yet
    bool queued = false;              // in the engine's release list (guarded by the list's mutex)
    int32_t state = kStateReady;      // guarded by stateMutex
    Mutex stateMutex;
};

} // namespace sonq

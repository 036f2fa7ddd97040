/*
 * Ties a stream and its decoder to the lifetime of one sound, and reads the sound's state under
 * its mutex.
 */
#include "sonq/src/DataSource.h"

#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"

namespace sonq {

DataSource::DataSource(uint64_t id, int32_t groupId, const DecoderFormat& format, Stream* stream,
                       DecoderInterface* decoder)
    : EngineObject(id), groupId(groupId), format(format), stream(stream), decoder(decoder) {}

DataSource::~DataSource() {
    // The decoder is destroyed first, while the stream still exists.
    Delete(decoder);
    Delete(stream);
}

int32_t DataSource::GetState() {
    MutexLock lock(stateMutex);
    return state;
}

} // namespace sonq

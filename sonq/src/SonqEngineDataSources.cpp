// The data-source half of the internal engine: loading, the handle lookup, the queries, and the release of
// unused sources on the update pass.
#include "sonq/src/DataSource.h"
#include "sonq/src/Decoder.h"
#include "sonq/src/Emitter.h"
#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqEngineInternal.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"
#include "sonq/src/StreamMemory.h"

#include <algorithm>
#include <cstring>

namespace sonq {
namespace {

// A format a source can be played with: at least one channel, a sample rate up to the largest accepted and a
// sample width (a rate of 0 would make every duration and buffer size divide by 0).
bool IsPlayableFormat(const DecoderFormat& format) {
    return format.channels >= 1 && format.sampleRate > 0 && format.sampleRate <= SonqEngineInternal::kMaxSampleRate &&
           format.bitsPerSample > 0;
}

// The format the decoder reads through a short-lived cursor; channels 0 when there is none.
DecoderFormat ReadFormat(Stream& stream, DecoderInterface& decoder) {
    DecoderFormat format;
    StreamCursor* streamCursor = stream.CreateCursor();
    if (streamCursor == nullptr) {
        return format;
    }
    if (DecoderCursorInterface* cursor = decoder.CreateCursor(streamCursor)) {
        format = cursor->GetFormat();
        decoder.DestroyCursor(cursor);
    }
    stream.DestroyCursor(streamCursor);
    return format;
}

} // namespace

int32_t SonqEngineInternal::TakeBucket() {
    return static_cast<int32_t>(m_currentBucket.fetch_add(1, std::memory_order_relaxed) % kBucketCount);
}

uint32_t SonqEngineInternal::GetBucketGeneration(int bucket) const {
    return bucket >= 0 && bucket < kBucketCount ? m_bucketGenerations[bucket].load(std::memory_order_acquire) : 0;
}

DataHandle SonqEngineInternal::LoadDataSource(int streamType, void* streamParameters, int decoderType,
                                              void* decoderParameters, int groupId) {
    const StreamFactory streamFactory = GetStreamType(streamType);
    Stream* stream = streamFactory != nullptr ? streamFactory(streamParameters) : nullptr;
    if (stream == nullptr) {
        return {};
    }
    const DecoderFactory decoderFactory = GetDecoderType(decoderType);
    DecoderInterface* decoder = decoderFactory != nullptr ? decoderFactory(decoderParameters) : nullptr;
    if (decoder == nullptr) {
        Delete(stream);
        return {};
    }
    // Built without any gate held, so a load never waits for the update thread's work on other sources.
    const DecoderFormat format = ReadFormat(*stream, *decoder);
    DataSource* source = nullptr;
    if (IsPlayableFormat(format)) {
        source = New<DataSource>(m_nextDataSourceId.fetch_add(1), groupId, format, stream, decoder);
    }
    if (source == nullptr) {
        Log(kLogInfo, "Could not create DataSource");
        Delete(decoder);
        Delete(stream);
        return {};
    }
    source->bucket = TakeBucket();
    // The temporary handle holds the source while it is listed; letting it go queues the source once, and
    // the caller's copy keeps it.
    DataHandle listed(source->id, GetBucketGeneration(source->bucket), source->bucket, GetSonqEngineInternalSlot(),
                      source);
    {
        WriteAccess access(m_newDataSourceGate);
        m_newDataSources.emplace(source->id, source);
    }
    DataHandle result(listed);
    return result;
}

DataHandle SonqEngineInternal::LoadDataSourceFromFile(const char* fileName, int decoderType, int groupId) {
    return LoadDataSource(kStreamFile, const_cast<char*>(fileName), decoderType, nullptr, groupId);
}

DataHandle SonqEngineInternal::LoadDataSourceFromFileToRAM(const char* fileName, int decoderType, int groupId) {
    FileSystem* fileSystem = GetFileSystem();
    FileInterface* file = fileSystem != nullptr ? fileSystem->OpenFile(fileName, kOpenRead) : nullptr;
    if (file == nullptr) {
        return {};
    }
    const int size = file->Seek(0, 2) == 0 ? file->Tell() : -1;
    uint8_t* memory = nullptr;
    if (size >= 1 && file->Seek(0, 0) == 0 && GetStreamType(kStreamMemory) != nullptr) {
        memory = static_cast<uint8_t*>(SonqAlloc(static_cast<size_t>(size), vantor::memory::EMH_DEFAULT));
    }
    if (memory == nullptr) {
        fileSystem->CloseFile(file);
        return {};
    }
    // Never more than the size measured: a file that grows while it is read keeps its first size.
    int read = 0;
    while (read < size) {
        const int piece = std::min(size - read, kLoadPieceBytes);
        const int got = file->Read(memory + read, 1, piece);
        if (got <= 0) {
            break;
        }
        if (got > piece) {
            LogAssertion("Read more data from file then size");
            read = size;
            break;
        }
        read += got;
    }
    fileSystem->CloseFile(file);
    // A file that shrank: what could not be read is silence, not stale memory.
    std::memset(memory + read, 0, static_cast<size_t>(size - read));
    StreamMemoryParams params{memory, size, 0, 1};
    return LoadDataSource(kStreamMemory, &params, decoderType, nullptr, groupId);
}

DataSource* SonqEngineInternal::FindDataSource(const Handle& handle) {
    return FindObject(handle, m_dataSources, m_newDataSources, m_newDataSourceGate);
}

void SonqEngineInternal::AddRefDataSource(const Handle& handle) {
    ReadAccess access(m_dataSourceGate);
    if (DataSource* source = FindDataSource(handle)) {
        source->AddRef();
    }
}

void SonqEngineInternal::ReleaseDataSource(const Handle& handle) {
    ReadAccess access(m_dataSourceGate);
    DataSource* source = FindDataSource(handle);
    if (source == nullptr) {
        return;
    }
    source->Release();
    MutexLock lock(m_releaseListMutex);
    if (!source->queued) {
        source->queued = true;
        m_releaseList.push_back(source);
    }
}

bool SonqEngineInternal::IsReady(const DataHandle& source) {
    ReadAccess access(m_dataSourceGate);
    DataSource* found = FindDataSource(source);
    return found != nullptr && found->GetState() == DataSource::kStateReady;
}

float SonqEngineInternal::GetDuration(const DataHandle& source) {
    ReadAccess access(m_dataSourceGate);
    DataSource* found = FindDataSource(source);
    if (found == nullptr) {
        return 0.0f;
    }
    if (found->GetState() != DataSource::kStateReady) {
        Log(kLogBadValue, "Current data source state doesn't allow %s calls", "GetDuration");
        return 0.0f;
    }
    MutexLock lock(found->mutex);
    return static_cast<float>(found->format.length) / static_cast<float>(found->format.sampleRate);
}

void SonqEngineInternal::SetPriorityBankId(const DataHandle& source, int bankId) {
    ReadAccess access(m_dataSourceGate);
    if (DataSource* found = FindDataSource(source)) {
        MutexLock lock(found->mutex);
        found->priorityBankId = bankId;
    }
}

int SonqEngineInternal::GetDataSourceCount() {
    ReadAccess access(m_dataSourceGate);
    ReadAccess fresh(m_newDataSourceGate);
    return static_cast<int>(m_dataSources.size() + m_newDataSources.size());
}

void SonqEngineInternal::UpdateSources() {
    if (IsSuspended()) {
        return;
    }
    {
        WriteAccess access(m_dataSourceGate);
        WriteAccess fresh(m_newDataSourceGate);
        // The nodes move over: nothing is allocated.
        m_dataSources.merge(m_newDataSources);
    }
    size_t count = 0;
    {
        MutexLock lock(m_releaseListMutex);
        count = m_releaseList.size();
    }
    // Only the entries queued before this pass: later ones wait for the next.
    for (size_t entry = 0; entry < count; ++entry) {
        DataSource* source = nullptr;
        {
            WriteAccess access(m_dataSourceGate);
            {
                MutexLock lock(m_releaseListMutex);
                if (m_releaseList.empty()) {
                    break;
                }
                source = m_releaseList.front();
                m_releaseList.pop_front();
            }
            bool stays = false;
            {
                MutexLock lock(source->mutex);
                stays = (!source->emitterIds.empty() || source->refCount > 0) &&
                        source->GetState() != DataSource::kStateFailed;
                if (stays) {
                    MutexLock listLock(m_releaseListMutex);
                    source->queued = false;
                }
            }
            if (stays) {
                continue;
            }
            if (m_dataSources.erase(source->id) == 0) {
                WriteAccess fresh(m_newDataSourceGate);
                m_newDataSources.erase(source->id);
            }
            // Every handle of this bucket takes the table lookup once from now on.
            m_bucketGenerations[source->bucket].fetch_add(1, std::memory_order_acq_rel);
        }
        DestroyDataSource(source);
    }
}

void SonqEngineInternal::DestroyDataSource(DataSource* source) {
    // A failed source still feeding emitters takes them with it. The source stays marked as queued, so their
    // release does not queue it again.
    while (true) {
        Emitter* emitter = nullptr;
        {
            WriteAccess access(m_emitterGate);
            uint64_t id = 0;
            {
                MutexLock lock(source->mutex);
                if (source->emitterIds.empty()) {
                    break;
                }
                id = source->emitterIds.front();
            }
            for (auto* table : {&m_emitters, &m_newEmitters}) {
                if (const auto found = table->find(id); found != table->end()) {
                    emitter = found->second;
                    table->erase(found);
                    break;
                }
            }
            if (emitter == nullptr) {
                // Listed but in no table: nothing to release.
                MutexLock lock(source->mutex);
                std::erase(source->emitterIds, id);
                continue;
            }
        }
        ReleaseEmitter(emitter);
    }
    Delete(source);
}

void SonqEngineInternal::ReleaseAllDataSources() {
    for (auto* table : {&m_dataSources, &m_newDataSources}) {
        for (const auto& [id, source] : *table) {
            m_bucketGenerations[source->bucket].fetch_add(1, std::memory_order_acq_rel);
            DestroyDataSource(source);
        }
        table->clear();
    }
    m_releaseList.clear();
}

} // namespace sonq

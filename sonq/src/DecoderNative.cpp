/*
 * Plays interactive music whose state can be changed while it sounds. State requests wait in a
 * queue under a mutex, and Decode applies at most one per call before producing PCM. Two snapshots
 * of the sub-decoder, with byte counts since each and since the last change, let Rewind take back
 * decoded output: it restores a snapshot and skips forward to the wanted point. Only the queue is
 * locked; the snapshots and counters are not.
 */
#include "sonq/src/DecoderNative.h"

#include "sonq/src/NativeFileReader.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sonq {

bool DecoderNative::EnsureParsed(StreamCursor* streamCursor) {
    if (!m_needsParsing) {
        return true;
    }
    if (streamCursor == nullptr) {
        return false;
    }
    // Parsing fills a local table set that is moved in only on success, so a failed read leaves
    // the decoder unparsed and a later cursor can try again.
    NativeTables tables;
    if (!ReadNativeFile(*streamCursor, &tables)) {
        return false;
    }
    m_tables = std::move(tables);
    m_needsParsing = false;
    return true;
}

DecoderCursorInterface* DecoderNative::CreateCursor(StreamCursor* streamCursor) {
    return NewPooled<DecoderNativeCursor>(this, streamCursor);
}

DecoderNativeCursor::DecoderNativeCursor(DecoderNative* decoder, StreamCursor* streamCursor)
    : DecoderCursorInterface(decoder, streamCursor) {
    if (!decoder->EnsureParsed(streamCursor)) {
        MarkFailed();
        return;
    }
    m_tables = &decoder->Tables();
    // A copy, so that the draws made for this playback do not alter the tables shared with other
    // cursors.
    NativePlaylistSet playlists = m_tables->playlists;
    playlists.PreDrawAll();
    m_subDecoder = MakeNativeSubDecoder(*m_tables, streamCursor, playlists);
    if (m_subDecoder == nullptr) {
        LogAssertion("Could not initialize Sonq native subdecoder");
        MarkFailed();
        return;
    }
    m_olderSnapshot = std::make_unique<NativeSubDecoderState>();
    m_newerSnapshot = std::make_unique<NativeSubDecoderState>();
    // Both snapshots are filled at once, so each can be restored before the first Decode has
    // replaced either.
    m_subDecoder->SaveState(m_olderSnapshot.get());
    m_subDecoder->SaveState(m_newerSnapshot.get());
    channels = m_tables->channels;
    sampleRate = m_tables->sampleRate;
    bitsPerSample = 16;
    length = 0;
    // One second of 16-bit frames, worked out in 64 bits: the file's rate may be anything up to 2^31.
    m_snapshotInterval = static_cast<int>(
        std::min<int64_t>(int64_t{channels} * sampleRate * 2, std::numeric_limits<int>::max()));
}

int DecoderNativeCursor::Decode(void* buffer, int bytes) {
    if (m_subDecoder == nullptr) {
        LogAssertion("Not Sonq native subdecoder, cannot decode");
        return 0;
    }
    int32_t state = -1;
    {
        // The lock covers only the queue access, so a thread requesting a state does not wait for
        // decoding.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_pending.empty()) {
            state = m_pending.back(); // the oldest request
            m_pending.pop_back();
        }
    }
    // A request queued before the first call takes precedence, and state 0 is then not started at
    // all.
    if (state < 0 && m_decodeCount == 0) {
        state = 0; // the first state starts the music
    }
    if (state >= 0) {
        m_subDecoder->ChangeState(state);
    }
    // A snapshot is taken right after each change (the first state included) and then once a second: a
    // rewind may take back everything decoded in the current state, so a change requested just after the
    // music started or changed is heard at once too.
    if (state >= 0 || m_snapshotInterval < bytes + m_bytesSinceNewer) {
        // The swap turns the newer snapshot into the older one and reuses the other object for the
        // save; the byte count moves along with it.
        std::swap(m_olderSnapshot, m_newerSnapshot);
        m_subDecoder->SaveState(m_newerSnapshot.get());
        m_bytesSinceOlder = m_bytesSinceNewer;
        m_bytesSinceNewer = 0;
    }
    if (state >= 0) {
        // Cleared together with the newer snapshot's count, so after a change both start from the
        // same point.
        m_bytesSinceChange = 0;
    }
    const int produced = m_subDecoder->Decode(buffer, bytes);
    m_bytesSinceOlder += produced;
    m_bytesSinceNewer += produced;
    m_bytesSinceChange += produced;
    ++m_decodeCount;
    return produced;
}

bool DecoderNativeCursor::HasData() {
    return m_subDecoder != nullptr && m_subDecoder->IsValid();
}

void DecoderNativeCursor::Reset() {
    if (m_subDecoder != nullptr) {
        m_subDecoder->Restart();
    }
    // Makes the next Decode count as the first, so it starts state 0 again unless a request
    // arrives before it.
    m_decodeCount = 0;
    m_bytesSinceOlder = m_bytesSinceNewer = m_bytesSinceChange = 0;
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.clear();
}

int DecoderNativeCursor::GetRewindableBytes() {
    // The newer snapshot then lies before the last change, and restoring it would undo that
    // change.
    if (m_bytesSinceNewer > m_bytesSinceChange) {
        return 0;
    }
    // The older snapshot counts only if it too was taken in the current state. With 300000 bytes
    // since the older, 100000 since the newer and 250000 since the change, the answer is 100000.
    return m_bytesSinceOlder <= m_bytesSinceChange ? m_bytesSinceOlder : m_bytesSinceNewer;
}

void DecoderNativeCursor::Rewind(int bytes) {
    if (m_subDecoder == nullptr || bytes < 0) {
        return;
    }
    int since = 0;
    // The newer snapshot is preferred because less has to be skipped: taking back 1000 bytes when
    // 5000 were decoded since it restores it and skips 4000.
    if (bytes <= m_bytesSinceNewer) {
        m_subDecoder->RestoreState(*m_newerSnapshot);
        since = m_bytesSinceNewer;
    } else if (bytes <= m_bytesSinceOlder) {
        m_subDecoder->RestoreState(*m_olderSnapshot);
        since = m_bytesSinceOlder;
    } else {
        Log(kLogBadValue, "Trying to rewind native decoder before oldest snapshot");
        return;
    }
    if (since - bytes >= 1) {
        m_subDecoder->Skip(since - bytes);
    }
    // The bytes taken back will be decoded again: counted twice, a later rewind would skip too far.
    m_bytesSinceOlder = std::max(0, m_bytesSinceOlder - bytes);
    m_bytesSinceNewer = std::max(0, m_bytesSinceNewer - bytes);
    m_bytesSinceChange = std::max(0, m_bytesSinceChange - bytes);
}

int DecoderNativeCursor::Seek(int /*frame*/) {
    if (m_subDecoder == nullptr) {
        LogAssertion("Not Sonq native subdecoder, cannot Seek");
        return -1;
    }
    // The frame is ignored: success is reported and the music stays where it is.
    return 0;
}

void DecoderNativeCursor::SetLoop(bool /*enabled*/) {
    if (m_subDecoder == nullptr) {
        LogAssertion("Not Sonq native subdecoder, cannot SetLoop");
    }
}

void DecoderNativeCursor::SetInteractiveMusicState(const char* state) {
    if (m_tables == nullptr || state == nullptr) {
        return;
    }
    // Looked up outside the lock, as the tables no longer change once a cursor holds them.
    const auto found = m_tables->stateNumbers.find(state);
    if (found == m_tables->stateNumbers.end()) {
        return; // unknown names change nothing
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // New requests go in at the front and Decode takes from the back, so they are applied in the
    // order made.
    m_pending.insert(m_pending.begin(), found->second);
}

DecoderInterface* NativeDecoderFactory(void* /*params*/) {
    return New<DecoderNative>();
}

} // namespace sonq

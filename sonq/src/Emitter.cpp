/*
 * Runs one voice from request to sound: PCM decoded by a cursor goes through a ring of buffers
 * into a driver source. The Request methods only record the wanted state and set up the play fade.
 * Update then makes a missing cursor, rewinds, applies settings, advances fades, reads the
 * source's state back, feeds and finally carries out the request. That order matters: a voice is
 * fed before it is told to play, and a pause or stop is tested against a fade already advanced in
 * the same pass. A request that must wait for its fade is simply tried again on the next update.
 */
#include "sonq/src/Emitter.h"

#include "sonq/src/DataSource.h"
#include "sonq/src/Decoder.h"
#include "sonq/src/DriverSourceInterface.h"
#include "sonq/src/SonqEngineInternal.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"

#include <cfloat>
#include <climits>
#include <cstring>

namespace sonq {
namespace {

// Buffers of a cursor that decodes into them: one per queue entry of the source and one more being filled.
int32_t QueuedBufferCount(DriverSourceInterface& source) {
    // Uploaded PCM stays caller-owned while queued, so the slot being filled must not be one the
    // source still holds. A source with 4 entries gets a ring of 5.
    return source.GetBufferCount() + 1;
}

// A fade that stops at 0 over the given time, or one that is already over.
Fader FadeOutOver(float from, float time) {
    return {from, 0.0f, 0.0f, time, false};
}
constexpr Fader kFadeOver{0.0f, 1.0f, 0.0f, 0.0f, true};

// Seconds left, used to decide whether a new fade-out would end sooner than the running one.
float RemainingTime(const Fader& fade) {
    return fade.duration - fade.elapsed;
}

} // namespace

// A null cursor is only valid together with needsCursor, since Update otherwise uses the cursor
// unchecked. The destructor does not return the PCM buffers; FreeBuffers does that.
Emitter::Emitter(uint64_t id, int32_t priority, int32_t priorityBankId, DriverSourceInterface* source,
                 DecoderCursorInterface* cursor, DataSource* dataSource, int32_t bufferSize)
    : EngineObject(id), priority(priority), priorityBankId(priorityBankId), bufferSize(bufferSize), source(source),
      cursor(cursor), dataSource(dataSource) {}

int32_t Emitter::ComputeBufferSize(DriverSourceInterface& source, DecoderCursorInterface& cursor) {
    const DecoderFormat format = cursor.GetFormat();
    if (source.SupportsQueue() && cursor.IsDirect()) {
        // The whole sound at once, every channel counted; a sound too long for one upload is cut at the
        // largest size the driver takes.
        const int64_t bytes = static_cast<int64_t>(format.bitsPerSample) * format.channels * format.length / 8;
        // 16-bit stereo of 48000 frames gives 16 * 2 * 48000 / 8 = 192000 bytes; the product is
        // 64-bit so a long sound cannot overflow before the cut.
        return bytes > INT_MAX ? INT_MAX : static_cast<int32_t>(bytes);
    }
    // A quarter of a second, in whole frames.
    const int64_t frameBytes = static_cast<int64_t>(format.channels) * (format.bitsPerSample / 8);
    // Guards the division below: no channels or fewer than 8 bits per sample would make a frame 0
    // bytes.
    if (frameBytes <= 0) {
        return 0;
    }
    const int64_t quarter = static_cast<int64_t>(format.sampleRate) * frameBytes / 4;
    // 16-bit stereo at 11025 Hz has 4-byte frames: 44100 / 4 = 11025 bytes, rounded down to 11024
    // so that no buffer ends inside a frame.
    const int64_t whole = quarter / frameBytes * frameBytes;
    return whole > INT_MAX ? 0 : static_cast<int32_t>(whole);
}

void Emitter::AllocateBuffers() {
    const bool direct = cursor->IsDirect();
    const int32_t wanted = source->SupportsQueue() && !direct ? QueuedBufferCount(*source) : 1;
    buffers.clear();
    buffers.reserve(static_cast<size_t>(wanted));
    if (direct) {
        // Null is no failure here: Feed passes the slot's address to DecodeDirect, which can point
        // it at the PCM.
        buffers.push_back(nullptr);
    } else {
        for (int32_t index = 0; index < wanted; ++index) {
            void* buffer = PooledAlloc(static_cast<size_t>(bufferSize));
            if (buffer == nullptr) {
                Log(kLogBadCall, "Could not allocate all emitter internal buffer (%d/%d)", index, wanted);
                // A shorter ring is still usable. bufferCount takes the number really obtained,
                // and only an empty ring marks the emitter failed.
                break;
            }
            buffers.push_back(buffer);
        }
    }
    bufferCount = static_cast<int32_t>(buffers.size());
    writeIndex = 0;
    if (bufferCount == 0) {
        failed = true;
    }
}

void Emitter::FreeBuffers() {
    // Asks the cursor who owns the slots, so a direct cursor must still be set when this runs;
    // with a null cursor every slot is freed as the emitter's own.
    if (cursor == nullptr || !cursor->IsDirect()) {
        for (void* buffer : buffers) {
            PooledFree(buffer);
        }
    }
    buffers.clear();
    bufferCount = 0;
}

void Emitter::Reset3D() {
    parameters3D[0].i = 0;           // relative to the listener
    parameters3D[1].f = FLT_MAX;     // maximum distance
    parameters3D[2].f = 100.0f;      // reference distance
    parameters3D[3].f = 1.0f;        // rolloff factor
    parameters3D[4].f = 360.0f;      // cone inner angle
    parameters3D[5].f = 360.0f;      // cone outer angle
    parameters3D[6].f = 0.0f;        // cone outer gain
    parameters3D[7].f = FLT_MAX;     // kept, never sent
    for (int axis = 0; axis < 3; ++axis) {
        position[axis] = 0.0f;
        velocity[axis] = 0.0f;
        direction[axis] = 0.0f;
    }
    for (int id = 0; id < kEmitterPropertyCount; ++id) {
        dirty3D[id] = id != kEmitterUnsentParameter;
    }
}

bool Emitter::MakeCursor() {
    StreamCursor* streamCursor = dataSource->stream->CreateCursor();
    DecoderCursorInterface* made =
        streamCursor != nullptr ? dataSource->decoder->CreateCursor(streamCursor) : nullptr;
    const int32_t size = made != nullptr && made->channels >= 1 ? ComputeBufferSize(*source, *made) : 0;
    if (size <= 0) {
        // The decoder cursor goes before the stream cursor it was created on.
        dataSource->decoder->DestroyCursor(made);
        if (streamCursor != nullptr) {
            dataSource->stream->DestroyCursor(streamCursor);
        }
        state = kEmitterFailed;
        failed = true;
        return false;
    }
    cursor = made;
    bufferSize = size;
    AllocateBuffers();
    if (failed) {
        return false;
    }
    needsCursor = false;
    return true;
}

void Emitter::Update(float elapsed) {
    const int32_t previous = state;
    if (needsCursor) {
        if (state == kEmitterFailed || !MakeCursor()) {
            return;
        }
    }
    // A source that is not back at its initial state is reset and the pass ends there; feeding and
    // the pending request wait for a later update.
    if (rewind) {
        rewind = false;
        cursor->Reset();
        state = source->GetState();
        if (state != kEmitterInitial) {
            source->Reset();
            return;
        }
    }
    if (loopRequested != loopApplied) {
        cursor->SetLoop(loopRequested);
        loopApplied = loopRequested;
    }
    // Only a mono voice is placed; a stereo one keeps its properties marked.
    if (cursor->channels == 1) {
        Send3DProperties();
    }
    if (pendingDspParameter != nullptr) {
        // The emitter owns both strings: the pending one becomes current, and the one it replaces
        // goes back to the pool.
        PooledFree(dspParameter);
        dspParameter = pendingDspParameter;
        pendingDspParameter = nullptr;
        source->SetDSPProperty(0, dspParameter);
    }
    source->SetUpdatePeriod(elapsed);
    FollowGainAndPitch(elapsed);
    ReadSourceState();
    if (state == kEmitterFailed) {
        stateChanged = stateChanged || state != previous;
        return;
    }
    // Comes before the request so that Play finds data queued. A failure noted while feeding is
    // also carried out in this same pass.
    Feed();
    if (state != requestedState) {
        CarryOutRequest();
    }
    // A return to the initial state is not flagged; stateChanged is only raised here, never
    // cleared.
    if (state != previous && state != kEmitterInitial) {
        stateChanged = true;
    }
}

void Emitter::Send3DProperties() {
    for (int id = 0; id < kEmitterPropertyCount; ++id) {
        if (!dirty3D[id] || id == kEmitterUnsentParameter) {
            continue;
        }
        // The three vectors are passed as arrays of three floats, every other id as its single
        // union value.
        const void* value = id == kEmitterPosition    ? static_cast<const void*>(position)
                            : id == kEmitterVelocity  ? static_cast<const void*>(velocity)
                            : id == kEmitterDirection ? static_cast<const void*>(direction)
                                                      : static_cast<const void*>(&parameters3D[id]);
        source->SetProperty(id, value);
        dirty3D[id] = false;
    }
}

void Emitter::FollowGainAndPitch(float elapsed) {
    gainFade.Advance(elapsed);
    playFade.Advance(elapsed);
    gain = groupGain * playFade.GetValue() * gainFade.GetValue();
    // Read back rather than remembered, because a pause sets the source's gain to 0 directly.
    // After a resume the difference shows up here and the gain is restored.
    appliedGain = source->GetGain();
    if (gain != appliedGain) {
        source->SetGain(gain);
        appliedGain = gain;
    }
    pitchFade.Advance(elapsed);
    pitch = pitchFade.GetValue();
    appliedPitch = source->GetPitch();
    if (pitch != appliedPitch) {
        source->SetPitch(pitch);
        appliedPitch = pitch;
    }
}

void Emitter::ReadSourceState() {
    state = source->GetState();
    // Stopped without being asked: either a buffer came too late (feeding goes on) or the sound ended.
    if (state == kEmitterStopped && requestedState != kEmitterStopped && !cursor->HasData()) {
        // With the request now equal to the state, nothing restarts the source. The next update
        // rewinds it, and once it reports initial the request falls back to initial too. After a
        // mere late buffer the request stays at playing, so CarryOutRequest plays it again.
        requestedState = kEmitterStopped;
        cursorRestarted = true;
        rewind = true;
    }
}

// Uploads at most one buffer per pass, and only when the source has a free entry and the cursor
// has data left.
void Emitter::Feed() {
    if (decoderType == kDecoderInteractiveMusic && FeedMusicStateChange()) {
        return;
    }
    if (!source->IsBufferFree() || !cursor->HasData()) {
        return;
    }
    void*& slot = buffers[static_cast<size_t>(writeIndex)];
    const bool direct = cursor->IsDirect();
    if (slot == nullptr && (decoderType == kDecoderInteractiveMusic || !direct)) {
        // Differs from the state just read, so CarryOutRequest reaches its default case and marks
        // the emitter failed.
        requestedState = kEmitterFailed;
        return;
    }
    const int bytes = cursor->DecodeDirect(&slot, bufferSize);
    if (bytes > 0) {
        source->UploadBuffer(slot, bytes);
        // Moves on only after an upload, so a slot that got no data is used again. In a ring of 5,
        // slot 4 is followed by slot 0.
        writeIndex = (writeIndex + 1) % bufferCount;
    }
}

bool Emitter::FeedMusicStateChange() {
    if (!musicStatePending) {
        return false;
    }
    musicStatePending = false;
    // True from creation, or from a stop or natural end, until the next Play. Returning false lets
    // Feed fill the first buffer as usual.
    if (cursorRestarted) {
        // Nothing played yet: start over in the new state.
        cursor->Reset();
        cursor->SetInteractiveMusicState(musicStateName);
        source->Reset();
        writeIndex = 0;
        return false;
    }
    int32_t droppedBuffers = 0;
    int32_t droppedBytes = 0;
    source->GetProcessed(cursor->GetRewindableBytes(), &droppedBuffers, &droppedBytes);
    if (droppedBytes <= 0) {
        return false;
    }
    // Steps back over the dropped slots. The remainder can be negative, hence the added count:
    // slot 1 less 3 in a ring of 5 gives -2, then 3.
    writeIndex = ((writeIndex - droppedBuffers) % bufferCount + bufferCount) % bufferCount;
    // The cursor goes back by exactly the bytes dropped, so decoding continues where the queued
    // audio now ends.
    cursor->Rewind(droppedBytes);
    void* buffer = buffers[static_cast<size_t>(writeIndex)];
    // The rewound music may already have ended: it decodes only while it has data, as Feed asks.
    if (buffer != nullptr && source->IsBufferFree() && cursor->HasData()) {
        const int bytes = cursor->Decode(buffer, bufferSize);
        if (bytes > 0) {
            source->UploadBuffer(buffer, bytes);
            writeIndex = (writeIndex + 1) % bufferCount;
        }
    }
    return true;
}

void Emitter::CarryOutRequest() {
    switch (requestedState) {
    case kEmitterPlaying:
        cursorRestarted = false;
        source->Play();
        state = source->GetState();
        break;
    case kEmitterPaused:
        // Until the fade is over the state still differs from the request, so each update comes
        // back here and the voice stays audible meanwhile.
        if (playFade.done) {
            source->SetGain(0.0f);
            source->Pause();
            state = source->GetState();
        }
        break;
    case kEmitterStopped:
        if (state == kEmitterInitial) {
            // Never started, so there is nothing to stop; dropping the request makes IsDone true
            // at once.
            requestedState = kEmitterInitial;
            break;
        }
        if (playFade.done) {
            source->Stop();
            state = source->GetState();
            if (state == kEmitterInitial) {
                // A source may report initial right after Stop. Recording stopped instead lets
                // Update flag the change and matches the request for IsDone.
                state = kEmitterStopped;
            }
            rewind = true;
            cursorRestarted = true;
        }
        break;
    case kEmitterInitial:
        // Nothing was asked for, so the source's own state is adopted and the two agree again.
        requestedState = state;
        break;
    default:
        state = kEmitterFailed;
        requestedState = kEmitterFailed;
        break;
    }
}

void Emitter::RequestPlay(bool loop, float fadeTime) {
    if (state == kEmitterPlaying || requestedState == kEmitterPlaying) {
        rewind = true; // a playing emitter starts again from the beginning
    }
    // After a pause request the fade-in continues from the current level: paused halfway through a
    // fade-out at 0.5, it rises from 0.5 instead of jumping to 0.
    const float from = requestedState == kEmitterPaused ? playFade.GetValue() : 0.0f;
    playFade = {from, 1.0f, 0.0f, fadeTime, false};
    requestedState = kEmitterPlaying;
    loopRequested = loop;
}

void Emitter::RequestStop(float fadeTime) {
    if (state != kEmitterPlaying) {
        requestedState = kEmitterStopped;
        // Nothing is sounding, so the fade counts as over and the next update can act without
        // waiting.
        playFade = kFadeOver;
        return;
    }
    // A repeated stop can only shorten the fade. With 1.5 seconds left, a stop over 2 seconds is
    // ignored, while one over 1 second starts anew from the current level.
    if (requestedState == kEmitterStopped && fadeTime >= RemainingTime(playFade)) {
        return;
    }
    requestedState = kEmitterStopped;
    playFade = FadeOutOver(playFade.GetValue(), fadeTime);
}

void Emitter::RequestPause(float fadeTime) {
    if (requestedState == kEmitterPaused || requestedState == kEmitterStopped) {
        // A pause during a stop may hasten the fade-out, but the request remains a stop.
        if (fadeTime < RemainingTime(playFade)) {
            playFade = FadeOutOver(playFade.GetValue(), fadeTime);
        }
        return;
    }
    if (requestedState != kEmitterPlaying) {
        return;
    }
    requestedState = kEmitterPaused;
    // A play request the source has not yet followed has nothing to fade, so the pause takes
    // effect at once.
    playFade = state == kEmitterPlaying ? FadeOutOver(playFade.GetValue(), fadeTime) : kFadeOver;
}

void Emitter::RequestResume(float fadeTime) {
    // Also turns back a pause that is still fading out; a pending stop is never undone.
    if (requestedState == kEmitterPaused || (state == kEmitterPaused && requestedState != kEmitterStopped)) {
        requestedState = kEmitterPlaying;
        playFade.Retarget(1.0f, fadeTime);
    }
}

bool Emitter::IsPlaying() const {
    // True as soon as play is requested, and still true during a fade-out until the source has
    // really paused or stopped.
    return state == kEmitterPlaying || requestedState == kEmitterPlaying;
}

bool Emitter::IsDone() const {
    // Both values must agree, so a stop still waiting for its fade does not count as done.
    return (state == kEmitterInitial && requestedState == kEmitterInitial) ||
           (state == kEmitterStopped && requestedState == kEmitterStopped);
}

int32_t Emitter::NotificationCode() const {
    switch (state) {
    case kEmitterPlaying:
        return kNotifyPlaying;
    case kEmitterPaused:
        return kNotifyPaused;
    case kEmitterInitial:
    case kEmitterStopped:
        return kNotifyStopped;
    // A failed emitter has no code of its own and reports unknown.
    default:
        return kNotifyUnknown;
    }
}

} // namespace sonq

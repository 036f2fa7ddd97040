#pragma once

#include "sonq/src/NativePlaylist.h"
#include "sonq/src/NativeTables.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace sonq {

class StreamCursor;

constexpr int32_t kNativeFullGain = 0x40000000; // Q30

enum NativeTrackRole : int32_t { kRoleMain = 1, kRolePrevious = 2, kRoleOldest = 3 };
enum NativeTrackState : int32_t { kTrackStopped = 0, kTrackFinished = 1, kTrackFree = 2, kTrackPlaying = 3, kTrackPlayingOut = 4 };

// One sounding segment: where it plays, how often it loops and how it fades.
struct NativeTrack {
    int32_t segment = -1;
    int32_t role = 0;
    int32_t byteOffset = 0;
    int32_t position = 0; // frame within the segment
    int32_t loopStart = 0;
    int32_t end = 0; // inclusive
    int32_t loopCount = 1;
    int32_t loopsRemaining = 1;
    int32_t playTail = 0;
    int32_t state = kTrackFree;
    int32_t delay = 0; // frames before the fade starts
    int32_t fadeLength = 0;
    int32_t fadeRemaining = 0;
    int32_t fadeStep = 0;
    int32_t fadeGain = kNativeFullGain;
    int32_t slot = -1; // block buffer (ADPCM)
    bool resync = false;

    bool IsSounding() const { return state == kTrackPlaying || state == kTrackPlayingOut; }
};

// What a rewind needs to restart the sequencer where it was: counters and positions, no audio.
struct NativeSubDecoderState {
    NativePlaylistSet playlists;
    int32_t previousState = -1, currentState = -1, requestedState = -1;
    int32_t previousPlaylist = -1, currentPlaylist = -1, targetPlaylist = -1;
    bool restartTarget = true;
    std::array<NativeChoice, 3> choices{};
    int32_t previousRule = -1, currentRule = -1;
    std::array<NativeTrack, 3> tracks{};
    int32_t switchPosition = -1;
    int32_t leadIn = 0;
    bool valid = true;
};

// Sequences a native file's segments into one stream of 16-bit PCM: picks the next segment from the
// current state's playlist, changes state now or at a cue of the playing segment, and overlaps up to three
// tracks (oldest, previous, main) with fades, mixed in a shared 32-bit accumulator. The codec part (how a
// track's frames are read) belongs to the subclass of the file's sample format.
class NativeSubDecoder {
public:
    NativeSubDecoder(const NativeTables& tables, StreamCursor* stream, NativePlaylistSet playlists);
    virtual ~NativeSubDecoder() = default;
    NativeSubDecoder(const NativeSubDecoder&) = delete;
    NativeSubDecoder& operator=(const NativeSubDecoder&) = delete;

    bool IsValid() const { return m_valid; }
    int32_t Channels() const { return m_tables.channels; }
    // Back to nothing: no state, no tracks, every playlist from its beginning.
    void Restart();
    void ChangeState(int32_t state);
    // Up to bytes (whole frames) of PCM; the bytes produced, 0 once the music has ended.
    int Decode(void* buffer, int bytes);
    // What Decode would do, without output.
    void Skip(int bytes);
    void SaveState(NativeSubDecoderState* state) const;
    void RestoreState(const NativeSubDecoderState& state);

    const NativeTrack& Track(int role) const { return m_tracks[static_cast<size_t>(3 - role)]; }
    int32_t CurrentState() const { return m_currentState; }

protected:
    // Copies or decodes up to frames frames of the track from its position (not past its end); the frames
    // given, 0 when the data cannot be read.
    virtual int ReadFrames(NativeTrack& track, int16_t* out, int frames) = 0;
    virtual int32_t BytesForFrame(int32_t frame) const = 0;
    virtual int32_t AcquireBlockBuffer() { return -1; }
    virtual void ReleaseBlockBuffer(int32_t /*slot*/) {}
    // The restored positions need their blocks decoded again.
    virtual void AfterRestore() {}

    const NativeTables& m_tables;
    StreamCursor* m_stream;

private:
    NativeTrack& Main() { return m_tracks[2]; }
    NativeTrack& Previous() { return m_tracks[1]; }
    NativeTrack& Oldest() { return m_tracks[0]; }
    const std::vector<int32_t>& Cues(int32_t segment) const { return m_tables.cues[static_cast<size_t>(segment)]; }
    int32_t Cue(int32_t segment, size_t index) const;
    int32_t LastCue(int32_t segment) const { return Cues(segment).back(); }
    // Seconds of a rule in frames, truncated; a time no segment could span is held to +-2^30 frames so that
    // sums of a few of them stay within 32 bits.
    int32_t Frames(float seconds) const;
    const NativeRule* CurrentRule() const;
    int ActiveTracks() const;
    int FrameBytes() const { return m_tables.channels * 2; }

    void Advance();
    void ChooseForTransition(const NativeRule& rule);
    void StartMain(const NativeRule* rule, bool newBuffer);
    void DemoteMain(const NativeRule* rule);
    void DemotePrevious(const NativeRule* rule);
    void ReplaceTrack(NativeTrack& slot, const NativeTrack& with);
    void FreeTrack(NativeTrack& track, int32_t role);
    void CheckSwitch(int frames);
    int DecodeBlock(int16_t* out, int frames);
    int MixDecode(int16_t* out, int frames);
    int DecodeMain(int16_t* out, int frames);
    int DecodeTrack(int16_t* out, int frames, NativeTrack& track);
    void MixTrack(const int16_t* samples, int frames, NativeTrack& track);
    void RetireTracks();

    NativePlaylistSet m_playlists;
    int32_t m_previousState = -1, m_currentState = -1, m_requestedState = -1;
    int32_t m_previousPlaylist = -1, m_currentPlaylist = -1, m_targetPlaylist = -1;
    bool m_restartTarget = true;
    // The choice before last, the last choice and the choice being started.
    std::array<NativeChoice, 3> m_choices{};
    int32_t m_previousRule = -1, m_currentRule = -1;
    std::array<NativeTrack, 3> m_tracks{}; // oldest, previous, main
    int32_t m_switchPosition = -1;
    int32_t m_leadIn = 0;
    bool m_valid = true;
    std::vector<int16_t> m_scratch;
};

// The mix accumulator shared by every native sequencer (all decode on the engine's update thread). The
// engine frees it when it is destroyed.
void FreeNativeMixAccumulator();

// The sequencer for a file's format tag, or null for an unknown tag or an invalid format.
std::unique_ptr<NativeSubDecoder> MakeNativeSubDecoder(const NativeTables& tables, StreamCursor* stream,
                                                       const NativePlaylistSet& playlists);

} // namespace sonq

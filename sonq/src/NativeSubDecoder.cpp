/*
 * Plays native music as up to three overlapping tracks: a main one and two older ones that play
 * out or fade. Decode and Skip first see whether a planned switch falls in the coming block, then
 * decode and mix, then free the tracks that ended. ChangeState, CheckSwitch and DecodeTrack call
 * Advance, which picks the next choice, moves running tracks one slot older where needed and
 * starts the new main. m_leadIn carries the distance from the block's start to the switch into
 * StartMain and DecodeMain. A block buffer belongs to one track until it is handed on or released.
 */
#include "sonq/src/NativeSubDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace sonq {

namespace {

// One buffer serves every decoder, so two of them must not mix at the same time. Samples are
// summed in 32 bits because three 16-bit tracks can exceed the 16-bit range.
std::vector<int32_t>& MixAccumulator() {
    static std::vector<int32_t> accumulator;
    return accumulator;
}

constexpr int32_t kOldestFadeFrames = 256;
constexpr double kMostRuleFrames = 1 << 30;

// A frame count worked out in 64 bits, held to what a 32-bit field keeps.
int32_t ClampedFrames(int64_t frames) {
    return static_cast<int32_t>(std::clamp<int64_t>(frames, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

void FreeNativeMixAccumulator() {
    std::vector<int32_t>().swap(MixAccumulator());
}

NativeSubDecoder::NativeSubDecoder(const NativeTables& tables, StreamCursor* stream, NativePlaylistSet playlists)
    : m_tables(tables), m_stream(stream), m_playlists(std::move(playlists)) {
    Restart();
}

// An index past the list gives the last cue. The list must hold at least one cue, as size minus 1
// would wrap on an empty one.
int32_t NativeSubDecoder::Cue(int32_t segment, size_t index) const {
    const std::vector<int32_t>& cues = Cues(segment);
    return cues[std::min(index, cues.size() - 1)];
}

// Converting a NaN or an out-of-range double to an integer is undefined, so NaN becomes 0 and the
// rest is held to 2^30 frames either way. Half a second at 44100 gives 22050.
int32_t NativeSubDecoder::Frames(float seconds) const {
    const double frames = static_cast<double>(seconds) * static_cast<double>(m_tables.sampleRate);
    if (std::isnan(frames)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(frames, -kMostRuleFrames, kMostRuleFrames));
}

const NativeRule* NativeSubDecoder::CurrentRule() const {
    if (m_currentRule < 0 || m_currentRule >= static_cast<int32_t>(m_tables.rules.size())) {
        return nullptr;
    }
    return &m_tables.rules[static_cast<size_t>(m_currentRule)];
}

int NativeSubDecoder::ActiveTracks() const {
    return static_cast<int>(std::count_if(m_tracks.begin(), m_tracks.end(),
                                          [](const NativeTrack& track) { return track.IsSounding(); }));
}

// The buffer is released before the track is overwritten, or its slot number would be lost. The
// role is set again because the fresh track does not carry it.
void NativeSubDecoder::FreeTrack(NativeTrack& track, int32_t role) {
    if (track.slot >= 0) {
        ReleaseBlockBuffer(track.slot);
    }
    track = NativeTrack{};
    track.role = role;
}

// With the current state at -1 the next ChangeState needs no transition rule and starts the
// state's playlist directly.
void NativeSubDecoder::Restart() {
    m_playlists.RestartAll();
    m_valid = true;
    m_switchPosition = -1;
    m_leadIn = 0;
    m_previousRule = m_currentRule = -1;
    m_previousState = m_currentState = m_requestedState = -1;
    m_previousPlaylist = m_currentPlaylist = m_targetPlaylist = -1;
    m_restartTarget = true;
    m_choices = {};
    FreeTrack(Oldest(), kRoleOldest);
    FreeTrack(Previous(), kRolePrevious);
    FreeTrack(Main(), kRoleMain);
}

void NativeSubDecoder::ChangeState(int32_t state) {
    if (state < 0 || state >= static_cast<int32_t>(m_tables.statePlaylists.size())) {
        return;
    }
    if (m_currentState >= 0) {
        const NativeTransition& transition =
            m_tables.transitions[static_cast<size_t>(m_currentState)][static_cast<size_t>(state)];
        if (transition.rule < 0) {
            return; // no rule between these states: the request is ignored
        }
        m_currentRule = transition.rule;
        m_restartTarget = transition.restart != 0;
    }
    m_requestedState = state;
    m_targetPlaylist = m_tables.statePlaylists[static_cast<size_t>(state)];
    const NativeRule* rule = m_currentState >= 0 ? CurrentRule() : nullptr;
    NativeChoice next;
    // Sync types from 4 up wait for a point in the main track; others switch at once. With the
    // main's cue 2 at 96000 and the next segment entering at cue 0 with its cue 1 at 12000, the
    // switch is planned for 84000, so both cues meet.
    if (rule != nullptr && rule->syncType >= 4 && Main().segment >= 0 &&
        m_playlists.Playlist(static_cast<size_t>(m_targetPlaylist)).PeekChoice(&next) && next.segment >= 0) {
        const bool entersAtCue0 = rule->enterAtCue0 != 0;
        m_switchPosition = Cue(Main().segment, 2) - (entersAtCue0 ? Cue(next.segment, 1) : 0);
        return;
    }
    Advance();
}

void NativeSubDecoder::Advance() {
    NativeChoice& started = m_choices[2];
    const NativeRule* rule = nullptr;
    if (m_requestedState == m_currentState || m_currentState < 0) {
        m_targetPlaylist = m_tables.statePlaylists[static_cast<size_t>(m_requestedState)];
        NativePlaylist& playlist = m_playlists.Playlist(static_cast<size_t>(m_targetPlaylist));
        if (!playlist.NextChoice(&started)) {
            started = NativeChoice{};
        }
    } else {
        rule = CurrentRule();
        if (rule != nullptr) {
            ChooseForTransition(*rule);
        } else {
            started = NativeChoice{};
        }
    }
    if (started.segment >= 0) {
        // Works out how many tracks are wanted once the new one has started. One active track
        // without overlap gives 1: the main is replaced and its buffer reused. With overlap it
        // gives 2 and the main moves to Previous. Two active tracks without overlap stay 2, so the
        // main pushes out Previous.
        const int active = ActiveTracks();
        int count = 1;
        bool newBuffer = true;
        if (active > 0) {
            const bool overlap = rule != nullptr ? (rule->syncType != 0 || Frames(rule->fadeOutTime) > 0)
                                                 : (m_choices[1].playTail != 0 || started.enterAtCue0 != 0);
            count = overlap ? std::min(active + 1, 3) : active;
            newBuffer = overlap || count > 1;
        }
        // A main track that has already ended has nothing to hand on: the tracks still fading out keep
        // their slots and the new segment takes the empty main.
        if (Main().segment >= 0) {
            // The older track moves first, since DemoteMain overwrites Previous.
            if (count == 3 && Previous().segment >= 0) {
                DemotePrevious(rule);
            }
            if (count >= 2) {
                DemoteMain(rule);
            }
        }
        StartMain(rule, newBuffer);
        if (Main().position != 0) {
            Main().resync = true;
        }
        // NextChoice has already stepped on, so the peek sees the segment after this one. An early
        // switch is planned for a last pass when that segment enters at cue 0 or this one's tail
        // is to sound over it.
        m_switchPosition = -1;
        NativeChoice next;
        const NativePlaylist& playlist = m_playlists.Playlist(static_cast<size_t>(m_targetPlaylist));
        if (Main().loopsRemaining == 1 && playlist.PeekChoice(&next) && next.segment >= 0 &&
            (next.enterAtCue0 != 0 || started.playTail != 0)) {
            m_switchPosition = Cue(Main().segment, 2) - (next.enterAtCue0 != 0 ? Cue(next.segment, 1) : 0);
        }
    } else {
        StartMain(rule, false);
    }
    // The history is shifted last, because the overlap test reads m_choices[1] and StartMain reads
    // m_choices[2].
    m_previousState = m_currentState;
    m_currentState = m_requestedState;
    m_previousPlaylist = m_currentPlaylist;
    m_currentPlaylist = m_targetPlaylist;
    m_choices[0] = m_choices[1];
    m_choices[1] = started;
    m_previousRule = m_currentRule;
}

void NativeSubDecoder::ChooseForTransition(const NativeRule& rule) {
    NativeChoice& started = m_choices[2];
    NativePlaylist& target = m_playlists.Playlist(static_cast<size_t>(m_targetPlaylist));
    if (rule.mode == 1) {
        // Mode 1 carries on at the same place in the target playlist. During an earlier crossfade
        // the main may not have taken over yet: if its gain is below that of Previous, or it is
        // still before cue 1, the switch continues from Previous instead. When both came from one
        // playlist, Undo takes back the step that started the main.
        bool takenOver = true;
        if (ActiveTracks() >= 2 && Main().segment >= 0) {
            if (m_choices[1].mode == 1) {
                takenOver = !(m_currentState != m_requestedState && Main().fadeGain < Previous().fadeGain);
            } else if (m_choices[1].enterAtCue0 != 0) {
                takenOver = Main().position >= Cue(Main().segment, 1);
            }
        }
        if (takenOver) {
            m_playlists.CopyPosition(m_currentPlaylist, m_targetPlaylist);
        } else {
            if (m_previousPlaylist == m_currentPlaylist && m_previousPlaylist >= 0) {
                m_playlists.Playlist(static_cast<size_t>(m_previousPlaylist)).Undo();
            }
            m_playlists.CopyPosition(m_previousPlaylist, m_targetPlaylist);
            std::swap(Main(), Previous());
            Main().role = kRoleMain;
            Previous().role = kRolePrevious;
        }
        // No NextChoice here: the copied position already names the choice to carry on with.
        started = target.CurrentChoice();
        if (Frames(rule.fadeOutTime) <= 0) {
            for (NativeTrack* track : {&Previous(), &Oldest()}) {
                if (track->IsSounding()) {
                    track->state = kTrackStopped;
                }
            }
        }
    } else {
        if (m_restartTarget) {
            target.Restart();
            m_restartTarget = false;
        }
        if (!target.NextChoice(&started)) {
            started = NativeChoice{};
        }
    }
    started.mode = rule.mode;
    started.enterAtCue0 = rule.enterAtCue0;
}

void NativeSubDecoder::StartMain(const NativeRule* rule, bool newBuffer) {
    NativeTrack& main = Main();
    const NativeChoice& choice = m_choices[2];
    main.role = kRoleMain;
    // Nothing follows: the main gives up its remaining loops and plays to its end.
    if (choice.segment < 0) {
        main.loopCount = main.loopsRemaining = 1;
        if (main.IsSounding()) {
            main.state = kTrackPlayingOut;
        }
        m_switchPosition = -1;
        return;
    }
    // DemoteMain copies the main but leaves its other fields here, so position, loop range and
    // remaining loops are still those of the track being replaced.
    const bool keepPosition = choice.mode == 1 && main.segment >= 0;
    main.segment = choice.segment;
    if (!keepPosition) {
        main.loopStart = Cue(main.segment, choice.enterAtCue0 != 0 ? 0 : 1);
        main.end = Cue(main.segment, 2);
        main.loopCount = main.loopsRemaining = std::max(1, choice.loopCount);
        main.playTail = choice.playTail;
        // A negative lead-in means the switch point has passed: with the switch at 900 and the
        // main at 1000 it is -100, and the new segment starts at frame 100. A positive one stays
        // for DecodeMain to turn into silence.
        main.position = m_leadIn < 0 ? -m_leadIn : main.loopStart;
        if (m_leadIn < 0) {
            m_leadIn = 0; // the late start is made once
        }
    }
    main.position = std::min(main.position, m_tables.segments[static_cast<size_t>(main.segment)].frames - 1);
    main.byteOffset = BytesForFrame(main.position);
    main.state = kTrackPlaying;
    if (newBuffer) {
        main.slot = AcquireBlockBuffer();
        main.resync = false;
    }
    main.delay = 0;
    main.fadeLength = main.fadeRemaining = main.fadeStep = 0;
    main.fadeGain = kNativeFullGain;
    int32_t fade = rule != nullptr ? Frames(rule->fadeInTime) : 0;
    if (fade <= 0) {
        return;
    }
    const bool entersAtCue0 = choice.enterAtCue0 != 0;
    const int32_t syncType = rule->syncType >= 4 ? rule->syncType : 0;
    // Places the fade-in so that it ends at the sync point. With a lead-in of 500, entry time 0,
    // cue 0 at 0, cue 1 at 12000 and a fade of 4800 the delay is 7700; the fade then ends at
    // 12500, where cue 1 is heard.
    if (syncType == 6 && rule->mode != 1) {
        main.delay = ClampedFrames(int64_t{m_leadIn} + Frames(rule->entryTime) +
                                   (entersAtCue0 ? Cue(main.segment, 1) : 0) - fade);
    } else if (syncType == 0) {
        main.delay = Frames(rule->entryTime - rule->fadeInTime);
    }
    // The part of the fade that lies before the start is cut off: a delay of -800 turns a fade of
    // 4800 into 4000.
    if (main.delay < 0) {
        fade = std::max(0, fade + main.delay);
        main.delay = 0;
    }
    // In the last pass the fade must not outlast the segment; the end frame is played too, hence
    // the 1 added.
    if (main.loopsRemaining == 1) {
        const int32_t endPoint = rule->playTail == 1 ? LastCue(main.segment) : Cue(main.segment, 2);
        int32_t startReference = 0;
        if (syncType == 0) {
            startReference = rule->mode == 1 ? main.position : (entersAtCue0 ? 0 : Cue(main.segment, 1));
        } else if (syncType == 6) {
            startReference = rule->mode == 1 || entersAtCue0 ? 0 : Cue(main.segment, 1);
        }
        fade = std::min(fade, endPoint - startReference + 1);
    }
    if (fade > 0) {
        main.fadeLength = main.fadeRemaining = fade;
        // The division rounds down, so the last step may stay just below full; MixTrack sets the
        // full gain when the fade is over.
        main.fadeStep = kNativeFullGain / fade;
        main.fadeGain = 0;
    }
}

// Afterwards both tracks name the same buffer, so the caller must set the source's slot to -1 or
// two tracks would hold it.
void NativeSubDecoder::ReplaceTrack(NativeTrack& slot, const NativeTrack& with) {
    if (slot.slot >= 0 && slot.slot != with.slot) {
        ReleaseBlockBuffer(slot.slot);
    }
    slot = with;
}

void NativeSubDecoder::DemoteMain(const NativeRule* rule) {
    ReplaceTrack(Previous(), Main());
    Main().slot = -1; // the block buffer went with the track
    NativeTrack& track = Previous();
    track.role = kRolePrevious;
    int32_t fade = rule != nullptr ? Frames(rule->fadeOutTime) : 0;
    if (rule != nullptr) {
        track.playTail = rule->playTail;
    }
    // Read before the fade fields are overwritten: a track still fading in starts its fade-out
    // from its present gain, without a jump.
    const bool wasFadingIn = track.fadeRemaining > 0 && track.fadeStep > 0;
    track.delay = 0;
    if (fade > 0) {
        const int32_t exitDelay = Frames(rule->exitDelay);
        const std::vector<int32_t>& cues = Cues(track.segment);
        int32_t start = track.position;
        bool bounded = track.loopsRemaining == 1;
        // Type 6 fades from cue 2, type 5 from the first cue ahead at index 3 or later, other
        // types from 4 up from the first cue ahead; with none ahead the last cue is taken. For
        // cues 0, 1000, 9000, 12000 and position 5000, type 4 gives 9000 and type 5 gives 12000.
        if (rule->syncType >= 4) {
            if (rule->syncType == 6) {
                start = Cue(track.segment, 2);
            } else {
                const size_t first = rule->syncType == 5 ? 3 : 0;
                start = cues.back();
                for (size_t i = first; i < cues.size(); ++i) {
                    if (cues[i] > track.position) {
                        start = cues[i];
                        break;
                    }
                }
            }
            track.delay = ClampedFrames(int64_t{start} + exitDelay - track.position);
            bounded = true;
        } else {
            track.delay = exitDelay;
        }
        if (track.delay < 0) {
            fade = std::max(0, fade + track.delay);
            track.delay = 0;
        }
        // A bounded fade must end with the segment, because the track then plays out without
        // looping. A track with loops left and a sync type below 4 goes on looping while it fades.
        if (bounded) {
            const int32_t endPoint = track.playTail != 0 ? cues.back() : Cue(track.segment, 2);
            fade = std::min(fade, endPoint - start + 1);
        }
        if (fade > 0) {
            const int32_t gain = wasFadingIn ? track.fadeGain : kNativeFullGain;
            track.fadeLength = track.fadeRemaining = fade;
            track.fadeGain = gain;
            // At least 1 per frame: a zero step would not lower the gain, and MixTrack tells a
            // fade-out by the negative sign.
            track.fadeStep = -std::max(1, gain / fade);
            if (bounded) {
                track.state = kTrackPlayingOut;
                track.loopCount = track.loopsRemaining = 1;
            }
            return;
        }
    }
    track.fadeLength = track.fadeRemaining = track.fadeStep = 0;
    track.fadeGain = kNativeFullGain;
    track.state = kTrackPlayingOut;
    track.loopCount = track.loopsRemaining = 1;
}

// The oldest track gets one more block, as DecodeTrack and MixTrack finish it there. Without a
// rule, a running fade goes on from its gain, and otherwise kOldestFadeFrames apply.
void NativeSubDecoder::DemotePrevious(const NativeRule* rule) {
    ReplaceTrack(Oldest(), Previous());
    Previous().slot = -1;
    NativeTrack& track = Oldest();
    track.role = kRoleOldest;
    track.state = kTrackPlayingOut;
    int32_t fade = kOldestFadeFrames;
    int32_t gain = kNativeFullGain;
    if (rule != nullptr) {
        fade = Frames(rule->fadeOutTime);
    } else if (track.fadeRemaining > 0) {
        fade = track.fadeRemaining;
        gain = track.fadeGain;
    }
    const int32_t endPoint = track.playTail != 0 ? LastCue(track.segment) : Cue(track.segment, 2);
    // At least one frame, since the fade is a divisor below and a track past its end point would
    // give less.
    fade = std::max(1, std::min(fade, endPoint - track.position + 1));
    track.delay = 0;
    track.fadeLength = track.fadeRemaining = fade;
    track.fadeGain = gain;
    track.fadeStep = -std::max(1, gain / fade);
}

// With the main at 4000, a block of 1024 and the switch at 4500, the lead-in is 500. The switch
// position is cleared first because Advance may plan the next one.
void NativeSubDecoder::CheckSwitch(int frames) {
    if (m_switchPosition >= 0 && Main().segment >= 0 && Main().position + frames > m_switchPosition) {
        m_leadIn = m_switchPosition - Main().position;
        m_switchPosition = -1;
        Advance();
    }
}

int NativeSubDecoder::Decode(void* buffer, int bytes) {
    const int frameBytes = FrameBytes();
    if (buffer == nullptr || frameBytes <= 0 || bytes < frameBytes) {
        return 0;
    }
    const int frames = bytes / frameBytes;
    CheckSwitch(frames);
    const int produced = DecodeBlock(static_cast<int16_t*>(buffer), frames);
    RetireTracks();
    return produced * frameBytes;
}

// Decodes into a scratch buffer and drops the samples, so loops, fades, switches and playlists
// move on just as in Decode.
void NativeSubDecoder::Skip(int bytes) {
    const int frameBytes = FrameBytes();
    if (frameBytes <= 0 || bytes < frameBytes) {
        return;
    }
    m_scratch.resize(static_cast<size_t>(bytes / 2));
    int frames = bytes / frameBytes;
    CheckSwitch(frames);
    DecodeBlock(m_scratch.data(), frames);
    RetireTracks();
}

int NativeSubDecoder::DecodeBlock(int16_t* out, int frames) {
    const int active = ActiveTracks();
    // A lone main at full level can go straight to the output. A lone older track has to be mixed,
    // because DecodeMain reads the main.
    if (active >= 2 || (active == 1 && (Main().fadeRemaining > 0 || Main().delay > 0 || !Main().IsSounding()))) {
        return MixDecode(out, frames);
    }
    return active == 1 ? DecodeMain(out, frames) : 0;
}

int NativeSubDecoder::MixDecode(int16_t* out, int frames) {
    const auto samples = static_cast<size_t>(frames * m_tables.channels);
    std::vector<int32_t>& accumulator = MixAccumulator();
    if (accumulator.size() < samples) {
        accumulator.resize(samples * 2);
    }
    std::fill_n(accumulator.begin(), samples, 0);
    int produced = 0;
    // Each track is decoded into the output, which serves as scratch space until the sums are
    // written below. The main comes last, because its end can call Advance, which moves tracks
    // between the slots.
    for (NativeTrack* track : {&Oldest(), &Previous(), &Main()}) {
        if (!track->IsSounding()) {
            continue;
        }
        const int got = track == &Main() ? DecodeMain(out, frames) : DecodeTrack(out, frames, *track);
        produced = std::max(produced, got);
        MixTrack(out, got, *track);
    }
    for (size_t i = 0; i < static_cast<size_t>(produced * m_tables.channels); ++i) {
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(accumulator[i], -32768, 32767));
    }
    return produced;
}

int NativeSubDecoder::DecodeMain(int16_t* out, int frames) {
    // A lead-in longer than the block is carried over: 1500 frames with blocks of 1024 give 1024
    // silent frames now and 476 in the next.
    const int silent = std::clamp(m_leadIn, 0, frames);
    m_leadIn = std::max(0, m_leadIn - silent);
    std::fill_n(out, static_cast<size_t>(silent * m_tables.channels), int16_t{0});
    if (!Main().IsSounding()) {
        return silent;
    }
    return silent + DecodeTrack(out + silent * m_tables.channels, frames - silent, Main());
}

int NativeSubDecoder::DecodeTrack(int16_t* out, int frames, NativeTrack& track) {
    int done = 0;
    // Each pass either plays frames or ends a pass of the segment; the bound only stops a file whose
    // segments are all shorter than a frame from spinning.
    for (int guard = 0; done < frames && track.IsSounding() && guard < frames + 64; ++guard) {
        const int wanted = std::min(frames - done, track.end - track.position + 1);
        if (wanted > 0) {
            const int got = ReadFrames(track, out + done * m_tables.channels, wanted);
            if (got <= 0) {
                track.state = kTrackFinished;
                break;
            }
            track.position += got;
            done += got;
        }
        if (track.position <= track.end) {
            continue;
        }
        if (track.loopsRemaining == track.loopCount && track.loopsRemaining > 1) {
            track.loopStart = Cue(track.segment, 1); // later passes skip the pickup
        }
        const int32_t loopsBefore = track.loopsRemaining;
        track.loopsRemaining = std::max(0, track.loopsRemaining - 1);
        // The pass just finished was the last. A tail moves the end out to the last cue, so the
        // track can sound on past cue 2.
        if (loopsBefore == 1) {
            if (track.playTail != 0 && track.end < LastCue(track.segment)) {
                track.end = LastCue(track.segment);
            }
            if (track.role == kRoleMain) {
                // Cleared before Advance so that the next segment joins on without silence or a
                // late start.
                m_switchPosition = -1;
                m_leadIn = 0;
                Advance(); // the main slot may now hold the next segment, which goes on filling the block
                if (&track == &Main() && Main().position <= Main().end && Main().IsSounding()) {
                    continue;
                }
            }
        }
        if (track.state == kTrackPlayingOut && track.position > track.end) {
            track.state = kTrackFinished;
        } else if (track.state == kTrackPlaying && track.position > track.end) {
            if (track.loopsRemaining > 0) {
                track.position = track.loopStart;
                track.byteOffset = BytesForFrame(track.position);
            } else {
                track.state = kTrackFinished;
            }
        }
    }
    if (track.role == kRoleOldest) {
        track.state = kTrackFinished;
    }
    return done;
}

void NativeSubDecoder::MixTrack(const int16_t* samples, int frames, NativeTrack& track) {
    const int channels = m_tables.channels;
    int32_t* accumulator = MixAccumulator().data();
    int frame = 0;
    const auto addUnscaled = [&](int from, int to) {
        for (int i = from * channels; i < to * channels; ++i) {
            accumulator[i] += samples[i];
        }
    };
    if (track.delay > 0) {
        const int delayed = std::min(track.delay, frames);
        if (track.fadeStep < 0) {
            addUnscaled(0, delayed); // a fading-out track sounds at full level until its fade begins
        }
        track.delay -= delayed;
        frame = delayed;
    }
    // The fade is steepened to come down within this block: with 1024 frames left the step is the
    // gain divided by 1024.
    if (track.role == kRoleOldest && track.fadeRemaining > frames - frame && frames > frame) {
        track.fadeStep = -track.fadeGain / (frames - frame);
    }
    for (; frame < frames && track.fadeRemaining > 0; ++frame) {
        // Shifting by 15 before and after the product divides by 2^30 in all while keeping the
        // multiplication narrow.
        const int32_t gain = track.fadeGain >> 15;
        for (int c = 0; c < channels; ++c) {
            const int i = frame * channels + c;
            accumulator[i] += (samples[i] * gain) >> 15;
        }
        track.fadeGain = std::clamp(track.fadeGain + track.fadeStep, 0, kNativeFullGain);
        --track.fadeRemaining;
    }
    if (track.fadeRemaining == 0 && track.delay == 0) {
        // Read before the step is cleared, as its sign tells the cases apart: a fade-out ends the
        // track, otherwise the rest of the block is added at full level. A track without delay or
        // fade comes here with frame 0 and is added whole.
        const bool fadedOut = track.fadeStep < 0;
        track.fadeLength = track.fadeStep = 0;
        track.fadeGain = kNativeFullGain;
        if (fadedOut) {
            track.state = kTrackFinished;
        } else {
            addUnscaled(frame, frames);
        }
    }
    if (track.role == kRoleOldest) {
        track.state = kTrackFinished;
    }
}

// Runs after mixing, so a track that ended in this block is still heard and its buffer is free for
// the next one.
void NativeSubDecoder::RetireTracks() {
    for (NativeTrack& track : m_tracks) {
        if (track.state != kTrackStopped && track.state != kTrackFinished) {
            continue;
        }
        if (track.role == kRoleMain) {
            m_valid = false; // nothing followed the main track: the music has ended
        }
        FreeTrack(track, track.role);
    }
}

void NativeSubDecoder::SaveState(NativeSubDecoderState* state) const {
    state->playlists = m_playlists;
    state->previousState = m_previousState;
    state->currentState = m_currentState;
    state->requestedState = m_requestedState;
    state->previousPlaylist = m_previousPlaylist;
    state->currentPlaylist = m_currentPlaylist;
    state->targetPlaylist = m_targetPlaylist;
    state->restartTarget = m_restartTarget;
    state->choices = m_choices;
    state->previousRule = m_previousRule;
    state->currentRule = m_currentRule;
    state->tracks = m_tracks;
    state->switchPosition = m_switchPosition;
    state->leadIn = m_leadIn;
    state->valid = m_valid;
}

void NativeSubDecoder::RestoreState(const NativeSubDecoderState& state) {
    // The buffers held now are released first, since the saved tracks overwrite their slot
    // numbers.
    for (NativeTrack& track : m_tracks) {
        if (track.slot >= 0) {
            ReleaseBlockBuffer(track.slot);
        }
    }
    m_playlists = state.playlists;
    m_previousState = state.previousState;
    m_currentState = state.currentState;
    m_requestedState = state.requestedState;
    m_previousPlaylist = state.previousPlaylist;
    m_currentPlaylist = state.currentPlaylist;
    m_targetPlaylist = state.targetPlaylist;
    m_restartTarget = state.restartTarget;
    m_choices = state.choices;
    m_previousRule = state.previousRule;
    m_currentRule = state.currentRule;
    m_tracks = state.tracks;
    m_switchPosition = state.switchPosition;
    m_leadIn = state.leadIn;
    m_valid = state.valid;
    AfterRestore();
}

} // namespace sonq

#pragma once

#include "Objects/ComponentRecord.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

// The track data of a cinematic. Times are milliseconds from the start of the cinematic. Fields named
// "kept" are read and written so that files stay in step, but playback does not use them.

// One event of a game-event track: four ints.
struct CContainerTrackCinematicGameEvent {
    int32_t kept0 = 0;
    int32_t kept1 = 0;
    int32_t kept2 = 0;
    int32_t kept3 = 0;

    static constexpr auto Fields() {
        using C = CContainerTrackCinematicGameEvent;
        return RecordFields<&C::kept0, &C::kept1, &C::kept2, &C::kept3>();
    }
};

// A game-event track: a track value and its events.
struct CContainerTracksGame {
    int32_t kept = 0;
    std::vector<CContainerTrackCinematicGameEvent> events;

    static constexpr auto Fields() { return RecordFields<&CContainerTracksGame::kept, &CContainerTracksGame::events>(); }
};

// One event of a sound track.
struct CContainerTrackCinematicSoundEvent {
    int32_t kept0 = 0;
    int32_t kept1 = 0;
    vantor::core::stringc keptName;
    bool keptFlag = false;

    static constexpr auto Fields() {
        using C = CContainerTrackCinematicSoundEvent;
        return RecordFields<&C::kept0, &C::kept1, &C::keptName, &C::keptFlag>();
    }
};

// A sound track of the cinematic.
struct CContainerTrackCinematicSound {
    std::vector<CContainerTrackCinematicSoundEvent> events;

    static constexpr auto Fields() { return RecordFields<&CContainerTrackCinematicSound::events>(); }
};

// One event of a cinematic script track: Lua source that defines the event's function.
struct CContainerTrackCinematicScriptEvent {
    int32_t time = 0;
    int32_t kept = 0;
    vantor::core::stringc text;

    static constexpr auto Fields() {
        using C = CContainerTrackCinematicScriptEvent;
        return RecordFields<&C::time, &C::kept, &C::text>();
    }
};

// A cinematic script track.
struct CContainerTrackCinematicScript {
    std::vector<CContainerTrackCinematicScriptEvent> events;

    static constexpr auto Fields() { return RecordFields<&CContainerTrackCinematicScript::events>(); }
};

// One camera key: position and target, both relative to the cinematic object's position.
struct CContainerTrackCinematicCameraEvent {
    int32_t time = 0;
    int32_t kept = 0;
    float positionX = 0.0f;
    float positionY = 0.0f;
    float positionZ = 0.0f;
    float targetX = 0.0f;
    float targetY = 0.0f;
    float targetZ = 0.0f;

    static constexpr auto Fields() {
        using C = CContainerTrackCinematicCameraEvent;
        return RecordFields<&C::time, &C::kept, &C::positionX, &C::positionY, &C::positionZ, &C::targetX,
                            &C::targetY, &C::targetZ>();
    }
};

// A camera track; only the first one of a cinematic is played.
struct CContainerTrackCinematicCamera {
    vantor::core::stringc kept;
    std::vector<CContainerTrackCinematicCameraEvent> events;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTrackCinematicCamera::kept, &CContainerTrackCinematicCamera::events>();
    }
};

// An animation clip played on an animated object; offset is added to the local time.
struct CContainerTrackAnimatedEvent {
    vantor::core::stringc clip;
    int32_t offset = 0;
    float clipSpeed = 0.0f;
    int32_t start = 0;
    int32_t end = 0;

    static constexpr auto Fields() {
        using C = CContainerTrackAnimatedEvent;
        return RecordFields<&C::clip, &C::offset, &C::clipSpeed, &C::start, &C::end>();
    }
};

// A position key: offset from the object's start position.
struct CContainerTrackPosEvent {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t time = 0;
    int32_t kept = 0;

    static constexpr auto Fields() {
        using C = CContainerTrackPosEvent;
        return RecordFields<&C::x, &C::y, &C::z, &C::time, &C::kept>();
    }
};

struct CContainerTracksAnimatedPos {
    vantor::core::stringc kept;
    std::vector<CContainerTrackPosEvent> events;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTracksAnimatedPos::kept, &CContainerTracksAnimatedPos::events>();
    }
};

// A rotation key: Euler angles in degrees.
struct CContainerTrackRotEvent {
    vantor::core::stringc kept;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t time = 0;
    int32_t keptInt = 0;

    static constexpr auto Fields() {
        using C = CContainerTrackRotEvent;
        return RecordFields<&C::kept, &C::x, &C::y, &C::z, &C::time, &C::keptInt>();
    }
};

struct CContainerTracksAnimatedRot {
    vantor::core::stringc kept;
    std::vector<CContainerTrackRotEvent> events;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTracksAnimatedRot::kept, &CContainerTracksAnimatedRot::events>();
    }
};

// A scale key: scale factors per axis.
struct CContainerTrackAnimatedScaleEvent {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t time = 0;
    int32_t kept = 0;

    static constexpr auto Fields() {
        using C = CContainerTrackAnimatedScaleEvent;
        return RecordFields<&C::x, &C::y, &C::z, &C::time, &C::kept>();
    }
};

struct CContainerTracksAnimatedScale {
    vantor::core::stringc kept;
    std::vector<CContainerTrackAnimatedScaleEvent> events;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTracksAnimatedScale::kept, &CContainerTracksAnimatedScale::events>();
    }
};

// A script event of an animated object: Lua source that defines the event's function.
struct CContainerTrackAnimatedScriptEvent {
    int32_t time = 0;
    int32_t kept = 0;
    vantor::core::stringc text;

    static constexpr auto Fields() {
        using C = CContainerTrackAnimatedScriptEvent;
        return RecordFields<&C::time, &C::kept, &C::text>();
    }
};

struct CContainerTrackAnimatedScript {
    std::vector<CContainerTrackAnimatedScriptEvent> events;

    static constexpr auto Fields() { return RecordFields<&CContainerTrackAnimatedScript::events>(); }
};

struct CContainerTrackAnimatedSoundEvent {
    vantor::core::stringc kept0;
    int32_t kept1 = 0;
    int32_t kept2 = 0;
    vantor::core::stringc kept3;
    bool kept4 = false;

    static constexpr auto Fields() {
        using C = CContainerTrackAnimatedSoundEvent;
        return RecordFields<&C::kept0, &C::kept1, &C::kept2, &C::kept3, &C::kept4>();
    }
};

struct CContainerTrackAnimatedSound {
    std::vector<CContainerTrackAnimatedSoundEvent> events;

    static constexpr auto Fields() { return RecordFields<&CContainerTrackAnimatedSound::events>(); }
};

// One level object moved by the cinematic, with its clip, position, rotation, scale, script and sound tracks.
struct CContainerTracksAnimatedObject {
    int32_t objectId = 0;
    std::vector<CContainerTrackAnimatedEvent> animations;
    std::vector<CContainerTracksAnimatedPos> positionTracks;
    std::vector<CContainerTracksAnimatedRot> rotationTracks;
    std::vector<CContainerTracksAnimatedScale> scaleTracks;
    std::vector<CContainerTrackAnimatedScript> scriptTracks;
    std::vector<CContainerTrackAnimatedSound> soundTracks;

    static constexpr auto Fields() {
        using C = CContainerTracksAnimatedObject;
        return RecordFields<&C::objectId, &C::animations, &C::positionTracks, &C::rotationTracks, &C::scaleTracks,
                            &C::scriptTracks, &C::soundTracks>();
    }
};

// Type id 65: a cinematic's settings and tracks. Duration 0 or less: it does not end or loop by itself;
// a negative speed plays backwards from Duration. The skip script is Lua source that defines the owner's
// "Obj%d_Default" function.
class CComponentCinematic : public TComponentData<CComponentCinematic, 65> {
public:
    int32_t duration = 0;
    bool loop = false;
    float speed = 0.0f;
    bool autoStart = false;
    bool noCutscene = false;
    bool usePlayerCamera = false;
    bool skippable = false;
    vantor::core::stringc skipScript;
    bool restoreFov = false;
    std::vector<CContainerTracksGame> gameTracks;
    std::vector<CContainerTrackCinematicSound> soundTracks;
    std::vector<CContainerTrackCinematicScript> scriptTracks;
    std::vector<CContainerTrackCinematicCamera> cameraTracks;
    std::vector<CContainerTracksAnimatedObject> objects;

    static constexpr auto Fields() {
        using C = CComponentCinematic;
        return RecordFields<&C::duration, &C::loop, &C::speed, &C::autoStart, &C::noCutscene, &C::usePlayerCamera,
                            &C::skippable, &C::skipScript, &C::restoreFov, &C::gameTracks, &C::soundTracks,
                            &C::scriptTracks, &C::cameraTracks, &C::objects>();
    }
};

/*
 * Describes an object template's state table as a tree of plain value records: the set holds
 * states, a state holds animation variants and triggers, a variant holds four kinds of track, and
 * a track holds its events. Sound events go one level deeper, to their candidate sounds. Each
 * record publishes its members through a static Fields(), so generic code can walk the tree from
 * the set down without an object-specific routine. Children sit by value in vectors, so copying or
 * destroying a record does the same to everything below it. The types run from leaf to root
 * because each vector names an element type declared above it.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A game event of a track.
struct CContainerTrackEvent {
    vantor::core::stringc name;
    int32_t start = 0;
    int32_t end = 0;
    int32_t id = 0;
    int32_t value = 0;

    // The list is built from member pointers, so it needs no object and picks up a changed member
    // type by itself. A new member is different: unless it is added here too, the code still
    // compiles and users of the list never see it.
    static constexpr auto Fields() {
        return RecordFields<&CContainerTrackEvent::name, &CContainerTrackEvent::start, &CContainerTrackEvent::end,
                            &CContainerTrackEvent::id, &CContainerTrackEvent::value>();
    }
};

// A candidate sound of a sound event.
struct CContainerSound {
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CContainerSound::name>(); }
};

// A sound event of a track.
struct CContainerTrackEvent_ {
    vantor::core::stringc name;
    int32_t start = 0;
    int32_t end = 0;
    bool play = false;
    bool noRetrigger = false;
    int32_t chance = 0;
    bool stopOnLeave = false;
    bool pauseWithParalysis = false;
    bool flag3D = false;
    float value = 0.0f;
    int32_t fadeMs = 0;
    vantor::core::stringc node;
    // Held by value, so each event owns its candidates; an event that names none has an empty
    // vector.
    std::vector<CContainerSound> sounds;

    // Same order as the declarations above. Several neighbours share a type, such as the bools, so
    // two swapped entries would still compile and exchange their meanings.
    static constexpr auto Fields() {
        return RecordFields<&CContainerTrackEvent_::name, &CContainerTrackEvent_::start, &CContainerTrackEvent_::end,
                            &CContainerTrackEvent_::play, &CContainerTrackEvent_::noRetrigger,
                            &CContainerTrackEvent_::chance, &CContainerTrackEvent_::stopOnLeave,
                            &CContainerTrackEvent_::pauseWithParalysis, &CContainerTrackEvent_::flag3D,
                            &CContainerTrackEvent_::value, &CContainerTrackEvent_::fadeMs, &CContainerTrackEvent_::node,
                            &CContainerTrackEvent_::sounds>();
    }
};

// A script event of a track.
struct CContainerTrackEvent__ {
    vantor::core::stringc name;
    int32_t start = 0;
    int32_t end = 0;
    vantor::core::stringc source;
    int32_t key = 0;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTrackEvent__::name, &CContainerTrackEvent__::start, &CContainerTrackEvent__::end,
                            &CContainerTrackEvent__::source, &CContainerTrackEvent__::key>();
    }
};

// An effect event of a track.
struct CContainerTrackEffectEvent {
    // Unlike the other three event types, this one has no name, so its list begins with the start.
    int32_t start = 0;
    int32_t end = 0;
    vantor::core::stringc effect;
    vantor::core::stringc node;
    // The braces zero all three floats. The array is a single entry in Fields(), not three.
    std::array<float, 3> values{};
    bool flag1 = false;
    float value = 0.0f;
    bool flag2 = false;
    bool levelEffect = false;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTrackEffectEvent::start, &CContainerTrackEffectEvent::end,
                            &CContainerTrackEffectEvent::effect, &CContainerTrackEffectEvent::node,
                            &CContainerTrackEffectEvent::values, &CContainerTrackEffectEvent::flag1,
                            &CContainerTrackEffectEvent::value, &CContainerTrackEffectEvent::flag2,
                            &CContainerTrackEffectEvent::levelEffect>();
    }
};

// A track of game events.
struct CContainerTracks_GameEvent {
    vantor::core::stringc name1;
    vantor::core::stringc name2;
    std::vector<CContainerTrackEvent> events;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTracks_GameEvent::name1, &CContainerTracks_GameEvent::name2,
                            &CContainerTracks_GameEvent::events>();
    }
};

// A track of sound events.
struct CContainerTracks_Sound {
    vantor::core::stringc name1;
    vantor::core::stringc name2;
    std::vector<CContainerTrackEvent_> events;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTracks_Sound::name1, &CContainerTracks_Sound::name2,
                            &CContainerTracks_Sound::events>();
    }
};

// A track of script events.
struct CContainerTracks_Script {
    vantor::core::stringc name1;
    vantor::core::stringc name2;
    std::vector<CContainerTrackEvent__> events;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTracks_Script::name1, &CContainerTracks_Script::name2,
                            &CContainerTracks_Script::events>();
    }
};

// A track of effect events.
struct CContainerTracks_Effect {
    // Effect tracks carry no name pair, so code shared between the track types cannot rely on
    // name1 and name2.
    std::vector<CContainerTrackEffectEvent> events;

    static constexpr auto Fields() { return RecordFields<&CContainerTracks_Effect::events>(); }
};

// A clip variant of a state.
struct CContainerStateAnimation {
    vantor::core::stringc clip;
    // Starts at 0, not 1, so a variant built in code has to set its speed explicitly.
    float speed = 0.0f;
    // Each kind of track has its own vector. Order is kept within a kind, but nothing records how
    // tracks of different kinds were interleaved.
    std::vector<CContainerTracks_GameEvent> gameEventTracks;
    std::vector<CContainerTracks_Sound> soundTracks;
    std::vector<CContainerTracks_Script> scriptTracks;
    std::vector<CContainerTracks_Effect> effectTracks;

    static constexpr auto Fields() {
        return RecordFields<&CContainerStateAnimation::clip, &CContainerStateAnimation::speed,
                            &CContainerStateAnimation::gameEventTracks, &CContainerStateAnimation::soundTracks,
                            &CContainerStateAnimation::scriptTracks, &CContainerStateAnimation::effectTracks>();
    }
};

// A trigger kept with a state.
struct CContainerTrigger {
    // Five integers under one entry: Fields() has three entries here for seven stored values.
    std::array<int32_t, 5> values{};
    bool flag = false;
    vantor::core::stringc name;

    static constexpr auto Fields() {
        return RecordFields<&CContainerTrigger::values, &CContainerTrigger::flag, &CContainerTrigger::name>();
    }
};

// A named state.
struct CContainerState {
    vantor::core::stringc name;
    // Stored separately from the state's row, and nothing here ties the two together. The third
    // element of the states vector is row 2 even if its index holds 7.
    int32_t index = 0;
    bool loop = false;
    int32_t repeatMin = 0;
    int32_t repeatMax = 0;
    int32_t endMode = 0;
    int32_t nextState = 0;
    int32_t value = 0;
    int32_t variantChoice = 0;
    int32_t playFlags = 0;
    int32_t mask = 0;
    // Growing the states vector may relocate the states, so a pointer or reference to one must not
    // be kept across an insertion.
    std::vector<CContainerStateAnimation> animations;
    std::vector<CContainerTrigger> triggers;

    static constexpr auto Fields() {
        return RecordFields<&CContainerState::name, &CContainerState::index, &CContainerState::loop,
                            &CContainerState::repeatMin, &CContainerState::repeatMax, &CContainerState::endMode,
                            &CContainerState::nextState, &CContainerState::value, &CContainerState::variantChoice,
                            &CContainerState::playFlags, &CContainerState::mask, &CContainerState::animations,
                            &CContainerState::triggers>();
    }
};

// Type id 14: the state table of an object template.
class CComponentStateSet : public TComponentData<CComponentStateSet, 14> {
public:
    // Row that layer 0 takes first
    int32_t defaultState = 0;
    // A state's row is its position
    std::vector<CContainerState> states;
    // Empty: no blenders
    vantor::core::stringc stateTreeFile;

    // Only three entries, yet the whole tree is reached through the states entry, whose element
    // type has its own Fields().
    static constexpr auto Fields() {
        return RecordFields<&CComponentStateSet::defaultState, &CComponentStateSet::states,
                            &CComponentStateSet::stateTreeFile>();
    }
};

// The timed track events of the state set: game events, sounds, script hooks and effects of the playing
// variant, fired for the clip time a layer has crossed since the last call.
#include "Anim/CStatesSetComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Device/DeviceOptions.h"
#include "Events/EventIds.h"
#include "Events/EventRecord.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Render/CPSEffect.h"
#include "Script/CScriptManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// The window of clip time to fire: [cursor, now], or, when the clip looped, [cursor, length] then [0, now].
struct SWindow {
    // The first clip time not yet fired, one past the time of the last call that ran to its end.
    // The fields are 64-bit, so adding or subtracting 1 at the limits of int32 cannot overflow.
    int64_t cursor;
    int64_t now;
    int64_t length;

    // A span [start, end) is crossed when it overlaps the window.
    bool CrossesSpan(int32_t start, int32_t end) const {
        // A span longer than one step is crossed by each window it overlaps: [10, 50) is crossed
        // by [0, 33] and again by [34, 66]. Callers that want a single firing must see to it
        // themselves.
        if (cursor <= now) {
            return start <= now && end > cursor;
        }
        // With cursor 950, now 20 and length 1000, [980, 1000) is caught by the first half and [0,
        // 10) by the second, while [400, 500) is caught by neither.
        return (start <= length && end > cursor) || (start <= now && end > 0);
    }
    // A point in time is crossed when it lies in the window.
    bool CrossesPoint(int32_t time) const {
        // Successive windows share no time, so within one pass of the clip a point is crossed
        // once, unlike a span.
        if (cursor <= now) {
            return cursor <= time && time <= now;
        }
        return (cursor <= time && time <= length) || (0 <= time && time <= now);
    }
};

// The stream from which the sound of an event with several names is drawn: separate from the shared game
// generator, so that sounds never change what the game draws.
uint32_t g_soundPickSeed = 1;

// A linear congruential step whose unsigned overflow wraps by definition. The result comes from
// the upper bits, because the low bits of such a generator repeat in short cycles, and lies in 0
// to 32767. From seed 1 the first pick is 16838.
int NextSoundPick() {
    g_soundPickSeed = g_soundPickSeed * 1103515245u + 12345u;
    return static_cast<int>((g_soundPickSeed / 65536u) % 32768u);
}

} // namespace

// The stream is one for the whole process, not one per component, so the same seed repeats the
// same sounds only if all components draw in the same order.
void CStatesSetComponent::SeedSoundPicks(uint32_t seed) {
    g_soundPickSeed = seed;
}

void CStatesSetComponent::FireTrackEvents(int layer) {
    const CContainerStateAnimation* variant = GetPlayingVariant(layer);
    const CAnimationComponent* animation = GetAnimation();
    if (variant == nullptr) {
        return;
    }
    const int64_t now = animation != nullptr ? animation->GetTime(layer) : 0;
    const int64_t length = animation != nullptr ? animation->GetLayerLength(layer) : 0;
    const int64_t cursor = m_layers[static_cast<size_t>(layer)].cursor;
    // The clip has not moved since the last call. Without this test a layer standing at 500 with
    // cursor 501 would look as if it had looped, and nearly the whole clip would fire again.
    if (cursor - 1 == now) {
        return;
    }
    // A listener or a hook that switches this layer owns it from then on: the rest of the old variant's
    // events are dropped and the new clip's cursor stays as it was set.
    const uint32_t switches = m_switchCount;
    // This call builds its window from the stored cursor, so the cursor may only move on after it,
    // at the end of this method.
    FireGameEvents(layer);
    if (switches != m_switchCount) {
        return;
    }
    const auto start = static_cast<int32_t>(cursor);
    const auto end = static_cast<int32_t>(now);
    const auto clipLength = static_cast<int32_t>(length);
    FireSoundEvents(layer, *variant, start, end, clipLength);
    FireScriptEvents(layer, *variant, start, end, clipLength);
    // Script threads can switch the layer too, so the count is compared again before the old
    // variant's effects start and before the cursor is written over.
    if (switches != m_switchCount) {
        return;
    }
    FireEffectEvents(layer, *variant, start, end, clipLength);
    // The window includes now, so the next one starts one later and a point at now is not crossed
    // twice. At the largest int32 the cursor stays put instead of overflowing.
    m_layers[static_cast<size_t>(layer)].cursor =
        now < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(now + 1) : static_cast<int32_t>(now);
}

// Builds its own window and repeats the checks of FireTrackEvents, but leaves the cursor alone.
// Called twice without the cursor moving on, it tells the same events twice.
void CStatesSetComponent::FireGameEvents(int layer) {
    const CContainerStateAnimation* variant = GetPlayingVariant(layer);
    const CAnimationComponent* animation = GetAnimation();
    if (variant == nullptr) {
        return;
    }
    const SWindow window{m_layers[static_cast<size_t>(layer)].cursor,
                         animation != nullptr ? animation->GetTime(layer) : 0,
                         animation != nullptr ? animation->GetLayerLength(layer) : 0};
    if (window.cursor - 1 == window.now) {
        return;
    }
    const uint32_t switches = m_switchCount;
    for (const CContainerTracks_GameEvent& track : variant->gameEventTracks) {
        for (const CContainerTrackEvent& event : track.events) {
            if (!window.CrossesSpan(event.start, event.end)) {
                continue;
            }
            // Listeners run inside this call and may switch the layer, so the count is compared
            // after each event, before the loop goes on through a variant that may no longer be
            // playing.
            TellTrackEvent(event.id, event.value, layer);
            if (switches != m_switchCount) {
                return;
            }
        }
    }
}

// Gives null for an empty name or an owner without a scene node, and each caller has its own
// fallback: sounds take the owner's position, effects the owner's root node.
vantor::Ptr<vantor::scene::ISceneNode> CStatesSetComponent::FindOwnerNode(const char* name) const {
    vantor::Ptr<vantor::scene::ISceneNode> root = m_owner->GetSceneNode();
    if (!root || name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    return root->getSceneNodeFromName(name);
}

void CStatesSetComponent::FireSoundEvents(int layer, const CContainerStateAnimation& variant, int32_t cursor,
                                          int32_t now, int32_t length) {
    CSoundManager* sound = CSoundManager::Get();
    // The caller still advances the cursor, so sounds due while there is no manager are skipped,
    // not played later.
    if (sound == nullptr) {
        return;
    }
    const SWindow window{cursor, now, length};
    const int32_t row = m_layers[static_cast<size_t>(layer)].current;
    for (const CContainerTracks_Sound& track : variant.soundTracks) {
        for (const CContainerTrackEvent_& event : track.events) {
            // The chance is tested last, so a random number is spent only on a crossed event that
            // has sounds. It is drawn anew on each call whose window overlaps the span, so a long
            // span gets several tries.
            if (event.sounds.empty() || !window.CrossesSpan(event.start, event.end) || RandomInt(100) >= event.chance) {
                continue;
            }
            // The state sounds of this event's names that still play, in ascending order.
            std::vector<size_t> playing;
            for (size_t i = 0; i < m_sounds.size(); ++i) {
                const TSoundData& record = m_sounds[i];
                // Any of the event's names counts, since an earlier pick may have been any of
                // them. Only the sound id is compared, so a sound started by another event or
                // state matches as well.
                const bool named = std::any_of(event.sounds.begin(), event.sounds.end(), [&](const CContainerSound& s) {
                    return sound->GetSoundId(s.name.c_str()) == record.soundId;
                });
                if (named && sound->IsSoundPlaying(record.soundId, record.emitter)) {
                    playing.push_back(i);
                }
            }
            if (!event.play) {
                // Going from the highest index down keeps the remaining indices valid: with 1 and
                // 3 playing, erasing 3 first leaves 1 in place, while the other order would shift
                // 3 to 2.
                for (size_t i = playing.size(); i-- > 0;) {
                    const TSoundData& record = m_sounds[playing[i]];
                    sound->StopSound(record.soundId, record.emitter, 0);
                    m_sounds.erase(m_sounds.begin() + static_cast<std::ptrdiff_t>(playing[i]));
                }
                continue;
            }
            // As a span can be crossed on many calls in a row, this flag is what keeps a still
            // playing sound from being started again on each of them.
            if (!playing.empty() && event.noRetrigger) {
                continue;
            }
            const vantor::Ptr<vantor::scene::ISceneNode> node = FindOwnerNode(event.node.c_str());
            const vantor::core::vector3df position =
                node ? node->getAbsolutePosition() : m_owner->GetAbsolutePosition();
            // The list is known not to be empty here, so the remainder is defined. A pick of 16838
            // among three names gives index 2, the third name.
            const auto& name = event.sounds[static_cast<size_t>(NextSoundPick()) % event.sounds.size()].name;
            const int32_t soundId = sound->GetSoundId(name.c_str());
            if (soundId < 0) {
                continue;
            }
            TSoundData record;
            record.emitter = sound->PlaySound3D(soundId, position, event.flag3D ? 1 : 0, 0);
            record.soundId = soundId;
            record.fadeOut = static_cast<float>(event.fadeMs);
            // The row and flags outlive this call: StopSoundsOfState uses them to find what ends
            // with the state, and OnEvent to find what pauses with paralysis.
            record.stateRow = row;
            record.flags = static_cast<uint8_t>((event.stopOnLeave ? kSoundStopOnLeave : 0) |
                                                (event.pauseWithParalysis ? kSoundPauseWithParalysis : 0));
            m_sounds.push_back(record);
        }
    }
}

void CStatesSetComponent::FireScriptEvents(int layer, const CContainerStateAnimation& variant, int32_t cursor,
                                           int32_t now, int32_t length) {
    CScriptManager* host = CScriptManager::GetInstance();
    if (host == nullptr || m_scriptHooks.empty()) {
        return;
    }
    const SWindow window{cursor, now, length};
    const TLayerState& record = m_layers[static_cast<size_t>(layer)];
    // Copied before any thread starts, so the matching below stays with the variant being fired
    // even if a hook switches the layer.
    const int32_t row = record.current;
    const int32_t variantIndex = record.variant;
    for (size_t k = 0; k < variant.scriptTracks.size(); ++k) {
        const auto& events = variant.scriptTracks[k].events;
        for (size_t e = 0; e < events.size(); ++e) {
            if (!window.CrossesSpan(events[e].start, events[e].end)) {
                continue;
            }
            for (const TScriptHook& hook : m_scriptHooks) {
                if (hook.row == row && hook.variant == variantIndex && hook.track == static_cast<int32_t>(k) &&
                    hook.event == static_cast<int32_t>(e)) {
                    const ScriptArg owner = ScriptArg::Integer(m_owner->GetId());
                    host->StartThread(hook.key.Get(), 1, &owner, 0);
                    // Only the first hook registered for this row, variant, track and event runs;
                    // later duplicates are ignored.
                    break;
                }
            }
        }
    }
}

// Tests start and end as points, not as a span, so that an effect is started once and stopped
// once. For an event from 200 to 400, the window [190, 222] starts it, [223, 255] does nothing and
// [390, 422] stops it.
void CStatesSetComponent::FireEffectEvents(int layer, const CContainerStateAnimation& variant, int32_t cursor,
                                           int32_t now, int32_t length) {
    const SWindow window{cursor, now, length};
    const int32_t row = m_layers[static_cast<size_t>(layer)].current;
    const DeviceOptions* options = DeviceOptions::GetInstance();
    const bool removeLevelEffects = options != nullptr && options->removeLevelEffects;
    CLevel* level = GetLevel();
    for (size_t t = 0; t < variant.effectTracks.size(); ++t) {
        const auto& events = variant.effectTracks[t].events;
        for (size_t e = 0; e < events.size(); ++e) {
            const CContainerTrackEffectEvent& event = events[e];
            if (event.effect.empty() || (event.levelEffect && removeLevelEffects)) {
                continue;
            }
            const auto track = static_cast<int32_t>(t);
            const auto index = static_cast<int32_t>(e);
            if (window.CrossesPoint(event.start) && level != nullptr) {
                if (CPSEffect* effect = level->PeekEffect(event.effect.c_str())) {
                    vantor::Ptr<vantor::scene::ISceneNode> node = FindOwnerNode(event.node.c_str());
                    if (!node) {
                        node = m_owner->GetSceneNode();
                    }
                    effect->AttachTo(node.get());
                    // A handle is kept instead of the pointer because the pool may take the effect
                    // back while it is still listed; Get then gives null. Row, track and index let
                    // the end of the same event find it again.
                    m_effects.push_back({EffectHandle::OfSlot(effect->GetHandleSlot()), row, track, index});
                }
            }
            // Tested after the start, so an event lying wholly inside one window is attached first
            // and then told to stop emitting in the same call.
            if (window.CrossesPoint(event.end)) {
                for (const TEffectData& record : m_effects) {
                    CPSEffect* effect = record.effect.Get();
                    if (effect != nullptr && effect->IsEmitting() && record.stateRow == row && record.track == track &&
                        record.event == index) {
                        effect->SetEmitting(false);
                        // One end stops one effect, the oldest of this event still emitting. The
                        // record stays in the list until RemoveFinishedEffects finds the effect
                        // finished.
                        break;
                    }
                }
            }
        }
    }
}

// --- Bookkeeping of sounds and effects -------------------------------------------------------------------------

void CStatesSetComponent::StopSounds() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        for (const TSoundData& record : m_sounds) {
            sound->StopSound(record.soundId, record.emitter, static_cast<int>(record.fadeOut));
        }
    }
    // The list is emptied even without a sound manager, so no records are left behind.
    m_sounds.clear();
}

void CStatesSetComponent::StopSoundsOfState(int row) {
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        return;
    }
    // Backwards, because an erase moves only the entries after it, which have already been
    // visited.
    for (size_t i = m_sounds.size(); i-- > 0;) {
        const TSoundData& record = m_sounds[i];
        if ((record.flags & kSoundStopOnLeave) != 0 && record.stateRow == row &&
            sound->IsSoundPlaying(record.soundId, record.emitter)) {
            sound->StopSound(record.soundId, record.emitter, static_cast<int>(record.fadeOut));
            m_sounds.erase(m_sounds.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void CStatesSetComponent::StopEffectsOfState(int row) {
    for (size_t i = m_effects.size(); i-- > 0;) {
        CPSEffect* effect = m_effects[i].effect.Get();
        if (effect != nullptr && effect->IsEmitting() && m_effects[i].stateRow == row) {
            // Only emission ends here. The effect and its record remain until
            // RemoveFinishedEffects clears them, so particles already out are not cut off by this
            // call.
            effect->SetEmitting(false);
        }
    }
}

void CStatesSetComponent::RemoveFinishedEffects() {
    for (size_t i = m_effects.size(); i-- > 0;) {
        CPSEffect* effect = m_effects[i].effect.Get();
        // An effect its pool took back is gone from the list as well.
        if (effect == nullptr || effect->IsFinished()) {
            if (effect != nullptr) {
                effect->Remove();
            }
            m_effects.erase(m_effects.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void CStatesSetComponent::DropEndedSounds() {
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        return;
    }
    m_sounds.erase(std::remove_if(m_sounds.begin(), m_sounds.end(),
                                  [&](const TSoundData& record) {
                                      return !sound->IsSoundPlaying(record.soundId, record.emitter);
                                  }),
                   m_sounds.end());
}

// Answers for the first event with this id in track order, in playing time instead of clip time: a
// start of 600 at speed 2 gives 300. An unknown row, variant or id gives -1.
int CStatesSetComponent::GetStateEventTime(int row, int variant, int eventId, int* outValue) const {
    const CContainerState* state = GetState(row);
    if (state == nullptr || variant < 0 || static_cast<size_t>(variant) >= state->animations.size()) {
        return -1;
    }
    const CContainerStateAnimation& clip = state->animations[static_cast<size_t>(variant)];
    for (const CContainerTracks_GameEvent& track : clip.gameEventTracks) {
        for (const CContainerTrackEvent& event : track.events) {
            if (event.id != eventId) {
                continue;
            }
            // Written before the time is checked, so the caller receives the value even when the
            // time cannot be answered and -1 is returned.
            if (outValue != nullptr) {
                *outValue = event.value;
            }
            // A speed of 0 (or one that puts the time outside int) has no time to answer.
            const float time = static_cast<float>(event.start) / clip.speed;
            // The condition is written as a negated range so that NaN, from 0 divided by 0, fails
            // both comparisons and is rejected along with infinity. The upper bound is strict
            // because the largest int32 rounds up to 2147483648 as a float, which no longer fits.
            if (!(time >= static_cast<float>(std::numeric_limits<int32_t>::min()) &&
                  time < static_cast<float>(std::numeric_limits<int32_t>::max()))) {
                return -1;
            }
            return static_cast<int>(time);
        }
    }
    return -1;
}

void CStatesSetComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    CSoundManager* sound = CSoundManager::Get();
    if (event == nullptr || sound == nullptr) {
        return;
    }
    const int32_t id = event->GetId();
    if (id != EVENT_PARALYZE && id != EVENT_UNPARALYZE) {
        return;
    }
    for (const TSoundData& record : m_sounds) {
        if ((record.flags & kSoundPauseWithParalysis) == 0) {
            continue;
        }
        // Asking first keeps a repeated paralysis from pausing a sound that is already silent, and
        // a release from resuming one that still plays.
        const bool playing = sound->IsSoundPlaying(record.soundId, record.emitter);
        if (id == EVENT_PARALYZE && playing) {
            sound->PauseSound(record.soundId, record.emitter, static_cast<int>(record.fadeOut));
        } else if (id == EVENT_UNPARALYZE && !playing) {
            sound->ResumeSound(record.soundId, record.emitter, 0.0f);
        }
    }
}

// The tracks of a cinematic at the clock's time: animation clips, the camera, and the position, rotation and
// scale of every animated object.
#include "Anim/CAnimationComponent.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Objects/CCinematicComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CinematicKeys.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Player/CGameCamera.h"

#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <cmath>
#include <cstdlib>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The fraction is not clamped: 0 gives from, 1 gives to, and 0.25 between 10 and 20 gives 12.5.
vector3df TrackLerp(const vector3df& from, const vector3df& to, float fraction) {
    return from + (to - from) * fraction;
}

// The value of a track of vectors at the time: from the neutral value at 0 when there is no previous key.
template <class Key, class Value>
bool TrackVector(const std::vector<Key>& keys, int32_t time, const vector3df& neutral, Value value,
                 vector3df& out) {
    // Without a usable key the result is false and out stays untouched, so callers must check
    // before using it.
    const TCinematicKeyPair<Key> pair = SelectCinematicKeys(keys, time);
    if (!pair.HasValue()) {
        return false;
    }
    // Before the first key the value grows out of neutral: with only a next key of 8 and a
    // fraction of 0.5, a neutral of 0 gives 4 and a neutral of 1 gives 4.5. With only a previous
    // key both ends are equal, so the value holds there whatever the fraction is.
    const vector3df from = pair.previous != nullptr ? value(*pair.previous) : neutral;
    const vector3df to = pair.next != nullptr ? value(*pair.next) : from;
    out = TrackLerp(from, to, pair.fraction);
    return true;
}

vector3df ScaleProduct(const vector3df& a, const vector3df& b) {
    return {a.X * b.X, a.Y * b.Y, a.Z * b.Z};
}

quaternion KeyRotation(const CContainerTrackRotEvent& key) {
    quaternion q;
    return QuaternionFromMatrix(q, RotationMatrixFromDegrees({key.x, key.y, key.z}));
}

} // namespace

// Entry i of m_objects is matched with entry i of the data's objects, so both lists must keep the
// same order; the loop stops at the shorter one. The pose is worked out from m_time alone, not
// from earlier updates, so it also fits a clock that jumps or runs backwards.
void CCinematicComponent::ApplyAnimationEvents() {
    const CComponentCinematic* data = GetCinematicData();
    for (size_t i = 0; i < m_objects.size() && i < data->objects.size(); ++i) {
        CGameObject* object = m_objects[i]->object.Get();
        auto* animation =
            object != nullptr ? static_cast<CAnimationComponent*>(object->GetComponent(COMPONENT_ANIMATED)) : nullptr;
        if (animation == nullptr) {
            continue;
        }
        // The event whose start or end the clock passed last; on equal times the later event.
        const CContainerTrackAnimatedEvent* winner = nullptr;
        int32_t best = 0;
        // An ended event competes with its end time, a running one with its start time. With A
        // from 0 to 1000 and B from 500 to 800, at 900 B wins (800 against 0), and at 1000 A wins
        // (1000 against 800).
        for (const CContainerTrackAnimatedEvent& event : data->objects[i].animations) {
            int32_t candidate = 0;
            if (event.end <= m_time) {
                candidate = event.end;
            } else if (event.start <= m_time) {
                candidate = event.start;
            } else {
                continue;
            }
            if (winner == nullptr || candidate >= best) {
                winner = &event;
                best = candidate;
            }
        }
        // A winning event without a clip leaves the animation as it is; there is no fall back to
        // an earlier event.
        if (winner == nullptr || winner->clip.empty()) {
            continue;
        }
        animation->Play(animation->FindClip(winner->clip.c_str()), 0);
        const int32_t length = animation->GetLength(0);
        // The length is the divisor of the modulo below, so zero must not get past this point.
        if (length < 1) {
            continue;
        }
        const int32_t span = winner->end - winner->start;
        // The time inside the event stops at its span, so an ended event holds its last pose. The
        // inner max keeps the clamp's bounds in order when end lies before start. With start 1000,
        // end 3000 and offset 200, the clock at 1500 gives 700 and at 5000 gives 2200.
        const int32_t local = winner->offset + std::clamp(m_time - winner->start, 0, std::max(span, 0));
        animation->SetSpeed(winner->clipSpeed);
        // Only the size of the speed scales the position; its sign goes to SetSpeed alone. The
        // modulo makes the clip repeat: 700 at speed 2 is 1400, which in a clip of length 1000
        // becomes 400.
        const auto scaled = static_cast<int64_t>(static_cast<float>(local) * std::fabs(winner->clipSpeed));
        animation->SetTime(static_cast<int32_t>(scaled % length));
        // Zero elapsed time, so the position just set from the clock is not moved on any further.
        animation->Update(0);
    }
}

// Only the first camera track is used. Its positions and targets are offsets from the owner's
// position; the owner's rotation and scale do not affect them.
void CCinematicComponent::ApplyCameraTrack() {
    const CComponentCinematic* data = GetCinematicData();
    CLevel* level = GetLevel();
    CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    if (m_noCutscene || m_ownCameraNode || data->cameraTracks.empty() || camera == nullptr) {
        return;
    }
    const std::vector<CContainerTrackCinematicCameraEvent>& keys = data->cameraTracks.front().events;
    vector3df position;
    vector3df target;
    const bool placed = TrackVector(keys, m_time, {}, [](const auto& key) {
        return vector3df(key.positionX, key.positionY, key.positionZ);
    }, position);
    TrackVector(keys, m_time, {}, [](const auto& key) { return vector3df(key.targetX, key.targetY, key.targetZ); },
                target);
    // Position and target are read from the same keys at the same time, so one result answers for
    // both.
    if (!placed) {
        return;
    }
    camera->SetPosition(position + m_owner->GetPosition());
    if (camera->GetCameraNode()) {
        camera->GetCameraNode()->setTarget(target + m_owner->GetPosition());
    }
}

// The tracks are averaged and the result is an offset from the start position, not from the
// current one, so repeated updates do not add up. Two tracks at x 10 and 20 with a start of 100
// give 115. If the second track has no keys, the first still counts half and gives 105. When no
// track has a value the object is not moved.
void CCinematicComponent::ApplyPositionTracks(CGameObject& object, const TCinematicObject& entry, size_t index) {
    const CComponentCinematic* data = GetCinematicData();
    if (index >= data->objects.size()) {
        return;
    }
    const std::vector<CContainerTracksAnimatedPos>& tracks = data->objects[index].positionTracks;
    vector3df sum;
    bool any = false;
    for (const CContainerTracksAnimatedPos& track : tracks) {
        vector3df value;
        if (TrackVector(track.events, m_time, {}, [](const auto& key) { return vector3df(key.x, key.y, key.z); },
                        value)) {
            sum += value;
            any = true;
        }
    }
    // Tracks without keys count in the divisor.
    if (any) {
        object.SetPosition(sum / static_cast<float>(tracks.size()) + entry.startPosition);
    }
}

void CCinematicComponent::ApplyRotationTracks(CGameObject& object, const TCinematicObject& entry, size_t index) {
    const CComponentCinematic* data = GetCinematicData();
    if (index >= data->objects.size()) {
        return;
    }
    quaternion combined;
    bool any = false;
    for (const CContainerTracksAnimatedRot& track : data->objects[index].rotationTracks) {
        const TCinematicKeyPair<CContainerTrackRotEvent> pair = SelectCinematicKeys(track.events, m_time);
        if (!pair.HasValue()) {
            continue;
        }
        // The keys' angles are turned into quaternions before blending, so slerp works between
        // orientations and not between separate angles. A missing previous key is replaced by a
        // default quaternion, a missing next key by the previous one, which holds the rotation.
        const quaternion from = pair.previous != nullptr ? KeyRotation(*pair.previous) : quaternion();
        const quaternion to = pair.next != nullptr ? KeyRotation(*pair.next) : from;
        quaternion value;
        value.slerp(from, to, pair.fraction);
        // Each later track turns on top of the earlier ones.
        combined = value * combined;
        any = true;
    }
    if (any) {
        // The start rotation is the right-hand factor, as earlier tracks are above, so the tracks
        // turn on top of it. Quaternion products depend on their order, so swapping the factors
        // changes the result.
        object.SetRotationQuat(combined * entry.startRotation);
    }
}

// Scales are multiplied, so neutral is 1 and a track without keys changes nothing, unlike in the
// position average. Tracks of 2 and 1.5 on a start scale of 2 give 6.
void CCinematicComponent::ApplyScaleTracks(CGameObject& object, const TCinematicObject& entry, size_t index) {
    const CComponentCinematic* data = GetCinematicData();
    if (index >= data->objects.size()) {
        return;
    }
    vector3df product(1.0f, 1.0f, 1.0f);
    bool any = false;
    for (const CContainerTracksAnimatedScale& track : data->objects[index].scaleTracks) {
        vector3df value;
        if (TrackVector(track.events, m_time, {1.0f, 1.0f, 1.0f},
                        [](const auto& key) { return vector3df(key.x, key.y, key.z); }, value)) {
            product = ScaleProduct(product, value);
            any = true;
        }
    }
    if (any) {
        object.SetScale(ScaleProduct(product, entry.startScale));
    }
}

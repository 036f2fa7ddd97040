/*
 * Translates input events into movement and look state that an owning component applies frame by
 * frame. OnEvent takes the level's move factor out of strafe and forward, lets ApplyEvent decode
 * the event, then restores the factor and derives the two axes. Look input comes out either as a
 * lasting rate (lookRate, pitchRate) or as a target (targetYaw, targetPitch with pitchStep);
 * lookTargetsValid marks targets the owner has yet to use. UpdateInput has to run once per frame,
 * because it ages the histories that PushLookSample averages.
 */
#include "Player/CPlayerControlHandler.h"

#include "Device/DeviceInfo.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Player/IPlayerHost.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int32_t kIgnoredEvent = 64;
constexpr int32_t kControlRecord = 57;
constexpr float kControlDegreesPerRadian = 57.2957763671875f;
constexpr float kIPadLookFactor = 1.7f;

float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// A three-step lookup, not a smooth curve: the magnitude picks the band and the sign is carried
// over. With thresholds 0.3 and 0.7, an input of -0.5 gives -b. Zero counts as positive.
float Curve(float v, float t1, float t2, float a, float b, float c) {
    const float magnitude = std::fabs(v);
    if (magnitude < t1) {
        return a * Sign(v);
    }
    if (magnitude < t2) {
        return b * Sign(v);
    }
    return c * Sign(v);
}

float Mean(const std::vector<float>& samples) {
    if (samples.empty()) {
        return 0.0f;
    }
    return std::accumulate(samples.begin(), samples.end(), 0.0f) / static_cast<float>(samples.size());
}

// Weights 1 for the newest slot, halving towards the oldest.
float WeightedAverage(const std::array<float, CPlayerControlHandler::kHistorySize>& history) {
    float sum = 0.0f;
    float weights = 0.0f;
    float weight = 1.0f;
    for (int i = CPlayerControlHandler::kHistorySize - 1; i >= 0; --i) {
        sum += history[static_cast<size_t>(i)] * weight;
        weights += weight;
        weight *= 0.5f;
    }
    // The ten weights add up to about 1.998, so a lone newest sample of 10 among zeros gives about
    // 5; steady input reaches full strength as older slots fill.
    return sum / weights;
}

float ControlSensitivity() { return PlayerControlSensitivity(); }

bool InvertLook() { return PlayerLookInverted(); }

bool OrientationOne() { return PlayerScreenOrientation() == 1; }

float LevelLookSensitivity() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetLookSensitivity() : 1.0f;
}

float LevelMoveSensitivity() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetMoveSensitivity() : 1.0f;
}

// Runs at construction, so a multiplayer session has to exist by then for its template to be
// chosen. The result is null without a level, a library or a record of the expected type.
const CComponentPlayerControl* FindConfig() {
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectLibrary() : nullptr;
    if (library == nullptr) {
        return nullptr;
    }
    int32_t templateId = CPlayerControlHandler::kTemplate;
    if (const GameMpManager* mp = GameMpManager::GetMultiplayerGame()) {
        templateId =
            mp->IsGameMode7() ? CPlayerControlHandler::kMode7Template : CPlayerControlHandler::kMultiplayerTemplate;
    }
    return dynamic_cast<const CComponentPlayerControl*>(library->GetComponentData(templateId, kControlRecord));
}

// The pitch-step divisor of the attitude control: gentler steps for small differences.
float AttitudePitchDivisor(float d) {
    const float magnitude = std::fabs(d);
    if (magnitude <= 2.0f) {
        return 10.0f;
    }
    if (magnitude <= 4.0f) {
        return 9.0f;
    }
    if (magnitude <= 5.0f) {
        return 8.0f;
    }
    if (magnitude <= 6.0f) {
        return 7.0f;
    }
    if (magnitude <= 7.0f) {
        return 6.0f;
    }
    if (magnitude <= 8.0f) {
        return 5.0f;
    }
    if (magnitude <= 10.0f) {
        return 4.0f;
    }
    return 3.0f;
}

} // namespace

// The angle pointers are stored, not read, so an owner may pass members that are not initialised
// yet. They must stay valid as long as the handler uses them.
CPlayerControlHandler::CPlayerControlHandler(float* yaw, float* pitch)
    : config(FindConfig()), yawAngle(yaw), pitchAngle(pitch) {}

const std::vector<int32_t>& CPlayerControlHandler::InputEventIds() {
    // 16 and 17 (the flick) are taken too: without them the flick flag would never change.
    static const std::vector<int32_t> ids = {0,  2,  3,  4,  9,  10, 11, 12, 13, 14, 7,  8,  57, 58, 16, 17,
                                             18, 19, 20, 21, 22, 23, 29, 30, 31, 32, 33, 34, 15, 5};
    return ids;
}

void CPlayerControlHandler::Subscribe(const std::vector<int32_t>& ids, bool on) {
    GlobalEventManager* events = GlobalEventManager::Get();
    if (events == nullptr) {
        return;
    }
    for (const int32_t id : ids) {
        if (on) {
            events->AddReceiver(id, this);
        } else {
            events->RemoveReceiver(id, this);
        }
    }
}

void CPlayerControlHandler::RegisterInputEvents(bool on) { Subscribe(InputEventIds(), on); }

void CPlayerControlHandler::RegisterStickEvents(bool on) { Subscribe({9, 10, 11, 12}, on); }

// Targets go to the current angles and rates to zero, so nothing left over turns the owner
// afterwards. lookSensitivity, the idle and hold counters and skipGyroPitch keep their values.
void CPlayerControlHandler::ResetInput() {
    pitchStep = 0.0f;
    pitchRate = 0.0f;
    targetPitch = Pitch();
    lookRate = 0.0f;
    lookRateTarget = 0.0f;
    lookRateStep = 0.0f;
    targetYaw = Yaw();
    lookTargetsValid = false;
    turnInput = 0.0f;
    pitchInput = 0.0f;
    strafe = 0.0f;
    forward = 0.0f;
    touchPressed = touchReleased = tapShot = doubleTapped = false;
    jumpCancel = jumpHeld = jumpPressed = false;
    flicked = sprintRequested = false;
    fireHeld = firePressed = fireReleased = false;
    fire2Held = fire2Pressed = fire2Released = false;
    yawHistory.fill(0.0f);
    pitchHistory.fill(0.0f);
    rollSamples.clear();
    yawSamples.clear();
    pitchSamples.clear();
}

void CPlayerControlHandler::StopMotion() {
    lookTargetsValid = false;
    lookRate = lookRateTarget = 0.0f;
    pitchStep = pitchRate = 0.0f;
    turnInput = pitchInput = 0.0f;
    strafe = forward = 0.0f;
}

void CPlayerControlHandler::UpdateInput(int /*elapsedMs*/) {
    // Rotating left brings the oldest sample into the last slot, where the zeros below overwrite
    // it. A frame without look samples stays in the history as 0 and dampens later averages.
    std::rotate(yawHistory.begin(), yawHistory.begin() + 1, yawHistory.end());
    std::rotate(pitchHistory.begin(), pitchHistory.begin() + 1, pitchHistory.end());
    yawHistory.back() = 0.0f;
    pitchHistory.back() = 0.0f;
    rollSamples.clear();
    yawSamples.clear();
    pitchSamples.clear();
    // The level interface's look control, which keeps the hold reloaded while it is held, is not built yet.
}

float CPlayerControlHandler::LookFactor() const {
    // The aim-target factor needs the objects' team byte, which the game objects do not carry yet.
    float e = lookSensitivity;
    if (IsIPadScreen()) {
        e *= kIPadLookFactor;
    }
    return e;
}

// A second sample in the same frame replaces the first, as only UpdateInput opens a new slot. With
// 4 in the previous frame and 10 now, the average is 12 / 1.998, about 6.
void CPlayerControlHandler::PushLookSample(float turn, float pitch) {
    yawHistory.back() = turn;
    pitchHistory.back() = pitch;
    turnInput = WeightedAverage(yawHistory);
    pitchInput = WeightedAverage(pitchHistory);
}

void CPlayerControlHandler::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event == nullptr || event->GetId() == kIgnoredEvent) {
        return;
    }
    // strafe and forward are stored with the level's factor, while ApplyEvent works without it. An
    // event that does not touch movement must leave it unchanged: with a factor of 0.5, a strafe
    // of 2 goes in as 4 and returns as 2.
    const float m = LevelMoveSensitivity();
    float sx = m != 0.0f ? strafe / m : strafe;
    float fw = m != 0.0f ? forward / m : forward;
    ApplyEvent(event, sx, fw, LookFactor());
    strafe = sx * m;
    forward = fw * m;
    // A strafe scale of 0 (or none) gives axes of 0 rather than a division by zero.
    const float scale = config != nullptr ? config->moveStickStrafeScale : 0.0f;
    strafeAxis = scale != 0.0f ? std::clamp(sx / scale, -1.0f, 1.0f) : 0.0f;
    forwardAxis = scale != 0.0f ? std::clamp(fw / scale, -1.0f, 1.0f) : 0.0f;
}

// sx and fw are the unscaled movement handed back to OnEvent; other results go straight into the
// members. kNoConfig stands in when no record was found, which spares the cases a null check.
void CPlayerControlHandler::ApplyEvent(const EventRecord* event, float& sx, float& fw, float e) {
    static const CComponentPlayerControl kNoConfig;
    const CComponentPlayerControl& c = config != nullptr ? *config : kNoConfig;
    const float s = ControlSensitivity();
    const float l = LevelLookSensitivity();
    const bool invert = InvertLook();
    const auto reloadHold = [this] {
        lookIdleMs = 0;
        lookHold = lookHoldReload;
    };
    // maxPitch must not be negative, since std::clamp needs a lower bound no greater than the
    // upper one.
    const auto clampPitch = [&c](float pitch) {
        const auto limit = static_cast<float>(c.maxPitch);
        return std::clamp(pitch, -limit, limit);
    };
    switch (event->GetId()) {
    case EVENT_TOUCH_SCREEN_PRESS: {
        const auto* touch = static_cast<const EvTouchScreenPress*>(event);
        if (touch->pressed != 0) {
            touchPressed = true;
            touchReleased = false;
            pressX = touch->x;
            pressY = touch->y;
            pressTouch = touch->touch;
        } else {
            touchPressed = false;
            touchReleased = true;
            releaseX = touch->x;
            releaseY = touch->y;
            releaseTouch = touch->touch;
        }
        turnInput = pitchInput = 0.0f;
        break;
    }
    case EVENT_STICK_MOVE: {
        const auto* stick = static_cast<const EvStickMove*>(event);
        reloadHold();
        turnInput = stick->x * static_cast<float>(c.lookStickTurnScale);
        // Rate and target are set equal, so the stick turns at once with no easing. turnInput
        // itself stays free of the sensitivity factors.
        lookRate = lookRateTarget = turnInput * e * s * l;
        if (c.lookStickPitchAsRate) {
            const float v = c.lookStickPitchCurve ? Curve(stick->y, c.pitchThreshold1, c.pitchThreshold2,
                                                          c.pitchTier1, c.pitchTier2, c.pitchTier3)
                                                  : stick->y * static_cast<float>(c.lookStickTurnScale);
            pitchInput = v * s * e * l;
            pitchRate = invert ? pitchInput : -pitchInput;
        } else {
            // The deflection stands for an absolute pitch. With maxPitch 60, factors of 1 and no
            // inversion, a y of 0.5 gives a target of -30; from a pitch of 10 the step is -40.
            pitchInput = stick->y * static_cast<float>(c.maxPitch) * e * s * l;
            targetPitch = invert ? pitchInput : -pitchInput;
            pitchStep = targetPitch - Pitch();
        }
        break;
    }
    case EVENT_STICK_RELEASED:
        turnInput = pitchInput = lookRate = lookRateTarget = 0.0f;
        // In rate mode the view stays where it was let go. Otherwise a released stick means level,
        // so a pitch of 20 gets a step of -20.
        if (c.lookStickPitchAsRate) {
            pitchRate = 0.0f;
            targetPitch = Pitch();
        } else {
            targetPitch = 0.0f;
            pitchStep = -Pitch();
        }
        break;
    case EVENT_STICK_MOVE_2: {
        const auto* drag = static_cast<const EvStickMove*>(event);
        reloadHold();
        PushLookSample(drag->x * c.lookDragTurnScale * e * s * l, drag->y * c.lookDragPitchScale * e * s * l);
        // Drags that arrive before the owner has used the target add up: from a yaw of 90, two
        // turns of 3 give 84. Starting from Yaw() both times would lose the first.
        targetYaw = (lookTargetsValid ? targetYaw : Yaw()) - turnInput;
        const float base = lookTargetsValid ? targetPitch : Pitch();
        targetPitch = invert ? base + pitchInput : base - pitchInput;
        lookTargetsValid = true;
        // Has to come before the clamp: a target of 350 means -10, but unwrapped it would be
        // clamped to the upper limit.
        if (targetPitch > 180.0f) {
            targetPitch -= 360.0f;
        }
        targetPitch = clampPitch(targetPitch);
        pitchStep = targetPitch - Pitch();
        break;
    }
    case EVENT_STICK_MOVE_3: {
        const auto* dial = static_cast<const EvStickMove*>(event);
        targetYaw = (lookTargetsValid ? targetYaw : Yaw()) - dial->x;
        targetPitch = dial->y * static_cast<float>(c.maxPitch);
        pitchStep = targetPitch - Pitch();
        lookTargetsValid = true;
        break;
    }
    case EVENT_STICK_MOVE_4: {
        const auto* stick = static_cast<const EvStickMove*>(event);
        // The tutorial's move step waits for the movement stick's first use.
        if (ILevelUi* ui = GetLevel() != nullptr ? GetLevel()->GetUi() : nullptr) {
            ui->SetTutorialAction(ILevelUi::kActionMoved);
        }
        if (c.moveStickCurve) {
            sx = Curve(stick->x, c.strafeThreshold1, c.strafeThreshold2, c.strafeTier1, c.strafeTier2,
                       c.strafeTier3);
            fw = -Curve(stick->y, c.forwardThreshold1, c.forwardThreshold2, c.forwardTier1, c.forwardTier2,
                        c.forwardTier3);
        } else {
            sx = stick->x * c.moveStickStrafeScale;
            fw = -stick->y * c.moveStickForwardScale;
        }
        break;
    }
    case EVENT_STICK_RELEASED_2:
        sx = fw = 0.0f;
        break;
    case EVENT_DOUBLE_TAP:
        doubleTapped = true;
        break;
    case EVENT_STICK_TOUCH_1:
        flicked = true;
        break;
    case EVENT_STICK_TOUCH_2:
        flicked = false;
        break;
    case EVENT_ACCELERATION: {
        const auto* tilt = static_cast<const EvAcceleration*>(event);
        sx = tilt->y * c.tiltStrafeScale;
        if (OrientationOne()) {
            sx = -sx;
        }
        // The clamp keeps asin within its domain. A z of 0.707 is 45 degrees and gives no
        // movement, 1 is 90 degrees and gives the full forward scale, and 0 or less gives the full
        // scale backwards.
        const float angle = std::asin(std::clamp(tilt->z, 0.0f, 1.0f)) * kControlDegreesPerRadian;
        fw = (angle - 45.0f) / 45.0f * c.tiltForwardScale;
        break;
    }
    case EVENT_ACCELERATION_2: {
        const auto* attitude = static_cast<const EvAcceleration*>(event);
        reloadHold();
        rollSamples.push_back(attitude->further[0] * kControlDegreesPerRadian - 90.0f);
        yawSamples.push_back(attitude->further[1] * kControlDegreesPerRadian);
        pitchSamples.push_back(attitude->further[2] * kControlDegreesPerRadian);
        // Samples are averaged over the frame, with 90 degrees as neutral. The gain grows with the
        // deviation up to 70: 3 degrees off gives 3 / 90 * 30 = 1, while 9 degrees off gives 9 /
        // 90 * 70 = 7.
        const float y = 90.0f - Mean(yawSamples);
        const float previousTurn = turnInput;
        turnInput = y / 90.0f * std::min(10.0f * std::fabs(y), 70.0f);
        lookRateTarget = turnInput;
        // On a change of direction the rate restarts from 0 instead of first running down the old
        // turn.
        if (Sign(turnInput) != Sign(previousTurn)) {
            lookRate = 0.0f;
        }
        lookRateStep = lookRateTarget - lookRate;
        // Neutral is 30 degrees and the deviation is tripled: a mean of 28 gives p = 6 and 6 / 90
        // * 60 = 4, hence a target of -4. From level, that is divided by 9 for a step of about
        // -0.44.
        const float p = (30.0f - Mean(pitchSamples)) * 3.0f;
        pitchInput = std::clamp(p / 90.0f * std::min(10.0f * std::fabs(p), 85.0f), -85.0f, 85.0f);
        targetPitch = -pitchInput;
        const float d = targetPitch - Pitch();
        pitchStep = d / AttitudePitchDivisor(d);
        break;
    }
    case EVENT_ACCELERATION_3: {
        const auto* gyro = static_cast<const EvAcceleration*>(event);
        reloadHold();
        float r = gyro->further[0] * kControlDegreesPerRadian;
        if (r > 350.0f) {
            r = 360.0f - r;
        } else if (r < -350.0f) {
            r = -360.0f - r;
        }
        // The first pitch sample after a zeroing is dropped; the turn of that same event still
        // counts.
        const float pitchSample = skipGyroPitch ? 0.0f : 2.0f * gyro->further[1] * kControlDegreesPerRadian * s;
        skipGyroPitch = false;
        PushLookSample(-2.0f * r * s, pitchSample);
        // Inversion and orientation 1 each flip the sign, so together they cancel out.
        if (invert) {
            pitchInput = -pitchInput;
        }
        if (OrientationOne()) {
            pitchInput = -pitchInput;
        }
        targetYaw = (lookTargetsValid ? targetYaw : Yaw()) - turnInput;
        targetPitch = (lookTargetsValid ? targetPitch : Pitch()) - pitchInput;
        lookTargetsValid = true;
        targetPitch = clampPitch(targetPitch);
        pitchStep = targetPitch - Pitch();
        break;
    }
    case EVENT_ACCELERATION_ZERO:
        ResetInput();
        // OnEvent writes sx and fw back over strafe and forward once this returns, so the zeros
        // from ResetInput must be copied here or the old movement would come back.
        sx = strafe;
        fw = forward;
        skipGyroPitch = true;
        break;
    case 18:
        fw = c.forwardButtonSpeed;
        break;
    case 19:
        fw = 0.0f;
        break;
    case 20:
        sx = -c.strafeButtonSpeed;
        break;
    case 22:
        sx = c.strafeButtonSpeed;
        break;
    case 21:
    case 23:
        sx = 0.0f;
        break;
    case 29:
        lookIdleMs = 0;
        fireHeld = firePressed = true;
        fireReleased = false;
        break;
    case 30:
    case EVENT_TAP_SHOOT_2:
        // Release also takes back firePressed, so a press and release between two reads by the
        // owner leave just fireReleased set.
        fireHeld = firePressed = false;
        fireReleased = true;
        break;
    case 31:
        lookIdleMs = 0;
        fire2Held = fire2Pressed = true;
        fire2Released = false;
        break;
    case 32:
        fire2Held = fire2Pressed = false;
        fire2Released = true;
        break;
    case EVENT_TAP_SHOOT: {
        const auto* tap = static_cast<const EvTapShoot*>(event);
        fireHeld = firePressed = true;
        fireReleased = false;
        tapShot = true;
        tapX = tap->x;
        tapY = tap->y;
        break;
    }
    default:
        break;
    }
}

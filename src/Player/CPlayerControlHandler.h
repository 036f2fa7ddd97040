#pragma once

#include "Events/IEventRecv.h"

#include <array>
#include <cstdint>
#include <vector>

class CComponentPlayerControl;
class EventManager;
struct EventRecord;

// The road by which touches, sticks, buttons and tilt reach whatever the player controls. Every
// player-controlled component derives from IComponent first and from this handler second. While its
// owner is enabled the handler is subscribed to the input events of the global event manager; each event
// updates the plain state below, and once per frame the owner calls UpdateInput and reads the state.
//
// Owner contract: enabling the owner calls ResetInput then RegisterInputEvents(true), disabling calls
// ResetInput then RegisterInputEvents(false); the owner reads and clears the fire, touch, tap and flick
// flags. Game thread only.
class CPlayerControlHandler : public IEventRecv {
public:
    // How many frames the weighted look histories span.
    static constexpr int kHistorySize = 10;
    // The object templates whose record 57 configures the controls.
    static constexpr int32_t kTemplate = 15;
    static constexpr int32_t kMultiplayerTemplate = 1003;
    static constexpr int32_t kMode7Template = 6001;

    // --- Input state (all zero at construction unless said) ---
    float turnInput = 0.0f;
    float pitchInput = 0.0f;
    // Sideways and forward movement, multiplied by the level's move sensitivity.
    float strafe = 0.0f;
    // The same before that factor, over moveStickStrafeScale and clamped to -1..1.
    float strafeAxis = 0.0f;
    float forward = 0.0f;
    float forwardAxis = 0.0f;
    // Owner-set multiplier of all look input.
    float lookSensitivity = 1.0f;
    bool fireHeld = false;
    bool firePressed = false;
    bool fireReleased = false;
    bool fire2Held = false;
    bool fire2Pressed = false;
    bool fire2Released = false;
    bool tapShot = false;
    int32_t tapX = 0;
    int32_t tapY = 0;
    // Cleared only by ResetInput and the owner.
    bool doubleTapped = false;
    // Written by the level interface and the player component, not by the events.
    bool jumpCancel = false;
    bool jumpHeld = false;
    bool jumpPressed = false;
    bool flicked = false;
    bool sprintRequested = false;
    // The turn rate the owner applies, the rate it eases towards and its per-frame step.
    float lookRate = 0.0f;
    float lookRateTarget = 0.0f;
    float lookRateStep = 0.0f;
    // Absolute yaw and pitch (degrees) to apply while lookTargetsValid is set.
    float targetYaw = 0.0f;
    bool lookTargetsValid = false;
    float targetPitch = 0.0f;
    float pitchStep = 0.0f;
    float pitchRate = 0.0f;
    bool skipGyroPitch = false;
    // Oldest first; the last slot is the current frame's.
    std::array<float, kHistorySize> yawHistory{};
    std::array<float, kHistorySize> pitchHistory{};
    // Attitude samples (degrees) of the current frame.
    std::vector<float> rollSamples;
    std::vector<float> yawSamples;
    std::vector<float> pitchSamples;
    bool touchPressed = false;
    bool touchReleased = false;
    int32_t pressX = 0;
    int32_t pressY = 0;
    uintptr_t pressTouch = 0;
    int32_t releaseX = 0;
    int32_t releaseY = 0;
    uintptr_t releaseTouch = 0;
    // Since the last look or fire input: the handler zeroes it, the owner adds the elapsed time.
    int32_t lookIdleMs = 0;
    // Reloaded from lookHoldReload by every look input; its use is the owner's.
    int32_t lookHold = 0;
    int32_t lookHoldReload = 0;
    // Shared template data, never freed here; null without a level library that has it.
    const CComponentPlayerControl* config = nullptr;
    // The owner object's Z (yaw) and X (pitch) Euler angles, in degrees.
    float* yawAngle = nullptr;
    float* pitchAngle = nullptr;

    // Owners pass the addresses of their object's Z and X Euler angles. The configuration is record 57 of
    // template 15 (1003 in a multiplayer session, 6001 in its game mode 7) of the running level's library.
    CPlayerControlHandler(float* yaw, float* pitch);
    ~CPlayerControlHandler() override = default;

    void OnEvent(const EventRecord* event, EventManager* sender) override;
    // The per-frame input step; the base ages the histories and drops the attitude samples.
    virtual void UpdateInput(int elapsedMs);

    // Subscribes (true) or unsubscribes (false) every input id; queued by the event manager.
    void RegisterInputEvents(bool on);
    // The same for the look-stick ids 9 to 12 only.
    void RegisterStickEvents(bool on);
    void ResetInput();
    // Stops all movement and look motion; buttons, touch flags and histories are kept.
    void StopMotion();

    // The event ids RegisterInputEvents subscribes, in order.
    static const std::vector<int32_t>& InputEventIds();

private:
    float Yaw() const { return yawAngle != nullptr ? *yawAngle : 0.0f; }
    float Pitch() const { return pitchAngle != nullptr ? *pitchAngle : 0.0f; }
    // The current look factor: lookSensitivity, the aim-target factor and the iPad factor.
    float LookFactor() const;
    // Writes the turn and pitch samples into the newest slots and sets the weighted averages.
    void PushLookSample(float turn, float pitch);
    void ApplyEvent(const EventRecord* event, float& sx, float& fw, float e);
    void Subscribe(const std::vector<int32_t>& ids, bool on);
};

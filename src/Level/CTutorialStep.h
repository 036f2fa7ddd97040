#pragma once

#include <cstdint>

// One step of a level's tutorial: the pop-up of one lesson (turn, move, jump, shoot...), started with the level
// script's integer and, for the grenade and special-power lessons, a flag. The level keeps the last step of each
// kind and advances the current one every frame; the interface draws the lesson's hint from it, and the wait for
// the player's move comes with the tutorial's sprite sheet.
class CTutorialStep {
public:
    enum EKind : int32_t {
        KIND_ROTATE = 0,
        KIND_MOVE,
        KIND_JUMP,
        KIND_SHOOT,
        KIND_RELOAD,
        KIND_CHANGE_WEAPON,
        KIND_SHIELD,
        KIND_GRENADE,
        KIND_DETONATE,
        KIND_RUSH,
        KIND_IRON_SIGHT,
        KIND_SPECIAL_POWER,
        KIND_JEEP_MACHINE_GUN,
        KIND_JEEP_ROCKET,
        KIND_MECH_MACHINE_GUN,
        KIND_MECH_ROCKET,
        KIND_COUNT,
    };

    explicit CTutorialStep(EKind kind) : m_kind(kind) {}
    CTutorialStep(const CTutorialStep&) = delete;
    CTutorialStep& operator=(const CTutorialStep&) = delete;

    // Starts the lesson with the script's values.
    void Start(int32_t value, bool flag) {
        m_value = value;
        m_flag = flag;
        m_started = true;
        m_runMs = 0;
    }
    void Update(int32_t elapsedMs) { m_runMs += elapsedMs; }

    bool IsStarted() const { return m_started; }
    EKind GetKind() const { return m_kind; }
    int32_t GetValue() const { return m_value; }
    bool GetFlag() const { return m_flag; }
    // How long the step has run since its start, in ms.
    int32_t GetRunTime() const { return m_runMs; }

private:
    EKind m_kind;
    int32_t m_value = 0;
    bool m_flag = false;
    bool m_started = false;
    int32_t m_runMs = 0;
};

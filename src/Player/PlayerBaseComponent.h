#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Sound/CSoundManager.h"

#include <cstdint>
#include <string>
#include <vector>

class CComponentPlayerBaseComponent;
class CGameObject;
class CWayPointObject;
struct TDamageInfo;

// The behaviour of component type id 41 on the player object: the part that every way of moving shares.
// It regenerates health after a pause, plays the hurt camera animations, the damage direction and the
// hurt and death voice lines, gives the low-health warning and keeps the objectives and the guide path
// the level scripts set. It disables itself at Init: whichever component controls the player calls
// UpdateTimers every frame and PlayHitReaction on every hit.
class PlayerBaseComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 41;
    static constexpr const char* kLowHealthSound = "sfx_shield_low";
    static constexpr const char* kRegenEndSound = "sfx_mc_health_regen_end";
    // The player's side: the low seven bits of the owner's team byte.
    static constexpr uint8_t kPlayerTeam = 1;

    // One objective the scripts show: its object (a handle), name, text index and flag.
    struct TObjective {
        ObjectHandle object;
        std::string name;
        int32_t textId = -1;
        bool flag = false;
    };

    explicit PlayerBaseComponent(CGameObject* owner);

    void Init() override;
    void Reset() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }
    bool HasNoSaveState() const override { return false; }
    // The guide waypoint's id (-1 for none), then the objectives: count, and per objective its object's
    // unique id, name, text id and flag byte.
    void SaveState(CDataStream& stream) override;
    // Reads the same; a waypoint id of -1 keeps the current guide. The objectives read replace those held
    // (reading a state twice gives the same list), a list cut short leaves them as they were; objectives of
    // objects that no longer exist are skipped.
    void LoadState(CDataStream& stream) override;
    // The level's reset to a checkpoint: no guide (waypoint none, text -1, flag off) and no objectives.
    void ClearScriptState();

    // The per-frame work: regeneration, the guide path and the cooldowns.
    void UpdateTimers(int elapsedMs);
    // The reaction to one hit (a copy of the damage record after it was taken).
    void PlayHitReaction(const TDamageInfo& record);
    // Restarts the regeneration pause.
    void UpdateShieldRegen();
    float GetRegenRate() const;
    void PlayHurtVoice(bool force);
    void PlayDeathVoice();
    // Stops every emitter of the low-health warning.
    void StopLowHealthSound();

    void AddObjective(CGameObject* object, int32_t textId, bool flag, const std::string& name);
    void RemoveObjective(const CGameObject* object);
    const std::vector<TObjective>& GetObjectives() const { return m_objectives; }
    // The script command "EnablePath": the guide waypoint by id (none when unknown), a text index (-1) and a flag.
    void EnablePath(int32_t waypointId, int32_t textId, bool flag);
    // The current guide waypoint, or null.
    CWayPointObject* GetGuideWaypoint() const;
    int32_t GetGuideTextId() const { return m_guideTextId; }
    bool GetGuideFlag() const { return m_guideFlag; }
    void SetBloodEnabled(bool enabled) { m_bloodEnabled = enabled; }
    bool IsBloodEnabled() const { return m_bloodEnabled; }

    // What the last hit showed, for the interface that draws it: the damage-direction angle (0 to 360), the
    // hurt overlay's health fraction (-1 for none) and whether the light hit effect started.
    float GetLastHitAngle() const { return m_lastHitAngle; }
    float GetLastHurtOverlay() const { return m_lastHurtOverlay; }
    bool GetLastLightHit() const { return m_lastLightHit; }
    // The angle (0 to 360, clockwise seen from above) from the player's facing to a point; 0 for a point
    // at the player's own position, which has no direction.
    float HitAngle(const vantor::core::vector3df& point) const;
    // The hurt camera state for an angle: "Hurt_<side>[_heavy]" or "HeadShot_<side>", with the prefix
    // "IronSight_" while aimed through the sights.
    static std::string HurtStateName(float angle, bool headShot, bool heavy, bool ironSight);

    int32_t GetRegenDelayMs() const { return m_regenDelayMs; }
    int32_t GetCameraHurtCooldownMs() const { return m_cameraHurtCooldownMs; }
    bool IsLowHealth() const { return m_lowHealth; }
    int32_t GetLastHurtVoice() const { return m_lastHurtVoice; }
    const std::vector<int32_t>& GetHurtVoiceIds() const { return m_hurtVoiceIds; }
    const std::vector<int32_t>& GetDeathVoiceIds() const { return m_deathVoiceIds; }

private:
    const CComponentPlayerBaseComponent* Data() const;
    // The difficulty factor of the record list (1 when the level has no such entry).
    static float DifficultyFactor(bool rate);
    void Regenerate(int elapsedMs);
    void AdvanceGuide();
    void UpdateLowHealthWarning();

    int32_t m_guideWaypointId = -1;
    int32_t m_guideTextId = -1;
    bool m_guideFlag = false;
    std::vector<TObjective> m_objectives;
    bool m_bloodEnabled = true;
    int32_t m_regenDelayMs = 0;
    int32_t m_cameraHurtCooldownMs = 0;
    std::vector<int32_t> m_hurtVoiceIds;
    std::vector<int32_t> m_deathVoiceIds;
    int64_t m_voiceEmitter = CSoundManager::kNoEmitter;
    int32_t m_lastHurtVoice = -1;
    int32_t m_hurtVoiceTimeMs = 0;
    int32_t m_regenEndSoundId = -1;
    int32_t m_lowHealthSoundId = -1;
    bool m_lowHealth = false;
    float m_lastHitAngle = 0.0f;
    float m_lastHurtOverlay = -1.0f;
    bool m_lastLightHit = false;
};

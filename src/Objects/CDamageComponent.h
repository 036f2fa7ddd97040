#pragma once

#include "Level/ITriggerVolume.h"
#include "Objects/IComponent.h"

#include "vantor/core/CMatrix4.h"

#include <cstdint>
#include <memory>

class CComponentDamage;
class GameMpManager;
struct TDamageInfo;

// The behaviour of component type id 153: a damage zone. The owner's builtin box or cylinder is a volume
// that hurts (or heals) whatever stands in it by an amount per second. Every frame an enabled zone tests
// the local player itself and sends EvDamageZone through its zone at once (never posted: the event points
// at this component), so that the zone's targetable objects test themselves with ApplyTo. A team mask and
// per-template factors choose who is affected and how much; only the local player hears the zone's sound.
// In a multiplayer game the server alone deals the damage and reports it every 200 ms of presence.
class CDamageComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 153;
    // The server reports a player's damage-zone total once this much time in zones has gathered.
    static constexpr int32_t kServerReportIntervalMs = 200;

    explicit CDamageComponent(CGameObject* owner);
    ~CDamageComponent() override;

    // With a stream a record of its own, else the template's; places the owner by the record's header.
    void CreateData(CDataStream* stream) override;
    // Makes the volume (once), sets the owner's active flag, the inverse world matrix and the sound id.
    void Init() override;
    // Sends EvDamageZone through the owner's zone, then tests the local player.
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // Deals (or heals) elapsedMs worth of the zone's amount to the target when it stands in the volume.
    void ApplyTo(CGameObject* target, int elapsedMs);

    const CComponentDamage* GetDamageData() const;
    const ITriggerVolume* GetVolume() const { return m_volume.get(); }
    const vantor::core::matrix4& GetInverseWorldMatrix() const { return m_inverseWorld; }
    int32_t GetSoundId() const { return m_soundId; }

private:
    bool IsAffected(const CGameObject& target, const CComponentDamage& data) const;
    bool Contains(const CGameObject& target, const CComponentDamage& data) const;
    static float FactorFor(const CComponentDamage& data, int32_t templateId);
    void ApplyOnServer(GameMpManager& session, CGameObject& target, const TDamageInfo& damage, int elapsedMs);
    void PlaySoundIfSilent(int loop) const;

    bool m_initialised = false;
    std::unique_ptr<ITriggerVolume> m_volume;
    vantor::core::matrix4 m_inverseWorld;
    int32_t m_soundId = -1;
};

#pragma once

#include "Objects/IComponent.h"

#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>

class CComponentRemoteWeapon;
class CEffectsComponent;
class CGameObject;

// The behaviour of component type id 43, on the third-person weapon model another player's avatar holds: a local
// estimate of its ammunition (nothing is sent) and the muzzle flash of its replayed shots.
class CRemoteWeaponComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 43;
    // Reserve or maximum reserve without a limit.
    static constexpr int32_t kUnlimited = -1;

    explicit CRemoteWeaponComponent(CGameObject* owner) : IComponent(owner) {}
    ~CRemoteWeaponComponent() override;

    int32_t GetTypeId() const override { return kTypeId; }
    // Fills the clip from the starting ammunition, hangs the flash object under the muzzle node and stops the
    // weapon object's effects.
    void Init() override;
    // Counts the flash down and takes it away when its time is over.
    void Update(int elapsedMs) override;

    // The ammunition settings of the weapon's data, given when the avatar's weapon list is built (before Init).
    void SetAmmoSettings(int32_t startingAmmo, int32_t clipSize, int32_t maxReserve) {
        m_startingAmmo = startingAmmo;
        m_clipSize = clipSize;
        m_maxReserve = maxReserve;
    }

    // One replayed shot: takes a round from the clip (it may count below zero) and shows the flash or effect.
    void Fire(bool takeAmmo, bool showFlash);
    void StopEffects();
    // Refills the clip from the reserve (an unlimited reserve stays unlimited).
    void Reload();
    // The reserve becomes the value, capped at the maximum; the amount actually added.
    int32_t AddReserve(int32_t value);

    CGameObject* GetFlashObject() const { return m_flashObject.get(); }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetMuzzleNode() const { return m_muzzleNode; }
    const CComponentRemoteWeapon* GetRemoteWeaponData() const;
    int32_t GetClip() const { return m_clip; }
    int32_t GetReserve() const { return m_reserve; }
    int32_t GetMaxReserve() const { return m_maxReserve; }
    // Milliseconds the flash still shows; -1 when stopped.
    int32_t GetFlashCountdown() const { return m_flashCountdown; }

private:
    void ShowFlash();
    void HideFlash();

    int32_t m_reserve = 0;
    int32_t m_clip = 0;
    int32_t m_maxReserve = kUnlimited;
    int32_t m_clipSize = 0;
    int32_t m_startingAmmo = 0;
    int32_t m_flashCountdown = -1;
    std::unique_ptr<CGameObject> m_flashObject;
    vantor::Ptr<vantor::scene::ISceneNode> m_muzzleNode;
    CEffectsComponent* m_effects = nullptr;
};

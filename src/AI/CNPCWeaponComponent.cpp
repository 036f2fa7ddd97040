#include "AI/CNPCWeaponComponent.h"

#include "Level/CLevel.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Sound/CSoundManager.h"

#include <algorithm>

namespace {

// The ids of the names the sound manager knows, in order; unknown names are skipped.
template <class Container> std::vector<int32_t> KnownSoundIds(const std::vector<Container>& names) {
    std::vector<int32_t> ids;
    if (const CSoundManager* sound = CSoundManager::Get()) {
        for (const Container& entry : names) {
            const int32_t id = sound->GetSoundId(entry.name.c_str());
            if (id >= 0) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

} // namespace

const CComponentNPCWeapon* CNPCWeaponComponent::GetWeaponData() const {
    return ComponentDataCast<CComponentNPCWeapon>(m_data);
}

void CNPCWeaponComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentNPCWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (data != nullptr && level != nullptr) {
        level->AddObjectPoolRef(data->projectileTemplate);
    }
}

void CNPCWeaponComponent::Init() {
    const CComponentNPCWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    m_fireSoundIds = KnownSoundIds(data->fireSounds);
    m_reloadSoundIds = KnownSoundIds(data->reloadSounds);
    m_ammo = data->clipSize;
    m_accuracy = 0.0f;
    m_projectileTemplate = data->projectileTemplate;
}

void CNPCWeaponComponent::SetProjectileTemplate(int32_t templateId) {
    const CComponentNPCWeapon* data = GetWeaponData();
    if (templateId >= 0) {
        m_projectileTemplate = templateId;
    } else {
        m_projectileTemplate = data != nullptr ? data->projectileTemplate : -1;
    }
}

void CNPCWeaponComponent::Reload() {
    const CComponentNPCWeapon* data = GetWeaponData();
    m_ammo = data != nullptr ? data->clipSize : 0;
}

bool CNPCWeaponComponent::LacksAmmo(int32_t shots) const {
    const CComponentNPCWeapon* data = GetWeaponData();
    if (data == nullptr || data->clipSize <= 0) {
        return false;
    }
    // A weapon whose shot uses nothing never runs dry.
    if (data->ammoPerShot <= 0) {
        return false;
    }
    const int32_t shotsPerClip = data->clipSize / data->ammoPerShot;
    const int64_t needed = static_cast<int64_t>(data->ammoPerShot) * std::min(shotsPerClip, shots);
    return static_cast<int64_t>(m_ammo) - needed < 0;
}

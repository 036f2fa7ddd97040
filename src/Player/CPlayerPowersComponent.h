#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The local player's special powers and throwable items. The player component creates it in its own data
// creation with its owner and the powers' template id, keeps it and runs its Init and frame; the object
// factory never builds it. So far it holds the template id; the powers, items and their cooldowns come
// with the powers.
class CSpecialPowersComponent : public IComponent {
public:
    CSpecialPowersComponent(CGameObject* owner, int32_t templateId) : IComponent(owner), m_templateId(templateId) {}

    void CreateData(CDataStream* /*stream*/) override {}
    void Update(int /*elapsedMs*/) override {}

    int32_t GetTemplateId() const { return m_templateId; }

private:
    int32_t m_templateId;
};

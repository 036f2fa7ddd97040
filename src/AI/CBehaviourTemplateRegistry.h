#pragma once

#include <cstdint>

// The behaviour templates of the soldier AI, owned by the AI director, which makes it empty, asks it to
// reset its behaviour groups at every reset and destroys it. So far it holds no template: the soldier
// AI's lookups by template id find none until the templates come with it.
class CBehaviourTemplateRegistry {
public:
    // Puts the behaviour groups back in their starting order (none are held yet).
    void ResetGroups() { ++m_resets; }
    // How often the groups were reset since the registry was made.
    int32_t GetResetCount() const { return m_resets; }

private:
    int32_t m_resets = 0;
};

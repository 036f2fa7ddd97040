#pragma once

// What a player's mech behaviour needs before it can be entered: a level whose properties allow a mech and an
// object library with a cockpit template (bare: no weapon, so the mech's frame does nothing).
#include "Level/CLevel.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
#include "Physics/CPlayerMechComponent.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include <memory>

namespace tests {

class MechCockpitLevel {
public:
    static constexpr int32_t kCockpitTemplate = 830;

    ~MechCockpitLevel() {
        // The level goes back to its own library before this one is freed.
        if (m_level != nullptr && m_library != nullptr && m_level->GetObjectManager() == m_library.get()) {
            m_level->SetObjectManager(m_level->GetObjectLibrary());
        }
    }
    // Sets the level's mech flag, gives the level the cockpit's library unless its own has the template, gives
    // a pilot without data the data naming the cockpit, and runs the pilot's Init, which builds the cockpit.
    void Allow(CLevel& level, CPlayerMechComponent& pilot) {
        auto properties = std::make_unique<CComponentLevelProperties>();
        if (const CComponentLevelProperties* current = level.GetLevelProperties()) {
            *properties = *current;
        }
        properties->mechAllowed = true;
        level.SetLevelProperties(std::move(properties));
        const CGameObjectManager* library = level.GetObjectManager();
        if (library == nullptr || library->GetTemplate(kCockpitTemplate) == nullptr) {
            CObjectLibraryWriter writer;
            writer.AddTemplate(kCockpitTemplate);
            m_library = writer.BuildManager();
            level.SetObjectManager(m_library.get());
            m_level = &level;
        }
        m_data.cockpitTemplateId = kCockpitTemplate;
        if (pilot.GetData() == nullptr) {
            pilot.SetData(&m_data);
        }
        pilot.Init();
    }

private:
    CLevel* m_level = nullptr;
    std::unique_ptr<CGameObjectManager> m_library;
    CComponentPlayerMechComponent m_data;
};

} // namespace tests

/*
 * Sets up a spawn point in two stages and starts its script on request. Load reads the record,
 * runs the script chunk and registers a player start; InitInZone, meant for when the whole level
 * has loaded, picks a default start if no point claimed that role and links the next point. Both
 * share the static start-chosen flag of CLevel.
 */
#include "Level/CSpawnPointObject.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Script/CScriptManager.h"

#include <string>

CSpawnPointObject::CSpawnPointObject()
    : CGameObject(kTemplateId), m_template(std::make_unique<CTemplateSpawnpoint>()) {}

void CSpawnPointObject::Load(CDataStream& stream) {
    m_template->Load(stream);
    ApplyBaseRecord(&m_template->base, false);
    SetActive(m_template->initiallyEnabled);
    if (CScriptManager* scripts = CScriptManager::GetInstance()) {
        const vantor::core::stringc& script = m_template->script;
        if (!script.empty()) {
            scripts->LoadChunk(script.c_str(), script.size(), "spawnPoint", true);
        }
        // Looked up after the chunk has loaded, so that a function the chunk defines can be found.
        // For id 12 the name is "Obj12_Default"; without such a function the key is -1, which
        // StartSpawnScript tests for.
        m_scriptRef = scripts->GetFunctionRef(("Obj" + std::to_string(GetId()) + "_Default").c_str());
        m_scriptKey = m_scriptRef.IsFunction() ? m_scriptRef.Get() : -1;
    }
    // With several player starts, the one loaded last stays registered with the level.
    if (m_template->playerStart) {
        if (CLevel* level = GetLevel()) {
            level->SetRespawnSpawnPoint(GetId());
            level->SetLevelStartSpawnPoint(GetId());
        }
        CLevel::SetStartSpawnChosen(true);
    }
}

void CSpawnPointObject::InitInZone(CZone* zone) {
    AssignZoneUnlisted(zone);
    ApplyBaseRecord(&m_template->base, false);
    CLevel* level = GetLevel();
    // Setting the flag at once lets only the first point that gets here become the default, so the
    // order of these calls decides which one it is.
    if (!CLevel::IsStartSpawnChosen()) {
        m_defaultStart = true;
        CLevel::SetStartSpawnChosen(true);
        if (level != nullptr) {
            level->SetRespawnSpawnPoint(GetId());
            level->SetLevelStartSpawnPoint(GetId());
        }
    }
    SetActive(m_template->initiallyEnabled);
    // Resolved here and not in Load, because the next point may belong to a zone that had not been
    // loaded by then.
    m_next = level != nullptr ? level->FindSpawnPoint(m_template->nextSpawnPointId) : nullptr;
}

void CSpawnPointObject::StartSpawnScript() {
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts != nullptr && m_scriptKey >= 0) {
        // Already running or no free slot: not retried.
        scripts->StartThread(m_scriptKey, 0, nullptr, -1);
    }
}

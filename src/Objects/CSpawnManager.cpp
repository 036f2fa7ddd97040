/*
 * Runs waves of enemies over a fixed list of spawn points. Init resolves the points to positions,
 * and Update either advances the waves itself or, on a session client, hands over to
 * ClientSpawnStep. Each point moves from PENDING to SPAWNED, when an inactive enemy and its effect
 * are placed, and then to DONE, when the enemy is activated; a wave is over once no used point is
 * short of DONE. The authority takes both steps by its clock, while a client's first step comes
 * from SpawnFromNetwork. Both sides measure time from m_waveStart.
 */
#include "Objects/CSpawnManager.h"

#include "AI/CAIController.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentSpawnManager.h"
#include "Objects/SScriptCommand.h"
#include "Player/CHealthComponent.h"
#include "Sound/CSoundManager.h"

#include "vantor/os/Printer.h"

namespace {

constexpr const char* kTeleportSound = "sfx_teleport_spawn.wav";

bool IsSessionClient() {
    const GameMpManager* multiplayer = GameMpManager::Get();
    // False without a manager or a session, so a single-player game takes the authority's path.
    return multiplayer != nullptr && multiplayer->IsMultiplayer() && !multiplayer->IsServer();
}

// Sends the enemy the script command "run" to the waypoint; the server's form adds a true flag.
void SendRun(CGameObject& enemy, int32_t waypointId, bool withFlag) {
    SScriptCommand command;
    command.name = "run";
    paramData waypoint;
    waypoint.intValue = waypointId;
    // The id is stored in both number fields, so a receiver that reads either one finds it.
    waypoint.floatValue = static_cast<float>(waypointId);
    command.params.push_back(waypoint);
    if (withFlag) {
        paramData flag = waypoint;
        flag.flag = true;
        command.params.push_back(flag);
    }
    enemy.SendMessage(SScriptCommand::kMessage, &command);
}

} // namespace

CSpawnManager::CSpawnManager(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CSpawnManager::~CSpawnManager() {
    m_owner->RemoveMessageListener(this);
}

const CComponentSpawnManager* CSpawnManager::GetSpawnData() const {
    return ComponentDataCast<CComponentSpawnManager>(m_data);
}

const CContainerEnemy* CSpawnManager::GetEntry(int32_t waveIndex, size_t spawnIndex) const {
    const CComponentSpawnManager* data = GetSpawnData();
    // m_currentWave is -1 before the first wave, and SpawnFromNetwork passes on indices it was
    // sent, so the sign is tested before the conversion to size_t, where -1 would turn into a huge
    // index.
    if (data == nullptr || waveIndex < 0 || static_cast<size_t>(waveIndex) >= data->Waves.size()) {
        return nullptr;
    }
    const std::vector<CContainerEnemy>& enemies = data->Waves[static_cast<size_t>(waveIndex)].Enemies;
    return spawnIndex < enemies.size() ? &enemies[spawnIndex] : nullptr;
}

void CSpawnManager::CreateData(CDataStream* stream) {
    // The base call has to come first, because GetSpawnData reads the record it makes.
    IComponent::CreateData(stream);
    const CComponentSpawnManager* data = GetSpawnData();
    CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr) {
        return;
    }
    for (const CContainerWave& wave : data->Waves) {
        for (const CContainerEnemy& enemy : wave.Enemies) {
            // One reference is added per entry, without merging duplicates: a template listed
            // twice in one wave and once in another is counted three times.
            level->AddObjectPoolRef(enemy.TemplateId);
        }
    }
    level->AddObjectPoolRef(kTeleportEffectTemplateId);
}

void CSpawnManager::Init() {
    m_currentWave = -1;
    m_waveDone = true;
    const CComponentSpawnManager* data = GetSpawnData();
    // Element i stands for spawn point i in every wave and is matched with entry i of the wave's
    // enemies. The size is set here alone; later waves reuse the elements.
    m_spawns.assign(data != nullptr ? data->SpawnPointIds.size() : 0, TEnemySpawn{});
    CLevel* level = GetLevel();
    for (size_t i = 0; i < m_spawns.size() && level != nullptr; ++i) {
        const int32_t id = data->SpawnPointIds[i].SpawnPointId;
        // An object with this id takes precedence over a waypoint. When neither is found, the
        // point keeps its default position.
        if (const CGameObject* object = level->FindObjectInActiveZones(id)) {
            m_spawns[i].position = object->GetPosition();
        } else if (const CWayPointObject* waypoint = level->GetZoneManager()->FindWaypoint(id)) {
            m_spawns[i].position = waypoint->GetPosition();
        }
    }
    OnNodesChanged();
}

int32_t CSpawnManager::SpawnClock() {
    const GameMpManager* multiplayer = GameMpManager::Get();
    if (multiplayer != nullptr && multiplayer->IsMultiplayer()) {
        // The wave start is sent to clients and compared with their own reading, so in a session
        // both sides need the session's time rather than a local one.
        return multiplayer->GetSessionTime();
    }
    return GetTimeMs();
}

void CSpawnManager::ClearSpawns() {
    // Positions are kept, since Init is what resolves them. Resetting the handles only forgets the
    // enemies and effects; it does not remove them from the world.
    for (TEnemySpawn& spawn : m_spawns) {
        spawn.object.Reset();
        spawn.effect.Reset();
        spawn.state = TEnemySpawn::PENDING;
    }
}

bool CSpawnManager::IsFinished() const {
    if (IsSessionClient()) {
        return false;
    }
    const CComponentSpawnManager* data = GetSpawnData();
    const auto waves = data != nullptr ? static_cast<int32_t>(data->Waves.size()) : 0;
    // With no waves this reads -1 >= -1 and m_waveDone is true after Init, so an empty record
    // counts as finished from the start.
    return m_currentWave >= waves - 1 && m_waveDone;
}

void CSpawnManager::Update(int /*elapsedMs*/) {
    const CComponentSpawnManager* data = GetSpawnData();
    if (data == nullptr) {
        return;
    }
    const auto waves = static_cast<int32_t>(data->Waves.size());
    const bool client = IsSessionClient();
    if (!client && m_currentWave >= waves - 1 && m_waveDone) {
        if (data->Loop) {
            // Looping only rewinds on this frame. The first wave still has to pass its threshold
            // check on a later Update.
            m_currentWave = -1;
            m_waveDone = true;
            ClearSpawns();
            return;
        }
        m_owner->SetActive(false);
        if (GlobalEventManager* global = GlobalEventManager::Get()) {
            global->PostEvent(EvSpawnEnd(m_owner->GetId()));
        }
        return;
    }
    if (client) {
        ClientSpawnStep();
        return;
    }
    const CAIController* ai = GetAIController();
    const int32_t active = ai != nullptr ? ai->CountActiveEnemies(data->EnemyKindMask) : 0;
    // The first test also keeps the index m_currentWave + 1 within the list. The comparison is
    // strict: with a threshold of 3 the wave begins at 2 active enemies, not at 3. Without an AI
    // controller the count is 0.
    if (m_currentWave < waves - 1 && m_waveDone &&
        active < data->Waves[static_cast<size_t>(m_currentWave + 1)].StartThreshold) {
        ++m_currentWave;
        m_waveDone = false;
        m_elapsedMs = -kLeadTimeMs;
        ClearSpawns();
        m_waveStart = SpawnClock() - kLeadTimeMs;
    }
    AuthoritySpawnStep();
}

CGameObject* CSpawnManager::TakeEnemy(int32_t templateId, const TEnemySpawn& spawn, int32_t groupId, bool setDropFlag) {
    CLevel* level = GetLevel();
    CGameObject* enemy = level != nullptr ? level->AcquireObject(templateId) : nullptr;
    if (enemy == nullptr) {
        return nullptr;
    }
    const CComponentSpawnManager* data = GetSpawnData();
    // The authority asks for the drop flag; SpawnFromNetwork passes false and leaves it as it is.
    if (setDropFlag && data != nullptr) {
        if (auto* health = static_cast<CHealthComponent*>(enemy->GetComponent(COMPONENT_HEALTH))) {
            health->SetDropFlag(data->DropPickups);
        }
    }
    enemy->SetEnemyGroupValue(groupId);
    enemy->SetPosition(spawn.position);
    // Storing the position straight after setting it makes both equal, so the jump from the pooled
    // object's last place does not look like movement.
    enemy->StorePreviousPosition();
    enemy->SetZone(m_owner->GetZone());
    enemy->SetId(CGameObject::NewUniqueId());
    enemy->SetSpareInt1(m_owner->GetId());
    enemy->Update(0);
    // The enemy is handed over inactive; the spawn steps activate it once its delay has passed.
    enemy->SetActive(false);
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->RegisterNetObject(enemy);
    }
    return enemy;
}

void CSpawnManager::AuthoritySpawnStep() {
    const CComponentSpawnManager* data = GetSpawnData();
    if (data == nullptr || m_currentWave < 0 || m_currentWave >= static_cast<int32_t>(data->Waves.size()) ||
        m_waveDone) {
        return;
    }
    const CContainerWave& wave = data->Waves[static_cast<size_t>(m_currentWave)];
    GameMpManager* multiplayer = GameMpManager::Get();
    const bool server = multiplayer != nullptr && multiplayer->IsMultiplayer() && multiplayer->IsServer();
    // Assumes the wave is complete, and each used point below can withdraw that. Skipped entries
    // have no say, so a wave with nothing to place finishes in one step.
    m_waveDone = true;
    for (size_t i = 0; i < m_spawns.size(); ++i) {
        TEnemySpawn& spawn = m_spawns[i];
        // A wave listing fewer entries than spawn points places nothing at the points it leaves out.
        const CContainerEnemy* entry = GetEntry(m_currentWave, i);
        if (entry == nullptr || entry->TemplateId == -1 || spawn.state == TEnemySpawn::DONE) {
            continue;
        }
        // With DelayMs 1000 the enemy is placed once m_elapsedMs exceeds 1000 - 260 = 740 and
        // activated once it exceeds 1000. The two cases exclude each other, so even after a very
        // long frame a point needs two steps.
        if (spawn.state == TEnemySpawn::SPAWNED && m_elapsedMs > entry->DelayMs) {
            // The enemy may have gone back to its pool since it was placed: then there is none to wake.
            if (CGameObject* enemy = spawn.object.Get()) {
                enemy->SetActive(true);
                if (entry->WaypointId != -1) {
                    CLevel* level = GetLevel();
                    const CWayPointObject* waypoint =
                        level != nullptr ? level->GetZoneManager()->FindWaypoint(entry->WaypointId) : nullptr;
                    // A waypoint with a script takes over the enemy by running that script;
                    // otherwise the enemy gets the plain run command, also when the waypoint was
                    // not found.
                    if (waypoint != nullptr && waypoint->HasScript()) {
                        StartWaypointScript(*waypoint, enemy->GetId());
                    } else {
                        SendRun(*enemy, entry->WaypointId, true);
                    }
                }
            }
            // Set even when the enemy is gone; otherwise the point would hold the wave open
            // forever.
            spawn.state = TEnemySpawn::DONE;
        } else if (spawn.state == TEnemySpawn::PENDING && m_elapsedMs > entry->DelayMs - kLeadTimeMs) {
            CGameObject* enemy = TakeEnemy(entry->TemplateId, spawn, wave.EnemyGroupId, true);
            if (enemy != nullptr && server) {
                multiplayer->MP_SendSpawnerSpawn(m_owner, enemy, m_currentWave, static_cast<int32_t>(i),
                                                      m_waveStart);
            }
            spawn.object = enemy != nullptr ? enemy->GetHandle() : ObjectHandle();
            CGameObject* effect = PlayTeleportEffect(enemy);
            spawn.effect = effect != nullptr ? effect->GetHandle() : ObjectHandle();
            // The state advances even if no enemy could be taken, so a failed acquire is not
            // retried and does not block the wave.
            spawn.state = TEnemySpawn::SPAWNED;
        }
        m_waveDone = m_waveDone && spawn.state == TEnemySpawn::DONE;
    }
    // Recomputed from the clock instead of adding up frame times, so rounding cannot build up. The
    // next step works with this value.
    m_elapsedMs = SpawnClock() - m_waveStart;
}

void CSpawnManager::ClientSpawnStep() {
    for (size_t i = 0; i < m_spawns.size(); ++i) {
        TEnemySpawn& spawn = m_spawns[i];
        const CContainerEnemy* entry = GetEntry(m_currentWave, i);
        // A point still PENDING waits for the server's message, and before the first message the
        // wave index of -1 yields no entry.
        if (entry == nullptr || spawn.state != TEnemySpawn::SPAWNED || m_elapsedMs <= entry->DelayMs) {
            continue;
        }
        if (CGameObject* enemy = spawn.object.Get()) {
            enemy->SetActive(true);
            if (entry->WaypointId != -1) {
                SendRun(*enemy, entry->WaypointId, false);
            }
        }
        spawn.state = TEnemySpawn::DONE;
    }
    m_elapsedMs = SpawnClock() - m_waveStart;
}

bool CSpawnManager::SpawnFromNetwork(int32_t waveIndex, int32_t spawnIndex, int32_t networkId, int32_t waveStart) {
    // Both indices come from the server's message. The spawn index is checked against m_spawns
    // here and the wave index inside GetEntry, before any state is touched.
    const CContainerEnemy* entry = spawnIndex >= 0 && static_cast<size_t>(spawnIndex) < m_spawns.size()
                                       ? GetEntry(waveIndex, static_cast<size_t>(spawnIndex))
                                       : nullptr;
    if (entry == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "CSpawnManager: spawn %d of wave %d refused, the record has no such entry\n",
                                  spawnIndex, waveIndex);
        return false;
    }
    m_currentWave = waveIndex;
    TEnemySpawn& spawn = m_spawns[static_cast<size_t>(spawnIndex)];
    const CComponentSpawnManager* data = GetSpawnData();
    CGameObject* enemy =
        TakeEnemy(entry->TemplateId, spawn, data->Waves[static_cast<size_t>(waveIndex)].EnemyGroupId, false);
    if (enemy != nullptr) {
        if (GameMpManager* multiplayer = GameMpManager::Get()) {
            // Gives the local copy the id received with the message, so both sides refer to the
            // same enemy.
            multiplayer->SetNPCNetworkId(enemy, networkId);
        }
    }
    spawn.object = enemy != nullptr ? enemy->GetHandle() : ObjectHandle();
    CGameObject* effect = PlayTeleportEffect(enemy);
    spawn.effect = effect != nullptr ? effect->GetHandle() : ObjectHandle();
    spawn.state = TEnemySpawn::SPAWNED;
    m_waveStart = waveStart;
    m_elapsedMs = SpawnClock() - waveStart;
    // Catches up at once on a late message: with a wave start of 50000 and a clock of 51200, 1200
    // ms have passed, so an enemy with a delay of 1000 is activated right here.
    ClientSpawnStep();
    return true;
}

CGameObject* CSpawnManager::PlayTeleportEffect(CGameObject* object) {
    CLevel* level = GetLevel();
    if (object == nullptr || level == nullptr) {
        return nullptr;
    }
    CGameObject* effect = level->AcquireObject(kTeleportEffectTemplateId);
    if (effect == nullptr) {
        return nullptr;
    }
    effect->SetPosition(object->GetPosition());
    const float height = object->GetCollisionHeight();
    if (height != 0.0f) {
        // A height of 50 is the unit size, and the first axis is twice as wide: a height of 100
        // gives (4, 2, 2). A height of 0 would shrink the effect to nothing, so its scale is then
        // left alone.
        effect->SetScale({2.0f * height / 50.0f, height / 50.0f, height / 50.0f});
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySound3DByName(kTeleportSound, object->GetAbsolutePosition(), 0);
    }
    return effect;
}

void CSpawnManager::OnMessage(int message, void* parameter) {
    if (message != SScriptCommand::kMessage || parameter == nullptr) {
        return;
    }
    if (static_cast<const SScriptCommand*>(parameter)->name == "reset") {
        m_currentWave = -1;
        // A wave counts as done before the first one, or Update would never let wave 0 begin.
        m_waveDone = true;
        ClearSpawns();
    }
}

void CSpawnManager::OnSceneNodeLoaded() {
    if (CAIController* ai = GetAIController()) {
        // The controller is given the owning object, not this component, and the unload below
        // takes the same object off again.
        ai->AddSpawnManager(m_owner);
    }
}

void CSpawnManager::OnSceneNodeUnloaded() {
    if (CAIController* ai = GetAIController()) {
        ai->RemoveSpawnManager(m_owner);
    }
}

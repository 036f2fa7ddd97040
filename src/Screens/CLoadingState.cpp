#include "Screens/CLoadingState.h"

#include "Device/DeviceOptions.h"
#include "Game/CGame.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Objects/CDecalManager.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentCollisionTypesInfos.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CTrailManager.h"
#include "Screens/CGameplayState.h"

#include "bkf/DebugOutput.h"
#include "platform/app/UIApplication.h"

#include <cstdio>

namespace {
// The object library's template that holds the surface types of the physics world.
constexpr int32_t kSurfaceTypesTemplateId = 4527;
} // namespace

CLoadingState::CLoadingState(std::string levelFile, uint32_t levelSplitMask, int32_t startSpawnPoint)
    : m_levelFile(std::move(levelFile)), m_levelSplitMask(levelSplitMask), m_startSpawnPoint(startSpawnPoint) {}

CLoadingState::~CLoadingState() = default;

void CLoadingState::KeepPlayerPlacement(const vantor::core::vector3df& position,
                                        const vantor::core::quaternion& rotation, int32_t weapon) {
    m_keepsPlacement = true;
    m_placementPosition = position;
    m_placementRotation = rotation;
    m_placementWeapon = weapon;
}

int CLoadingState::Enter() {
    if (m_level != nullptr) {
        return 0;
    }
    m_level = std::make_unique<CLevel>();
    m_level->SetLevelSplitMask(m_levelSplitMask);
    if (m_keepsPlacement) {
        m_level->SetPendingPlayerPlacement(m_placementPosition, m_placementRotation, m_placementWeapon);
    }
    if (m_startSpawnPoint >= 0) {
        m_level->SetRespawnSpawnPoint(m_startSpawnPoint);
        m_level->SetLevelStartSpawnPoint(m_startSpawnPoint);
        CLevel::SetStartSpawnChosen(true);
    }
    // The progress total only scales the bar (a valid file may hold a negative one); the level says whether
    // its header was refused.
    m_progressTotal = m_level->BeginLoad(m_levelFile.c_str());
    if (m_level->HasLoadFailed()) {
        Fail();
        return 0;
    }
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        // The level's world, with the surface materials of its object library; the game's up axis is +z.
        physics->CreateWorld();
        const CGameObjectManager* library = m_level->GetObjectLibrary();
        physics->LoadMaterialTable(library != nullptr
                                       ? ComponentDataCast<CComponentCollisionTypesInfos>(library->GetComponentData(
                                             kSurfaceTypesTemplateId, CComponentCollisionTypesInfos::kTypeId))
                                       : nullptr);
        physics->SetGravity({0.0f, 0.0f, -9.8f});
    }
    // The level's decal pool ("Max Decals" nodes), and the tyre-track trail its vehicles lay.
    if (CDecalManager* decals = CDecalManager::Get()) {
        const DeviceOptions* options = DeviceOptions::GetInstance();
        const int32_t count = options != nullptr ? options->maxDecals : 0;
        decals->Setup(count, count > 0);
    }
    if (CTrailManager* trails = CTrailManager::Get()) {
        trails->SetTexture(0, kTrailTexture);
        trails->AddTrail(kTrailPoints, 0, kTrailWidth, kTrailMinimumStep, 0, false);
    }
    bkf::Printf("[level] loading %s (%d steps)", m_levelFile.c_str(), m_progressTotal);
    return 0;
}

void CLoadingState::Fail() {
    bkf::Printf("[level] %s could not be loaded", m_levelFile.c_str());
    if (m_endsRunOnFailure) {
        std::fprintf(stderr, "vesk3: the level %s cannot be played: it is damaged (the log says where)\n",
                     m_levelFile.c_str());
        platform::app::UIApplication::requestExit(1);
    }
    m_failed = true;
    m_phase = EPhase::Done;
    m_level.reset();
    // The state leaves the stack at the frame's safe point, after its update.
    if (CGame* game = GetGame()) {
        game->AddPendingPops(1);
    }
}

void CLoadingState::ReadRecords() {
    const int32_t start = GetTimeMs();
    bool more = true;
    do {
        more = m_level->LoadStep(false);
        ++m_stepsDone;
    } while (more && GetTimeMs() - start < kSliceMs);
    if (more) {
        return;
    }
    if (m_level->HasLoadFailed()) {
        Fail();
        return;
    }
    bkf::Printf("[level] %s loaded: %d records, %zu zones", m_levelFile.c_str(), m_stepsDone - 1,
                m_level->GetZoneManager()->GetZones().size());
    m_phase = EPhase::Effects;
}

// The effect pools the level's objects and scripts use get their ready effects one pool at a time, in slices of
// the same length as the records', so that play never builds an effect on its first use.
void CLoadingState::PreloadEffectPools() {
    const int32_t start = GetTimeMs();
    const int32_t poolCount = static_cast<int32_t>(m_level->GetEffectPools().size());
    while (m_effectPoolStep < poolCount) {
        m_level->PreloadEffects(m_effectPoolStep, m_effectPoolStep + 1);
        ++m_effectPoolStep;
        if (GetTimeMs() - start >= kSliceMs) {
            return;
        }
    }
    m_phase = EPhase::PostLoad;
}

// The player and its weapons are built after the records, and their shots name their hit effects then: pools that
// gained their first users after the effects step get their ready effects now, before play. Pools already built
// are left as they are (an effect may be playing).
void CLoadingState::PreloadLateEffectPools() {
    const std::vector<CObjectPoolManager::TEffectsPool>& pools = m_level->GetEffectPools();
    for (size_t i = 0; i < pools.size(); ++i) {
        if (pools[i].pool != nullptr && pools[i].users > 0 && pools[i].pool->GetCapacity() == 0) {
            m_level->PreloadEffects(static_cast<int32_t>(i), static_cast<int32_t>(i) + 1);
        }
    }
}

void CLoadingState::Update() {
    switch (m_phase) {
    case EPhase::Records:
        ReadRecords();
        break;
    case EPhase::Effects:
        PreloadEffectPools();
        break;
    case EPhase::PostLoad:
        if (m_level->PostLoad(m_postLoadStep++)) {
            m_phase = EPhase::Done;
            if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
                physics->OptimizeBroadphase();
            }
            PreloadLateEffectPools();
            if (CGame* game = GetGame()) {
                // The game-play state takes this one's place at once: the frame ends here, undrawn.
                game->GetStateStack().ChangeState(new CGameplayState(std::move(m_level)), false);
            }
        }
        break;
    case EPhase::Done:
        break;
    }
}

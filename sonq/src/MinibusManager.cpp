/*
 * Builds the process's one mixing graph, a master bus fed by up to two auxiliary buses, and routes
 * sources, volumes and effects to it. One mutex guards the instance and the operations that change
 * the graph; bus calls made under it take that bus's own mutex, so the manager's comes first. An
 * auxiliary slot stays null when its bus could not be made, and the methods skip it or fall back
 * to the master. Volumes set here reach the mix levels only at a later Update.
 */
#include "sonq/src/MinibusManager.h"

#include "sonq/src/SonqLog.h"

#include <new>
#include <strings.h>

namespace sonq {

namespace {

// Guards the singleton's creation and every manager operation.
Mutex& ManagerMutex() {
    // A function-local static is built on first use, so the mutex is ready even for a call made
    // during static initialisation.
    static Mutex mutex;
    return mutex;
}

MinibusManager* s_instance = nullptr;
int32_t s_auxBusesMade = 2;

} // namespace

MinibusManager* MinibusManager::GetInstance() {
    MutexLock lock(ManagerMutex());
    if (s_instance != nullptr)
        return s_instance;
    auto* manager = new (std::nothrow) MinibusManager;
    if (manager != nullptr)
        manager->m_master = new (std::nothrow) MinibusMaster;
    if (manager == nullptr || manager->m_master == nullptr) {
        // The auxiliary slots are still null at this point, so the destructor does not touch the
        // missing master.
        delete manager;
        Log(kLogInfo, "Could not create minibus manager");
        return nullptr;
    }
    for (int32_t number = 1; number <= 2; ++number) {
        auto* bus = number <= s_auxBusesMade ? new (std::nothrow) MinibusAux(number) : nullptr;
        if (bus == nullptr) {
            Log(kLogInfo, "Could not create auxiliary bus %d", number);
            continue;
        }
        manager->m_aux[number - 1] = bus;
        manager->m_master->AddAuxBus(bus);
    }
    // Published only once complete, so a failed attempt leaves null and the next call tries again.
    s_instance = manager;
    return s_instance;
}

void MinibusManager::DestroyInstance() {
    MutexLock lock(ManagerMutex());
    delete s_instance;
    s_instance = nullptr;
}

void MinibusManager::SetAuxBusesMadeForTests(int32_t count) {
    MutexLock lock(ManagerMutex());
    s_auxBusesMade = count;
}

MinibusManager::~MinibusManager() {
    for (MinibusAux*& bus : m_aux) {
        if (bus == nullptr)
            continue;
        // Unlinking takes the master's mutex, so it waits for a block in progress, and no later
        // block reaches the deleted bus.
        m_master->RemoveAuxBus(bus);
        delete bus;
        bus = nullptr;
    }
    delete m_master;
}

MinibusAux* MinibusManager::GetAuxBus(int32_t bus) {
    return bus == 1 || bus == 2 ? m_aux[bus - 1] : nullptr;
}

void MinibusManager::SetRate(int32_t rate) {
    MutexLock lock(ManagerMutex());
    // Used by the next SetEffects; effects already connected keep the rate they were given.
    m_rate = rate;
}

void MinibusManager::Reserve(int32_t frames) {
    MutexLock lock(ManagerMutex());
    m_master->Reserve(frames);
    for (MinibusAux* bus : m_aux) {
        if (bus != nullptr)
            bus->Reserve(frames);
    }
}

void MinibusManager::DetachLocked(MinibusInput* source) {
    // The search goes by id, not by pointer, and stops at the first bus that has it, as
    // AttachSource puts a source on one bus at a time. The caller holds the manager's mutex.
    const int32_t id = source->GetId();
    if (m_master->RemoveInput(id))
        return;
    for (MinibusAux* bus : m_aux) {
        if (bus == nullptr)
            continue;
        if (bus->RemoveInput(id))
            return;
    }
}

void MinibusManager::AttachSource(int32_t bus, MinibusInput* source) {
    if (source == nullptr)
        return;
    MutexLock lock(ManagerMutex());
    // Detaching first keeps the source from being mixed twice when it moves between buses.
    DetachLocked(source);
    MinibusAux* aux = GetAuxBus(bus);
    if (aux != nullptr) {
        aux->AddInput(source);
    } else {
        m_master->AddInput(source);
    }
}

void MinibusManager::DetachSource(MinibusInput* source) {
    if (source == nullptr)
        return;
    MutexLock lock(ManagerMutex());
    DetachLocked(source);
}

void MinibusManager::Update(float dt) {
    MutexLock lock(ManagerMutex());
    for (MinibusAux* bus : m_aux) {
        if (bus != nullptr)
            bus->UpdateFades(dt);
    }
}

void MinibusManager::SetRoutingVolume(const RoutingVolume* volume) {
    if (volume == nullptr)
        return;
    MutexLock lock(ManagerMutex());
    MinibusAux* bus = nullptr;
    if (volume->busName != nullptr) {
        if (strcasecmp(volume->busName, "AUX1") == 0)
            bus = m_aux[0];
        if (strcasecmp(volume->busName, "AUX2") == 0)
            bus = m_aux[1];
    }
    if (bus == nullptr) {
        Log(kLogBadValue, "Trying to set routing volume to invalid or unused bus");
        return;
    }
    switch (volume->kind) {
    case 0:
        bus->SetVolumeFade(kFadeDry, volume->dry, volume->time);
        break;
    case 1:
        bus->SetVolumeFade(kFadeWet, volume->wet, volume->time);
        break;
    case 2:
        bus->SetVolumeFade(kFadeDry, volume->dry, volume->time);
        bus->SetVolumeFade(kFadeWet, volume->wet, volume->time);
        break;
    default:
        Log(kLogBadValue, "Minibus system doesn't support property %d", volume->kind);
        break;
    }
}

void MinibusManager::SetEffects(const MinibusEffects* effects) {
    if (effects == nullptr)
        return;
    MutexLock lock(ManagerMutex());
    struct Setting {
        MinibusEffect* effect;
        float dry;
        float wet;
    };
    const Setting settings[2] = {{effects->effect1, effects->dry1, effects->wet1},
                                 {effects->effect2, effects->dry2, effects->wet2}};
    for (int i = 0; i < 2; ++i) {
        MinibusAux* bus = m_aux[i];
        if (bus == nullptr)
            continue;
        // A null or refused effect leaves the bus's current one in place, yet the volumes below
        // still change.
        bus->InstallEffect(settings[i].effect, m_rate);
        bus->SetVolumeNow(kFadeDry, settings[i].dry);
        bus->SetVolumeNow(kFadeWet, settings[i].wet);
    }
}

} // namespace sonq

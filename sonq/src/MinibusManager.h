#pragma once

#include "sonq/src/Minibus.h"

#include <cstdint>

namespace sonq {

// The driver's DSP property 0: a routing volume for a bus by name.
struct RoutingVolume {
    const char* busName = nullptr;
    const void* owner = nullptr; // the engine's own; not read here
    int32_t kind = 0;            // 0 dry, 1 wet, 2 both
    float dry = 1.0f;
    float wet = 0.0f;
    float time = 0.0f; // seconds
};

// The effects of the two auxiliary buses with the volumes they start at.
struct MinibusEffects {
    MinibusEffect* effect1 = nullptr;
    MinibusEffect* effect2 = nullptr;
    float dry1 = 1.0f;
    float wet1 = 0.0f;
    float dry2 = 1.0f;
    float wet2 = 0.0f;
};

// The fixed mixing graph: the master bus and the auxiliary buses "AUX1" and "AUX2". One per process.
class MinibusManager {
public:
    // The manager, made on first use; null (and retried at the next call) when it cannot be made.
    static MinibusManager* GetInstance();
    // Deletes the manager (the engine facade does at its end); a later GetInstance makes a fresh one.
    static void DestroyInstance();
    // How many auxiliary buses (0 to 2, in order) the next manager made gets; fewer stand for buses whose
    // creation failed. Tests only; 2 by default.
    static void SetAuxBusesMadeForTests(int32_t count);

    ~MinibusManager();

    MinibusMaster* GetMasterBus() { return m_master; }
    // Bus 1 or 2, null when missing.
    MinibusAux* GetAuxBus(int32_t bus);
    void SetRate(int32_t rate);
    // Sizes every bus's work buffers for blocks of up to frames.
    void Reserve(int32_t frames);
    // Moves the source onto bus 1 or 2 when that exists, else onto the master.
    void AttachSource(int32_t bus, MinibusInput* source);
    void DetachSource(MinibusInput* source);
    // Moves every auxiliary bus's fades on.
    void Update(float dt);
    void SetRoutingVolume(const RoutingVolume* volume);
    void SetEffects(const MinibusEffects* effects);

private:
    MinibusManager() = default;
    void DetachLocked(MinibusInput* source);

    MinibusMaster* m_master = nullptr;
    MinibusAux* m_aux[2] = {nullptr, nullptr};
    int32_t m_rate = 32000;
};

} // namespace sonq

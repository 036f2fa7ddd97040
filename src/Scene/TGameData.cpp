/*
 * Gives light records their creation serials, copy behaviour and order, and fetches the record a
 * scene node points at. Both constructors draw a fresh serial from one shared atomic counter,
 * whereas assignment keeps the target's own.
 */
#include "Scene/TGameData.h"

#include "vantor/scene/ISceneNode.h"

#include <atomic>

namespace {

std::atomic<uint64_t> g_lightRecordSerial{0};

// Serials begin at 1. Relaxed ordering is enough because only the number's uniqueness matters.
uint64_t NextLightRecordSerial() {
    return g_lightRecordSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint64_t LightSerial(const vantor::scene::ISceneNode* light) {
    return light != nullptr ? light->getCreationSerial() : 0;
}

} // namespace

TGameDataLightMat::TGameDataLightMat() : m_creationSerial(NextLightRecordSerial()) {
    mode = 1;
}

TGameDataLightMat::TGameDataLightMat(const TGameDataLightMat& other)
    : TGameData(other), lights(other.lights), m_creationSerial(NextLightRecordSerial()) {}

TGameDataLightMat& TGameDataLightMat::operator=(const TGameDataLightMat& other) {
    TGameData::operator=(other);
    lights = other.lights;
    return *this;
}

bool TGameDataLightMat::operator<(const TGameDataLightMat& other) const {
    if (lights.size() != other.lights.size()) {
        return lights.size() < other.lights.size();
    }
    // The test comes before the decrement, so the unsigned index ends cleanly at 0. For {A, C} and
    // {B, C} the equal last lights are passed over and A against B decides.
    for (size_t i = lights.size(); i-- > 0;) {
        if (lights[i] != other.lights[i]) {
            return LightSerial(lights[i]) < LightSerial(other.lights[i]);
        }
    }
    return static_cast<int32_t>(flags) < static_cast<int32_t>(other.flags);
}

TGameData* GetNodeGameData(const vantor::scene::ISceneNode& node) {
    return static_cast<TGameData*>(node.getGameData());
}

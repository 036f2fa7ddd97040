#pragma once

#include "sonq/src/Emitter.h"
#include "sonq/src/EngineAllocated.h"
#include "sonq/src/Handle.h"

#include <cstdint>

namespace sonq {

// A state change of an emitter waiting to be told to the game. Its handle keeps the emitter alive until
// the notification has been fired and destroyed, at the end of the pass with no engine lock held.
class EmitterStateNotification : public EngineAllocated {
public:
    EmitterStateNotification(const EmitterHandle& emitter, EmitterStateCallback callback, void* callerData,
                             int32_t code)
        : emitter(emitter), callback(callback), callerData(callerData), code(code) {}
    virtual ~EmitterStateNotification() = default;

    virtual void Fire() {
        if (callback != nullptr) {
            callback(&emitter, callerData, code);
        }
    }

    EmitterHandle emitter;
    EmitterStateCallback callback;
    void* callerData;
    int32_t code;
};

} // namespace sonq

#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor {

// A counted link to an object that does not keep the object alive: the owner makes one, points it at itself and
// clears it when it is destroyed, so a holder that outlives the owner finds null instead of a freed object.
// Holders know the owner's type; the link itself does not.
class IWeakReference : public IReferenceCounted {
public:
    explicit IWeakReference(void* target) : m_target(target) {}

    // The owner, or null once the owner is gone.
    void* getTarget() const { return m_target; }
    // Called by the owner as it is destroyed.
    void clearTarget() { m_target = nullptr; }

private:
    void* m_target;
};

} // namespace vantor

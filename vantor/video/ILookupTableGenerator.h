#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"

#include <cstdint>

namespace vantor::video {

// Describes one lookup-table texture: the values a shader reads instead of computing a function, and the
// name under which the driver's lookup-table collection shares the texture. A generator whose parameters
// change marks its name dirty; the collection rebuilds it before the next lookup.
class ILookupTableGenerator : public virtual IReferenceCounted {
public:
    // Fills count values.
    virtual void generate(float* values, uint32_t count) const = 0;
    // Rebuilds m_name from the parameters.
    virtual void makeName() = 0;

    const core::stringc& getName() const { return m_name; }
    bool isNameDirty() const { return m_nameDirty; }
    // Rebuilds the name when it is dirty.
    void updateName() {
        if (m_nameDirty) {
            makeName();
            m_nameDirty = false;
        }
    }

protected:
    core::stringc m_name;
    bool m_nameDirty = true;
};

} // namespace vantor::video

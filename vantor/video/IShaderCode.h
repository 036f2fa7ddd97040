#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"

namespace vantor::video {

// Source or compiled code of one shader stage, shared by name between the shaders that use it and kept by the
// code shader manager.
class IShaderCode : public IReferenceCounted {
public:
    const core::stringc& getName() const { return m_name; }

protected:
    explicit IShaderCode(const char* name) : m_name(name != nullptr ? name : "") {}

private:
    core::stringc m_name;
};

} // namespace vantor::video

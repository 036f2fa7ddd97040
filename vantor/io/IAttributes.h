#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/rect.h"
#include "vantor/video/SColor.h"

#include <cstdint>

namespace vantor::io {

// A container of named, typed attribute values in nested groups, through which engine objects save and
// load themselves. So far: the groups and the adds that the video driver's dump writes.
class IAttributes : public IReferenceCounted {
public:
    // Makes the current group's child of that name current, creating it when missing.
    virtual void openGroup(const char* name) = 0;
    // Makes the current group's parent current.
    virtual void closeGroup() = 0;

    // Each appends a value of that name to the current group, the flag stored beside it.
    virtual void addInt(const char* name, int32_t value, bool flag = false) = 0;
    virtual void addFloat(const char* name, float value, bool flag = false) = 0;
    virtual void addBool(const char* name, bool value, bool flag = false) = 0;
    virtual void addColor(const char* name, video::SColor value, bool flag = false) = 0;
    virtual void addRect(const char* name, const core::rect<int32_t>& value, bool flag = false) = 0;
    virtual void addMatrix(const char* name, const core::matrix4& value, bool flag = false) = 0;
};

} // namespace vantor::io

#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::io {

class IAttributes;
struct SAttributeReadWriteOptions;

// An object that writes itself to and reads itself from an attribute container. Both do nothing unless
// the object overrides them.
class IAttributeExchangingObject : public virtual IReferenceCounted {
public:
    virtual void serializeAttributes(IAttributes* /*out*/, SAttributeReadWriteOptions* /*options*/) const {}
    virtual void deserializeAttributes(IAttributes* /*in*/, SAttributeReadWriteOptions* /*options*/) {}
};

} // namespace vantor::io

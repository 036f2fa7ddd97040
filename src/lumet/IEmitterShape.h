#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/io/IAttributeExchangingObject.h"

class CDataStream;

namespace lumet {

// The shape kinds, which are also the kind numbers of shape records in the effect library.
enum EEmitterShapeKind : int {
    EESK_POINT = 0,
    EESK_BOX = 1,
    EESK_SPHERE = 2,
    EESK_RING = 3,
    EESK_CYLINDER = 4,
};

// Where a newborn particle starts, in the emitter's own space. Shapes are counted and held by their emitter;
// they take no part in attribute exchange and are loaded only from their binary record.
class IEmitterShape : public virtual vantor::io::IAttributeExchangingObject {
public:
    // A start point in emitter space; at most four calls of the engine's random generator.
    virtual void GetPoint(vantor::core::vector3df& out) const = 0;
    virtual int GetType() const = 0;
    // Fills the shape from its record (big-endian floats), consuming exactly that record.
    virtual void Read(CDataStream& stream) = 0;
    // The centre the orbit force turns about; a box has none and answers zero.
    virtual vantor::core::vector3df GetCentre() const { return {}; }
    // A new shape of the same kind and parameters (emitters copy their definition's shape).
    virtual IEmitterShape* Clone() const = 0;
};

// A new shape of the kind, with the values the definition reader gives before the record is read; null for
// a kind outside 0 to 4.
IEmitterShape* CreateEmitterShape(int kind);

} // namespace lumet

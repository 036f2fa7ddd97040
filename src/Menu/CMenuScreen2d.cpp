#include "Menu/CMenuScreen2d.h"

#include "Data/CDataStream.h"

bool CMenuScreen2d::Load(CDataStream& stream) {
    const int32_t id = stream.ReadInt();
    if (stream.HasOverrun()) {
        return false;
    }
    SetId(id);
    return true;
}

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 137: an editor-only mesh marker with an empty record.
class CComponentEditorMesh : public TComponentData<CComponentEditorMesh, 137> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};

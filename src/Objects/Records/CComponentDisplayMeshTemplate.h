#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A template whose mesh the preview shows.
struct CContainerDisplayMeshTemplateID {
    int32_t templateId = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerDisplayMeshTemplateID::templateId>(); }
};

// Type id 107: the templates shown by a mesh preview.
class CComponentDisplayMeshTemplate : public TComponentData<CComponentDisplayMeshTemplate, 107> {
public:
    std::vector<CContainerDisplayMeshTemplateID> templateIds;

    static constexpr auto Fields() { return RecordFields<&CComponentDisplayMeshTemplate::templateIds>(); }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A node of the collision model.
struct CContainerCollisionLink {
    vantor::core::stringc nodeName;
    int32_t value = 0;

    static constexpr auto Fields() {
        return RecordFields<&CContainerCollisionLink::nodeName, &CContainerCollisionLink::value>();
    }
};

// Type id 25: the collision settings of an object.
class CComponentCollision : public TComponentData<CComponentCollision, 25> {
public:
    bool flag1 = false;
    // The collision objects never move
    bool isStatic = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    // The collision file is named like it with ".col" from ".bdae" on
    vantor::core::stringc modelFile;
    std::vector<CContainerCollisionLink> links;
    int32_t value = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentCollision::flag1, &CComponentCollision::isStatic, &CComponentCollision::flag2,
                            &CComponentCollision::flag3, &CComponentCollision::flag4, &CComponentCollision::modelFile,
                            &CComponentCollision::links, &CComponentCollision::value>();
    }
};

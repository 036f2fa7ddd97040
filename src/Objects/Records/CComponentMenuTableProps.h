#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A table column.
struct CContainerColumn {
    vantor::core::stringc name;
    std::array<int32_t, 6> values{};

    static constexpr auto Fields() { return RecordFields<&CContainerColumn::name, &CContainerColumn::values>(); }
};

// Type id 108: the columns of a menu table.
class CComponentMenuTableProps : public TComponentData<CComponentMenuTableProps, 108> {
public:
    std::vector<CContainerColumn> columns;

    static constexpr auto Fields() { return RecordFields<&CComponentMenuTableProps::columns>(); }
};

#pragma once

#include "tools/menus/CMenusWriter.h"

#include <cstdint>
#include <vector>

namespace tools {

// The widget kinds a sample record can be written for, in ascending order: every kind the menu factory
// builds.
std::vector<int32_t> SampleWidgetKinds();

// One record of the widget kind that its widget loads and keeps: every field of its template at its
// default, three font ids (as many as any widget needs), the id and the parent id given. False, writing
// nothing, for a kind without a sample.
bool AddSampleWidget(CMenusWriter& writer, int32_t kind, int32_t id, int32_t parentId);

} // namespace tools

#pragma once

#include "tools/menus/CMenusWriter.h"

#include <cstdint>
#include <vector>

namespace tools {

// A list widget (kind 31010) of that id on the parent, enabled, visible and scrolling vertically, without a
// sprite of its own.
void AddRowList(CMenusWriter& writer, int32_t listId, int32_t parentId);

// A row template of the list: a slide record (kind 118) with one text per column, each of the given font
// (the string keys left empty), painting that frame of the list's sheet.
void AddRowTemplate(CMenusWriter& writer, int32_t templateId, int32_t listId, int32_t columnCount, int32_t font = 0,
                    int32_t frame = 0);

// A text widget (kind 31013) of that id in a row template, with one font.
void AddRowText(CMenusWriter& writer, int32_t widgetId, int32_t templateId);

// A picture widget (kind 31014) of that id in a row template.
void AddRowPicture(CMenusWriter& writer, int32_t widgetId, int32_t templateId);

} // namespace tools

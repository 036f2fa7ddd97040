/*
 * Fills the template records of a scrolling list and its rows and hands each to the caller's
 * CMenusWriter. Parent ids tie them together: the row template names the list, and texts and
 * pictures name the row template. None of the ids is checked here, so the caller must pass
 * matching ones.
 */
#include "tools/menus/MenuRowLists.h"

#include "Menu/CMenuList.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuText.h"
#include "Menu/CMenuTexturePreview.h"

namespace tools {

void AddRowList(CMenusWriter& writer, int32_t listId, int32_t parentId) {
    CTemplateMenuList record;
    record.visible = true;
    record.enabled = true;
    record.scrollY = true;
    record.id = listId;
    record.parentId = parentId;
    writer.AddWidget(CMenuList::kKind, record);
}

void AddRowTemplate(CMenusWriter& writer, int32_t templateId, int32_t listId, int32_t columnCount, int32_t font,
                    int32_t frame) {
    CTemplateMenuSlide record;
    // Each column's index goes in as its text's module, so 3 columns use modules 0, 1 and 2. A
    // count of 0 leaves a row with a frame and no texts.
    for (int32_t column = 0; column < columnCount; ++column) {
        CContainerText text;
        // Module, two unused values, font, horizontal and vertical alignment.
        text.values = {column, 0, 0, font, 0, 0};
        text.bytes1 = {255, 255, 255, 255};
        text.bytes2 = {255, 255, 255, 255};
        record.slide.texts.push_back(text);
    }
    // The row's frame in each of its four looks.
    record.slide.values = {frame, frame, frame, frame};
    record.id = templateId;
    record.parentId = listId;
    writer.AddWidget(CMenuSlide::kKind, record);
}

void AddRowText(CMenusWriter& writer, int32_t widgetId, int32_t templateId) {
    CTemplateMenuText record;
    // The one font entry holds font id 0.
    record.fonts.fonts.push_back({0});
    record.id = widgetId;
    record.parentId = templateId;
    writer.AddWidget(CMenuText::kKind, record);
}

void AddRowPicture(CMenusWriter& writer, int32_t widgetId, int32_t templateId) {
    CTemplateMenuTexturePreview record;
    record.id = widgetId;
    record.parentId = templateId;
    writer.AddWidget(CMenuTexturePreview::kKind, record);
}

} // namespace tools

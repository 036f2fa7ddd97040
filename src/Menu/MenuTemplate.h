#pragma once

#include "Data/CDataStream.h"
#include "Objects/ComponentRecord.h"

#include <cstddef>
#include <memory>

// Widget records. The record body of a widget is read into its template, a plain struct named
// "CTemplateMenu" and the widget's name, declared once like the component records (ComponentRecord.h):
// its fields in stream order through a static Fields(), from which its reader, writer and size come.
// Its first parts are the menu data records (CComponentMenuFonts as `fonts`, CComponentMenuSprites,
// CComponentMenuMultiOptionTexts, ...) and its last two fields the widget id (`id`) and the id of the
// parent container (`parentId`):
//
//   struct CTemplateMenuExample {
//       CComponentMenuFonts fonts;
//       CComponentMenuSprites sprites;
//       bool visible = false;
//       int32_t id = 0;
//       int32_t parentId = 0;
//       static constexpr auto Fields() {
//           using T = CTemplateMenuExample;
//           return RecordFields<&T::fonts, &T::sprites, &T::visible, &T::id, &T::parentId>();
//       }
//   };
//
// A widget's Load reads its template with ReadMenuTemplate, applies it and lets it go.

// Whether the record just read lies whole within the data: no read ran past the stream, nor past the
// data end into a "DICT" stream's string table (which reads on without an overrun). Every menu record is
// judged so before anything of it is applied: a record cut short never joins a container, loads a
// script or builds a scene node.
bool IsMenuRecordWhole(const CDataStream& stream);

// Whether a record just read can be applied: false (logged with the widget's name and id) when it is not
// whole (IsMenuRecordWhole) or holds fewer font ids than the widget needs.
bool IsMenuTemplateUsable(const CDataStream& stream, const char* widgetName, int32_t id, size_t fontCount,
                          size_t fontsNeeded);

// Reads the record whole, so that the stream stands at the next record even when this one is refused,
// then judges it (IsMenuTemplateUsable). fontsNeeded is the number of font ids the widget uses (0 for a
// template without fonts).
template <class T>
bool ReadMenuTemplate(CDataStream& stream, T& menuTemplate, const char* widgetName, size_t fontsNeeded) {
    record::Read(stream, menuTemplate);
    size_t fontCount = 0;
    if constexpr (requires { menuTemplate.fonts.fonts; }) {
        fontCount = menuTemplate.fonts.fonts.size();
    }
    return IsMenuTemplateUsable(stream, widgetName, menuTemplate.id, fontCount, fontsNeeded);
}

// A widget's Load: reads the record into a template of type T, applies it to the widget and lets it go;
// false (the widget untouched) when the record is refused.
template <class T, class Widget>
bool LoadMenuWidget(CDataStream& stream, Widget& widget, const char* widgetName, size_t fontsNeeded) {
    T record;
    if (!ReadMenuTemplate(stream, record, widgetName, fontsNeeded)) {
        return false;
    }
    widget.ApplyTemplate(record);
    return true;
}

// As LoadMenuWidget for a widget that keeps its template: it is handed over to ApplyTemplate.
template <class T, class Widget>
bool LoadKeptMenuWidget(CDataStream& stream, Widget& widget, const char* widgetName, size_t fontsNeeded) {
    auto record = std::make_unique<T>();
    if (!ReadMenuTemplate(stream, *record, widgetName, fontsNeeded)) {
        return false;
    }
    widget.ApplyTemplate(std::move(record));
    return true;
}

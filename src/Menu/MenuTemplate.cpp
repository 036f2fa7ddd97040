/*
 * Judges a menu record after it has been read, by where the stream then stands and how many font
 * ids came out. ReadMenuTemplate returns the verdict, and on false the widget's ApplyTemplate is
 * not called.
 */
#include "Menu/MenuTemplate.h"

#include "vantor/os/Printer.h"

bool IsMenuRecordWhole(const CDataStream& stream) {
    // Standing exactly at the data end is allowed, as the last record finishes there.
    return !stream.HasOverrun() && stream.GetPosition() <= stream.GetDataEnd();
}

bool IsMenuTemplateUsable(const CDataStream& stream, const char* widgetName, int32_t id, size_t fontCount,
                          size_t fontsNeeded) {
    // Checked before the fonts, because the font count of a cut record means nothing.
    if (!IsMenuRecordWhole(stream)) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "menus: the %s record of object %d is cut short\n", widgetName,
                                  id);
        return false;
    }
    if (fontCount < fontsNeeded) {
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "menus: the %s record of object %d has %zu font ids, %zu needed; not built\n",
                                  widgetName, id, fontCount, fontsNeeded);
        return false;
    }
    return true;
}

#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

// A file-open dialog (element type "fileOpenDialog"): walks directories and picks a file. The parent learns the
// outcome from GUI_EVENT_DIALOG_ACCEPTED or GUI_EVENT_DIALOG_CANCELLED.
class IGUIFileOpenDialog : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // The full name of the file picked last; empty while none is.
    virtual const wchar_t* getFileName() const = 0;
};

} // namespace vantor::gui

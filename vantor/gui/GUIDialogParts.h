#pragma once

#include "vantor/GUIEvent.h"
#include "vantor/core/rect.h"
#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

class IGUIButton;

// What the colour and file dialogs share: a title bar with a close button, OK and Cancel buttons at the right,
// dragging inside the parent, and an answer that tells the parent and closes the dialog.
struct SDialogButtons {
    Ptr<IGUIButton> Close;
    Ptr<IGUIButton> OK;
    Ptr<IGUIButton> Cancel;
};

// The rectangle of the size centred in the parent (relative to it).
core::rect<int32_t> centredDialogRect(const IGUIElement* parent, int32_t width, int32_t height);

// The close button in the title bar, OK and Cancel under it, all sub-elements kept at the right edge.
SDialogButtons addDialogButtons(IGUIElement& dialog);

// The window background with its title bar and the caption in it.
void drawDialogFrame(IGUIElement& dialog);

// A dialog dragged by the primary button: a press starts the drag and gives the dialog the focus, a release ends
// it (the colour dialog also gives the focus up), and each move shifts the dialog by the pointer's step unless the
// pointer left the parent's inside (its rectangle shrunk by one pixel).
struct SDialogDrag {
    core::vector2d<int32_t> DragStart;
    bool Dragging = false;

    // True for the pointer events the drag takes; every other event is left to the caller.
    bool handle(IGUIElement& dialog, const bkf::CoreEvent::DataType& event, bool releaseGivesUpFocus);
};

// Tells the parent the answer (accepted or cancelled), then takes the dialog out of its parent.
void answerDialog(IGUIElement& dialog, E_GUI_EVENT_TYPE answer);

} // namespace vantor::gui

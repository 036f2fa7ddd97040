/*
 * Lets the user walk directories in a list and pick a file, whose full name is kept until the
 * dialog is answered. The current path drives everything: entering a directory replaces it,
 * rereads the file list, refills the list box and forgets the chosen file. When the list starts
 * with "..", its rows are one ahead of the file list's indices, and the selection helpers correct
 * for that. Events from the buttons and the list box arrive in the event handler, which updates
 * the choice, changes directory or answers the dialog.
 */
#include "vantor/gui/CGUIFileOpenDialog.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/GUIDialogParts.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIListBox.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUIStaticText.h"
#include "vantor/io/IFileList.h"
#include "vantor/io/IFileSystem.h"

namespace vantor::gui {

namespace {

// Each byte becomes one character: names are shown as stored, without decoding.
core::stringw widenBytes(const char* text) {
    core::stringw wide;
    for (; text != nullptr && *text != '\0'; ++text) {
        // The step through unsigned char matters where char is signed: byte 0xE9 becomes character
        // 0xE9 and not a negative value stretched to the width of wchar_t.
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    }
    return wide;
}

// The directory above the path: its last component cut off ("" above a relative name, "/" above "/name").
core::stringc parentDirectory(core::stringc path) {
    // Trailing slashes go first, or the cut would remove only an empty component: "/home/user/"
    // becomes "/home/user" and then "/home". The size test keeps a lone "/" whole.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const std::size_t slash = path.rfind('/');
    if (slash == core::stringc::npos) {
        return "";
    }
    return slash == 0 ? core::stringc("/") : path.substr(0, slash);
}

} // namespace

// The order matters at the end: the list box, the path text, the file system and the current path
// must all be set before fillListBox, which reads or writes each of them.
CGUIFileOpenDialog::CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent,
                                       int32_t id)
    : IGUIFileOpenDialog(EGUIET_FILE_OPEN_DIALOG, environment, parent, id,
                         centredDialogRect(parent, kWidth, kHeight)) {
    setCaption(title);
    const SDialogButtons buttons = addDialogButtons(*this);
    CloseButton = buttons.Close;
    OKButton = buttons.OK;
    CancelButton = buttons.Cancel;
    // The list and the path text stop 90 pixels short of the right edge. For a dialog 350 wide
    // they run from x 10 to x 260.
    const int32_t w = RelativeRect.getWidth();

    FileBox = Environment->addListBox({10, 55, w - 90, 230}, this, -1, true);
    FileBox->setSubElement(true);
    // The right and lower edges are tied to the dialog's lower right corner, so the list grows
    // with the dialog. The path text below ties only its right edge that way and keeps its height.
    FileBox->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);

    FileNameText = Environment->addStaticText(L"", {10, 30, w - 90, 50}, true, false, this, -1, false);
    FileNameText->setSubElement(true);
    FileNameText->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);

    FileSystem = Environment->getFileSystem();
    if (FileSystem != nullptr) {
        CurrentPath = FileSystem->getWorkingDirectory();
    }
    setTabGroup(true);
    fillListBox();
}

CGUIFileOpenDialog::~CGUIFileOpenDialog() = default;

// Rebuilds the rows from CurrentPath. Without a file system, a list box or a skin it returns
// before changing anything, so FileList may still be null and OnEvent has to test it.
void CGUIFileOpenDialog::fillListBox() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (FileSystem == nullptr || FileBox == nullptr || skin == nullptr) {
        return;
    }
    FileBox->clear();
    FileList = FileSystem->createFileList(CurrentPath.c_str());
    const auto directoryIcon = static_cast<int32_t>(skin->getIcon(EGDI_DIRECTORY));
    const auto fileIcon = static_cast<int32_t>(skin->getIcon(EGDI_FILE));
    // Must agree with the rows added below, because selectedEntry uses it to turn rows into file
    // indices. The root and the empty path have nothing above them and get no ".." row.
    HasParentEntry = !CurrentPath.empty() && CurrentPath != "/";
    if (HasParentEntry) {
        FileBox->addItem(L"..", directoryIcon);
    }
    // A directory that vanished lists nothing.
    for (int32_t i = 0; i < FileList->getFileCount(); ++i) {
        FileBox->addItem(widenBytes(FileList->getFileName(i)).c_str(),
                         FileList->isDirectory(i) ? directoryIcon : fileIcon);
    }
    if (FileNameText != nullptr) {
        FileNameText->setCaption(widenBytes(CurrentPath.c_str()).c_str());
    }
}

bool CGUIFileOpenDialog::parentEntrySelected() const {
    return HasParentEntry && FileBox->getSelected() == 0;
}

int32_t CGUIFileOpenDialog::selectedEntry() const {
    const int32_t selected = FileBox->getSelected();
    if (selected < 0 || parentEntrySelected()) {
        return -1;
    }
    // With a ".." row, row 3 is file 2; without it, row 3 is file 3.
    return HasParentEntry ? selected - 1 : selected;
}

void CGUIFileOpenDialog::enterDirectory(const core::stringc& path) {
    // The path is copied before fillListBox replaces FileList, the list from which the caller may
    // have taken it.
    CurrentPath = path;
    fillListBox();
    // The old choice belonged to the directory just left. With it cleared, OK does nothing until a
    // file is selected here.
    FileName.clear();
}

bool CGUIFileOpenDialog::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    // Answering removes the dialog inside this call; it stays alive until the call returns.
    const Ptr<IGUIElement> self(this);
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        const bool listed = FileList != nullptr && FileSystem != nullptr;
        switch (gui.EventType) {
        case GUI_EVENT_FOCUS_LOST:
            Drag.Dragging = false;
            break;
        case GUI_EVENT_BUTTON_CLICKED:
            if (gui.Caller == CloseButton.get() || gui.Caller == CancelButton.get()) {
                answerDialog(*this, GUI_EVENT_DIALOG_CANCELLED);
                return true;
            }
            // OK without a chosen file is not answered; the event goes on to the base class and
            // the dialog stays open.
            if (gui.Caller == OKButton.get() && !FileName.empty()) {
                answerDialog(*this, GUI_EVENT_DIALOG_ACCEPTED);
                return true;
            }
            break;
        case GUI_EVENT_LISTBOX_CHANGED:
            if (listed) {
                const int32_t entry = selectedEntry();
                // Selecting a directory or ".." empties the choice, so OK accepts files only.
                FileName = entry >= 0 && !FileList->isDirectory(entry) ? widenBytes(FileList->getFullFileName(entry))
                                                                       : core::stringw();
            }
            break;
        case GUI_EVENT_LISTBOX_SELECTED_AGAIN:
            if (listed) {
                const int32_t entry = selectedEntry();
                // Tested before the entry, which is -1 for ".." as well as for no selection. From
                // the relative path "data" the parent is the empty path, whose list has no ".."
                // row.
                if (parentEntrySelected()) {
                    enterDirectory(parentDirectory(CurrentPath));
                } else if (entry >= 0 && FileList->isDirectory(entry)) {
                    enterDirectory(FileList->getFullFileName(entry));
                } else if (entry >= 0) {
                    FileName = widenBytes(FileList->getFullFileName(entry));
                    return true;
                }
            }
            break;
        default:
            break;
        }
        return IGUIElement::OnEvent(event);
    }

    // Mouse events are offered to the drag first; one that it takes reaches neither the list nor
    // the base class.
    if (Drag.handle(*this, event, false)) {
        return true;
    }
    if (event.type == bkf::CoreEvent::IET_MOUSE_WHEEL) {
        return FileBox->OnEvent(event); // the list scrolls wherever the pointer is
    }
    return IGUIElement::OnEvent(event);
}

void CGUIFileOpenDialog::draw() {
    if (!Visible) {
        return;
    }
    // The frame is drawn before the base class draws, so that the child elements appear on top of
    // it.
    drawDialogFrame(*this);
    IGUIElement::draw();
}

} // namespace vantor::gui

#pragma once

#include "vantor/gui/GUIDialogParts.h"
#include "vantor/gui/IGUIFileOpenDialog.h"

namespace vantor::io {
class IFileList;
class IFileSystem;
} // namespace vantor::io

namespace vantor::gui {

class IGUIButton;
class IGUIListBox;
class IGUIStaticText;

// The file-open dialog. It walks directories on a path of its own and never moves the file system's working
// directory, which the rest of the program relies on; ".." leads back to the parent directory. Names are shown
// byte for byte.
class CGUIFileOpenDialog : public IGUIFileOpenDialog {
public:
    static constexpr int32_t kWidth = 350;
    static constexpr int32_t kHeight = 250;

    CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, int32_t id);
    ~CGUIFileOpenDialog() override;

    const wchar_t* getFileName() const override { return FileName.c_str(); }

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void draw() override;

    // The directory listed now.
    const char* getDirectory() const { return CurrentPath.c_str(); }
    const Ptr<IGUIListBox>& getFileBox() const { return FileBox; }

private:
    void fillListBox();
    // The selected list entry's index in the file list; -1 for ".." or no selection.
    int32_t selectedEntry() const;
    bool parentEntrySelected() const;
    void enterDirectory(const core::stringc& path);

    SDialogDrag Drag;
    core::stringw FileName;
    Ptr<IGUIButton> CloseButton;
    Ptr<IGUIButton> OKButton;
    Ptr<IGUIButton> CancelButton;
    Ptr<IGUIListBox> FileBox;
    Ptr<IGUIStaticText> FileNameText;
    Ptr<io::IFileSystem> FileSystem;
    Ptr<io::IFileList> FileList;
    core::stringc CurrentPath;
    // The list's first entry is ".." (a directory above the current one exists).
    bool HasParentEntry = false;
};

} // namespace vantor::gui

/*
 * Builds the sample's elements in a GUI environment and saves the tree as a layout file.
 * Rectangles, ids and the scroll range come from GuiSampleLayout's constants, so the file matches
 * what its users aim at.
 */
#include "tools/gui/GuiSampleLayout.h"

#include "bkf/Fs.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUICheckBox.h"
#include "vantor/gui/IGUIEditBox.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUIStaticText.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/video/IVideoDriver.h"

namespace tools::gui {

bool GuiSampleLayout::write(const std::filesystem::path& file) {
    // Declared first and so destroyed last: it outlasts the file system built on it.
    bkf::Fs fs;
    const vantor::Ptr<vantor::io::CFileSystem> files = new vantor::io::CFileSystem(fs);
    // No driver: the tree is only built and written.
    const vantor::Ptr<vantor::gui::CGUIEnvironment> environment = new vantor::gui::CGUIEnvironment(files, nullptr, nullptr);
    vantor::gui::IGUIEnvironment& gui = *environment;
    gui.addStaticText(L"GUI sample", kLabel, false, false, nullptr, kLabelId);
    gui.addCheckBox(false, kCheckBox, nullptr, kCheckBoxId, L"Check");
    gui.addScrollBar(true, kScrollBar, nullptr, kScrollBarId)->setMax(kScrollBarMax);
    gui.addEditBox(L"", kEditBox, true, nullptr, kEditBoxId);
    gui.addButton(kButton, nullptr, kButtonId, L"OK");
    // The result is kept, since the tree must still stand while it is saved and is cleared before
    // returning.
    const bool written = gui.saveLayout(file.string().c_str());
    environment->clear();
    return written;
}

} // namespace tools::gui

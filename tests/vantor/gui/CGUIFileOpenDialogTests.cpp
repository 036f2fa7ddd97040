/*
 * Drives a file open dialog over a small on-disk tree by sending it the GUI events that its list
 * box and buttons would raise. The tests open the dialog under a recording parent, pick entries by
 * name, and then read back results such as the listing, the directory and the file name. The
 * fixture builds the tree before the environment, and its destructor checks after each test that
 * neither the process's directory nor the file system's own working directory has moved.
 */
#include "vantor/gui/CGUIFileOpenDialog.h"

#include "bkf/Fs.h"
#include "tests/support/Recording2DDriver.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/IGUIListBox.h"
#include "vantor/io/CFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using namespace vantor::gui;

// A GUI environment whose file system reads a sandbox's bundle, where the test lays out a small tree.
class CGUIFileOpenDialogTest : public ::testing::Test {
protected:
    CGUIFileOpenDialogTest() {
        fs.SetDataPath((sandbox.Bundle().string() + "/").c_str());
        sandbox.Write("Vesk3.app/b.txt", "b");
        sandbox.Write("Vesk3.app/A.txt", "a");
        sandbox.Write("Vesk3.app/maps/one.map", "1");
        // The capital T tells the sort orders apart: by character code Two.map would come before
        // one.map, but the dialog is expected to list one.map first.
        sandbox.Write("Vesk3.app/maps/Two.map", "2");
        std::filesystem::create_directories(sandbox.Bundle() / "maps/deeper");
        // The last two bytes are the UTF-8 form of an accented e; the listing is expected to show
        // them as two wide characters, 0xC3 and 0xA9, not as one.
        std::filesystem::create_directories(sandbox.Bundle() / "caf\xc3\xa9");
        fileSystem = new vantor::io::CFileSystem(fs);
        fileSystem->setWorkingDirectory("");
        environment = new CGUIEnvironment(fileSystem, device->getVideoDriver(), nullptr);
        parent = new RecordingElement(environment.get(), environment.get(), {0, 0, 400, 300});
        processDirectory = std::filesystem::current_path();
    }
    ~CGUIFileOpenDialogTest() override {
        EXPECT_EQ(std::filesystem::current_path(), processDirectory);
        EXPECT_STREQ(fileSystem->getWorkingDirectory(), "");
        environment = nullptr;
    }

    // The cast to the concrete class is unchecked, so it holds only while addFileOpenDialog
    // creates a CGUIFileOpenDialog.
    Ptr<CGUIFileOpenDialog> open() {
        return static_cast<CGUIFileOpenDialog*>(environment->addFileOpenDialog(L"Open", false, parent).get());
    }
    static std::vector<std::wstring> entries(const CGUIFileOpenDialog& dialog) {
        std::vector<std::wstring> out;
        for (uint32_t i = 0; i < dialog.getFileBox()->getItemCount(); ++i) {
            out.emplace_back(dialog.getFileBox()->getItemText(i));
        }
        return out;
    }
    // Picks the entry as the list box does: a new selection, or the selected entry again.
    static void pick(CGUIFileOpenDialog& dialog, const std::wstring& name, bool again) {
        const std::vector<std::wstring> shown = entries(dialog);
        const auto found = std::find(shown.begin(), shown.end(), name);
        // A fatal assertion returns from this helper only; the calling test carries on, but is
        // marked as failed.
        ASSERT_NE(found, shown.end()) << "no entry";
        // The event carries no index, so the selection must be set first for the dialog to find
        // the entry in its list box.
        dialog.getFileBox()->setSelected(static_cast<int32_t>(found - shown.begin()));
        vantor::GUIEvent gui;
        gui.Caller = dialog.getFileBox().get();
        gui.Element = nullptr;
        gui.EventType = again ? GUI_EVENT_LISTBOX_SELECTED_AGAIN : GUI_EVENT_LISTBOX_CHANGED;
        bkf::CoreEvent::DataType record = gui.toRecord();
        dialog.OnEvent(record);
    }
    static bool clickOK(CGUIFileOpenDialog& dialog) {
        IGUIElement* ok = nullptr;
        int buttonsSeen = 0;
        for (const auto& child : dialog.getChildren()) {
            // Takes the second button in child order as OK; the counter moves only for buttons,
            // because the type is tested first.
            if (child->getType() == EGUIET_BUTTON && ++buttonsSeen == 2) {
                ok = child.get();
            }
        }
        vantor::GUIEvent gui;
        gui.Caller = ok;
        gui.Element = nullptr;
        gui.EventType = GUI_EVENT_BUTTON_CLICKED;
        bkf::CoreEvent::DataType record = gui.toRecord();
        return dialog.OnEvent(record);
    }
    int accepted() const {
        int n = 0;
        for (const auto& seen : parent->guiEvents) {
            n += seen.kind == GUI_EVENT_DIALOG_ACCEPTED ? 1 : 0;
        }
        return n;
    }

    tests::gui::GUITestApp app; // registers the GUI events' record type
    tests::TempSandbox sandbox;
    bkf::Fs fs;
    Ptr<tests::Recording2DDevice> device{new tests::Recording2DDevice};
    Ptr<vantor::io::CFileSystem> fileSystem;
    Ptr<CGUIEnvironment> environment;
    RecordingElement* parent = nullptr;
    std::filesystem::path processDirectory;
};

TEST_F(CGUIFileOpenDialogTest, APickedFileIsAcceptedByItsFullName) {
    const Ptr<CGUIFileOpenDialog> dialog = open();
    EXPECT_EQ(entries(*dialog), (std::vector<std::wstring>{L"caf\u00c3\u00a9", L"maps", L"A.txt", L"b.txt"}));
    EXPECT_FALSE(clickOK(*dialog)); // nothing picked: the dialog stays
    EXPECT_EQ(accepted(), 0);

    pick(*dialog, L"b.txt", false);
    pick(*dialog, L"maps", false); // a directory picked once clears the file
    EXPECT_STREQ(dialog->getFileName(), L"");
    pick(*dialog, L"A.txt", false);
    // Accepting takes the dialog out of its parent; the test's own Ptr keeps it alive for the
    // reads that follow.
    EXPECT_TRUE(clickOK(*dialog));
    EXPECT_EQ(accepted(), 1);
    const std::wstring expected = (sandbox.Bundle() / "A.txt").wstring();
    EXPECT_EQ(std::wstring(dialog->getFileName()), expected);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(CGUIFileOpenDialogTest, DirectoriesAreEnteredAndLeftWithoutMovingTheWorkingDirectory) {
    const Ptr<CGUIFileOpenDialog> dialog = open();
    pick(*dialog, L"maps", false);
    pick(*dialog, L"maps", true);
    EXPECT_EQ(entries(*dialog), (std::vector<std::wstring>{L"..", L"deeper", L"one.map", L"Two.map"}));
    EXPECT_EQ(std::string(dialog->getDirectory()), (sandbox.Bundle() / "maps").string());

    pick(*dialog, L"one.map", true); // a file picked again is recorded
    EXPECT_EQ(std::wstring(dialog->getFileName()), (sandbox.Bundle() / "maps/one.map").wstring());

    pick(*dialog, L"..", false);
    pick(*dialog, L"..", true);
    EXPECT_EQ(std::string(dialog->getDirectory()), sandbox.Bundle().string());
    EXPECT_EQ(entries(*dialog).size(), 5u); // ".." above the bundle, then its four entries
    // one.map was recorded earlier, so an empty name here shows that going back up through the
    // directory entry dropped it.
    EXPECT_STREQ(dialog->getFileName(), L"");
}

TEST_F(CGUIFileOpenDialogTest, AVanishedDirectoryListsNothing) {
    const Ptr<CGUIFileOpenDialog> dialog = open();
    pick(*dialog, L"maps", false);
    // The folder goes after it was listed and selected, so the dialog still shows the entry and
    // tries to enter it; only the way back up remains.
    std::filesystem::remove_all(sandbox.Bundle() / "maps");
    pick(*dialog, L"maps", true);
    EXPECT_EQ(entries(*dialog), (std::vector<std::wstring>{L".."}));
}

} // namespace

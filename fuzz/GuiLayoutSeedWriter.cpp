// Writes the seeds of the GUI layout fuzz target: layouts saved by the environment (a tree of several element
// types with a skin, the same without a skin, so without the root's tag), one cut short, and hand-written
// files with an unknown type and tag, and a string list whose count runs past its values.
#include "WriteSeed.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/support/Recording2DDriver.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"

namespace {

std::string savedGuiLayout(bool withSkin) {
    const vantor::Ptr<tests::Recording2DDevice> device(new tests::Recording2DDevice);
    const vantor::Ptr<vantor::gui::CGUIEnvironment> environment(
        new vantor::gui::CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), nullptr));
    using vantor::gui::IGUIElement;
    const vantor::Ptr<IGUIElement> window(
        new IGUIElement(vantor::gui::EGUIET_WINDOW, environment.get(), environment.get(), 1, {10, 10, 200, 150}));
    window->setName("window");
    window->setCaption(L"Options <&>");
    window->setAlignment(vantor::gui::EGUIA_SCALE, vantor::gui::EGUIA_SCALE, vantor::gui::EGUIA_CENTER,
                         vantor::gui::EGUIA_LOWERRIGHT);
    const vantor::Ptr<IGUIElement> button(
        new IGUIElement(vantor::gui::EGUIET_BUTTON, environment.get(), window.get(), 2, {5, 5, 60, 30}));
    button->setTabStop(true);
    button->setTabOrder(0);
    new IGUIElement(vantor::gui::EGUIET_STATIC_TEXT, environment.get(), button.get(), 3, {1, 1, 50, 20});
    if (withSkin) {
        environment->setSkin(environment->createSkin(vantor::gui::EGST_BURNING_SKIN));
        environment->getSkin()->setColor(vantor::gui::EGDC_WINDOW, vantor::video::SColor(0x80102030));
    } else {
        environment->setSkin(nullptr);
    }
    const vantor::Ptr<tests::MemoryWriteFile> file(new tests::MemoryWriteFile("layout.xml"));
    environment->saveLayout(file.get());
    return file->bytes;
}

} // namespace

bool WriteGuiLayoutSeeds(const std::filesystem::path& folder) {
    const std::string skinned = savedGuiLayout(true);
    const std::string unknown = "<?xml version=\"1.0\"?><vantor_gui><element type=\"dial\"><attributes>"
                                "<int name=\"Id\" value=\"4\" /></attributes><element type=\"tab\" /></element>"
                                "<widget><element type=\"image\" /></widget></vantor_gui>";
    const std::string longList = "<?xml version=\"1.0\"?><element type=\"listBox\"><attributes>"
                                 "<stringwarray name=\"Items\" count=\"70000\" value0=\"a\" value2=\"c\" />"
                                 "</attributes></element>";
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"skinned.xml", skinned},
        {"no-skin.xml", savedGuiLayout(false)},
        {"cut.xml", skinned.substr(0, skinned.size() * 2 / 3)},
        {"unknown.xml", unknown},
        {"long-list.xml", longList},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

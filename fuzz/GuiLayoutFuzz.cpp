// The GUI's layout loader over arbitrary bytes: the input is a layout file, loaded into a fresh environment
// whose factory makes a plain element of every known type name. Whatever loads is saved again, and that
// saved file must load back to the same saved file: one round through the files settles every value.
#include "FuzzProperty.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/support/Recording2DDriver.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/io/CMemoryReadFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

tests::Recording2DDevice& guiLayoutFuzzDevice() {
    static const vantor::Ptr<tests::Recording2DDevice> device(new tests::Recording2DDevice);
    return *device;
}

vantor::Ptr<vantor::gui::CGUIEnvironment> newLayoutEnvironment() {
    tests::Recording2DDevice& device = guiLayoutFuzzDevice();
    vantor::Ptr<vantor::gui::CGUIEnvironment> environment(
        new vantor::gui::CGUIEnvironment(device.getFileSystem(), device.getVideoDriver(), nullptr));
    environment->addFactory(new tests::gui::PlainElementFactory(environment.get()));
    return environment;
}

bool loadLayoutBytes(vantor::gui::CGUIEnvironment& environment, const void* data, std::size_t size) {
    const vantor::Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "fuzz.xml", false);
    return environment.loadLayout(file.get());
}

std::string saveLayoutBytes(vantor::gui::CGUIEnvironment& environment) {
    const vantor::Ptr<tests::MemoryWriteFile> file(new tests::MemoryWriteFile("fuzz.xml"));
    RequireProperty(environment.saveLayout(file.get()), "a loaded layout saves");
    return file->bytes;
}

// Levels of elements below the element.
uint32_t guiLayoutTreeDepth(const vantor::gui::IGUIElement& element) {
    uint32_t depth = 0;
    for (const vantor::Ptr<vantor::gui::IGUIElement>& child : element.getChildren()) {
        depth = std::max(depth, guiLayoutTreeDepth(*child) + 1);
    }
    return depth;
}

} // namespace

int FuzzGuiLayout(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const vantor::Ptr<vantor::gui::CGUIEnvironment> first = newLayoutEnvironment();
    RequireProperty(loadLayoutBytes(*first, data, size), "a layout read from memory always loads");
    const uint32_t depth = guiLayoutTreeDepth(*first);
    RequireProperty(depth <= vantor::gui::CGUIEnvironment::kMaxLayoutDepth + 1, "nesting stops at the limit");
    // A tree at the limit may lose its last level under the root's tag when saved; below it nothing moves.
    if (depth + 2 >= vantor::gui::CGUIEnvironment::kMaxLayoutDepth) {
        return 0;
    }
    const std::string saved = saveLayoutBytes(*first);
    const vantor::Ptr<vantor::gui::CGUIEnvironment> second = newLayoutEnvironment();
    RequireProperty(loadLayoutBytes(*second, saved.data(), saved.size()), "a saved layout loads");
    RequireProperty(saveLayoutBytes(*second) == saved, "a saved layout loads back to the same file");
    return 0;
}

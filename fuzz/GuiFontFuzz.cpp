// The GUI's bitmap font loaders over arbitrary bytes: the first byte chooses the marked image (the rest is an
// image file the texture manager's loaders read) or the XML description (the rest is the XML text, whose
// "Texture" pages may name the small page image beside it). A loaded font then measures, hit-tests and draws
// texts of every character it may know.
#include "FuzzProperty.h"

#include "tests/support/Recording2DDriver.h"
#include "tools/vantor/BmpFileWriter.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/gui/CGUIFont.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CTextureManager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

tests::Recording2DDevice& guiFontFuzzDevice() {
    static const vantor::Ptr<tests::Recording2DDevice> device = [] {
        vantor::Ptr<tests::Recording2DDevice> made(new tests::Recording2DDevice);
        made->recorder->allowAnyTextureSize();
        made->files->files["fonts/page.bmp"] =
            tools::BmpFileWriter(8, 8, 24, std::vector<uint32_t>(64, 0xFFFFFF)).write();
        return made;
    }();
    return *device;
}

void exerciseGuiFont(vantor::gui::CGUIFont& font) {
    static const wchar_t* const texts[] = {L"", L" !\"#AZaz", L"a\r\nb\n\rc", L"\x263A\x1F600"};
    const vantor::core::rect<int> clip(0, 0, 64, 64);
    for (const wchar_t* text : texts) {
        font.getTextDimension(text);
        font.getCharacterIndexAt(text, 5);
        font.getKerningWidth(text, text);
        font.draw(text, {0, 0, 64, 64}, vantor::video::SColor(0xFFFFFFFF), true, true, &clip);
    }
    guiFontFuzzDevice().recorder->draws.clear();
}

void loadGuiFont(tests::Recording2DDevice& device, const uint8_t* data, std::size_t size) {
    const vantor::Ptr<vantor::gui::CGUIEnvironment> environment(
        new vantor::gui::CGUIEnvironment(device.getFileSystem(), device.getVideoDriver(), nullptr));
    const vantor::Ptr<vantor::gui::CGUIFont> font(new vantor::gui::CGUIFont(environment.get(), "fonts/fuzz"));
    const bool image = data[0] % 2 == 0;
    const vantor::Ptr<vantor::io::IReadFile> file = vantor::io::createMemoryReadFile(
        data + 1, static_cast<int32_t>(size - 1), image ? "fonts/fuzz.bmp" : "fonts/fuzz.xml", false);
    RequireProperty(font->getSpriteBank() != nullptr, "a font of a new name has a sprite bank");
    if (image) {
        font->load(file);
    } else {
        const vantor::Ptr<vantor::io::IXMLReaderWide> xml = vantor::io::createWideXMLReader(file.get());
        font->load(xml.get(), "fonts/fuzz.xml");
    }
    exerciseGuiFont(*font);
}

} // namespace

int FuzzGuiFont(const uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    tests::Recording2DDevice& device = guiFontFuzzDevice();
    loadGuiFont(device, data, size);
    // The pages went with the font: the next input starts from an empty texture manager.
    device.getVideoDriver()->getTextureManager()->removeAllTextures(false);
    return 0;
}

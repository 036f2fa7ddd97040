#include "HUD/CTTFFont.h"

#include "GameThread/GameThreadState.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"

CTTFFont::CTTFFont(int32_t language) : m_color(color), m_language(language) {}

bool CTTFFont::Load(const char* file, uint32_t pixelSize, int shadowOffset, uint32_t shadowColor) {
    m_file = "";
    m_pixelSize = 0;
    if (pixelSize == 0 || file == nullptr) {
        return false;
    }
    vantor::CDevice* device = GetEngineDevice();
    vantor::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    if (fileSystem == nullptr || fileSystem->createAndOpenFile(file) == nullptr) {
        return false;
    }
    m_file = file;
    m_pixelSize = pixelSize;
    m_shadowOffset = shadowOffset;
    m_shadowColor = shadowColor;
    return true;
}

int CTTFFont::GetLineHeight() const {
    return static_cast<int>(GetUniformScale() * static_cast<float>(static_cast<int>(m_pixelSize) + m_lineSpacing));
}

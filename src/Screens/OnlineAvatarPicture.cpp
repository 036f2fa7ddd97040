/*
 * Decodes a Base64 picture reply in memory and has the texture manager build a texture from it.
 * The shorter overload looks up the running engine's texture manager and hands over to the other
 * one, returning null without a log line when the device, driver or manager is missing.
 */
#include "Screens/OnlineAvatarPicture.h"

#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <climits>
#include <cstdint>
#include <memory>

vantor::Ptr<vantor::video::ITexture> MakeOnlineAvatarTexture(std::string_view reply, const char* name,
                                                             vantor::video::CTextureManager& textures) {
    // At least one character has to follow the mark, and the length must fit the int the decoder
    // takes.
    if (reply.size() < 2 || reply.size() > INT_MAX) {
        bkf::Printf("[online] avatar %s skipped: a reply of %zu characters", name, reply.size());
        return nullptr;
    }
    // The text after the reply's mark.
    const std::string_view encoded = reply.substr(1);
    uint8_t* bytes = nullptr;
    int length = -1;
    CMenuManager::Base64Decode(encoded.data(), static_cast<int>(encoded.size()), bytes, length);
    // Takes over the array handed back through bytes, so that the early return below frees it too.
    const std::unique_ptr<uint8_t[]> decoded(bytes);
    if (decoded == nullptr || length <= 0) {
        bkf::Printf("[online] avatar %s skipped: the reply is not Base64", name);
        return nullptr;
    }
    // The file only reads the bytes, which stay here until the texture has been made from them.
    vantor::Ptr<vantor::video::ITexture> texture;
    {
        // The inner block releases this reference to the file before the decoded bytes are freed
        // at the end of the function.
        const vantor::Ptr<vantor::io::IReadFile> file =
            vantor::io::createMemoryReadFile(decoded.get(), length, name, false);
        texture = textures.getTextureFromFile(file, name);
    }
    if (texture == nullptr) {
        bkf::Printf("[online] avatar %s skipped: the reply is not a picture", name);
    }
    return texture;
}

vantor::Ptr<vantor::video::ITexture> MakeOnlineAvatarTexture(std::string_view reply, const char* name) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    vantor::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
    if (textures == nullptr) {
        return nullptr;
    }
    return MakeOnlineAvatarTexture(reply, name, *textures);
}

#pragma once

#include "vantor/IReferenceCounted.h"

#include <string_view>

namespace vantor::video {
class CTextureManager;
class ITexture;
} // namespace vantor::video

// An avatar reply of the user service (a mark, then the picture in Base64) made into a texture of the name in
// the texture manager. Null, with one log line, when the text is not Base64 or the bytes are not a picture; null
// without a texture manager. The decoded bytes are freed once the texture is made.
vantor::Ptr<vantor::video::ITexture> MakeOnlineAvatarTexture(std::string_view reply, const char* name,
                                                             vantor::video::CTextureManager& textures);
// The same with the running engine's texture manager.
vantor::Ptr<vantor::video::ITexture> MakeOnlineAvatarTexture(std::string_view reply, const char* name);

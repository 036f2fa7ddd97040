#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::video {
class ITexture;
}

// The texture of the file from the engine's texture manager, loaded through the game file system on first
// use and registered under the file's lower-cased base name. With deviceSampling the device profile's
// settings apply: linear magnification, the "Texture MIN filter" minification (linear without mip levels) and
// the "Anisotropy". Null when there is no engine device or the file cannot be loaded.
vantor::Ptr<vantor::video::ITexture> LoadGameTexture(const char* fileName, bool deviceSampling);

#pragma once

#include "vantor/video/CNullShader.h"
#include "vantor/video/IShaderManager.h"

namespace vantor::video {

// The shader manager of the null driver: its shaders are placeholders.
class CNullShaderManager : public IShaderManager {
public:
    CNullShaderManager() = default;
    Ptr<IShader> createShader(const char* /*name*/) override { return Ptr<IShader>(new CNullShader(m_driver)); }
};

} // namespace vantor::video

#include "vantor/video/CProgrammableGLDriver.inl"

#include "vantor/video/CGLSLShader.h"

#include "vantor/CBkfDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vantor::video {

bool CGLSLShaderHandler::initialise(detail::SGLFunctions& functions, uint32_t glVersion) {
    GLint attributes = 0;
    functions.getIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    vertexAttributeLimit = static_cast<uint32_t>(std::max(attributes, 0));
    const auto* language = reinterpret_cast<const char*>(functions.getString(GL_SHADING_LANGUAGE_VERSION));
    // "OpenGL ES GLSL ES 1.00": the first number is the language's version; 1.00 reads as 100.
    uint32_t version = 0;
    if (language != nullptr) {
        const char* digit =
            std::find_if(language, language + std::strlen(language), [](char c) { return c >= '0' && c <= '9'; });
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(digit, "%u.%u", &major, &minor) == 2) {
            version = major * 100 + (minor >= 10 ? minor : minor * 10);
        }
    }
    glslVersion = version;
    return glVersion >= 200 && glslVersion >= 100;
}

GLuint CGLSLShaderHandler::getProgram(const IShader* shader) {
    return shader != nullptr ? static_cast<const CGLSLShader*>(shader)->getProgram() : 0;
}

template class CCommonGLDriver<CGLES2Driver, detail::CProgrammableGLFunctionPointerSet>;
template class CProgrammableGLDriver<CGLSLShaderHandler>;

namespace {

// The driver the factory makes: answers the OpenGL ES 2.0 profile alone.
class CProgrammableGLDriverES2 final : public CGLES2Driver {
public:
    explicit CProgrammableGLDriverES2(CBkfDevice* device) : CGLES2Driver(device) {}
    ~CProgrammableGLDriverES2() override { this->releaseInternalObjects(); }

    uint32_t getProfileMask() const override { return EDP_PROGRAMMABLE; }
};

} // namespace

void createProgrammableGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    driver = nullptr;
    if (device == nullptr) {
        return;
    }
    const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
    Ptr<CProgrammableGLDriverES2> created(new CProgrammableGLDriverES2(device));
    if (created->applyCreationParameters(settings) &&
        created->genericDriverInit(core::dimension2d<int>(settings.width, settings.height))) {
        driver = created;
    }
}

} // namespace vantor::video

#include "vantor/video/CFixedGLShaderManager.h"

#include "vantor/video/CFixedGLBatchingPolicy.h"
#include "vantor/video/CFixedGLColorMaterialBatchingPolicy.h"

namespace vantor::video {

CFixedGLShaderManager::~CFixedGLShaderManager() {
    // Shaders may outlive the manager's registry only as long as nothing reads their states.
    m_shaders.removeAll(true);
}

Ptr<IShader> CFixedGLShaderManager::getShader(const char* name, const SFixedGLShaderVertexState& vertexState,
                                              const SFixedGLShaderFragmentState& fragmentState) {
    const bool named = name != nullptr && name[0] != '\0';
    if (named) {
        if (const auto* known = m_shaders.find(name)) {
            return m_shaders.getValue(known->id);
        }
    }
    const SFixedGLShaderVertexState& vertex = m_states.intern(vertexState);
    const SFixedGLShaderFragmentState& fragment = m_states.intern(fragmentState);
    const std::string generated = SFixedGLShaderStateSets::makeShaderName(vertex, fragment);
    if (const auto* known = m_shaders.find(generated.c_str())) {
        return m_shaders.getValue(known->id);
    }
    Ptr<IShader> shader(new CFixedGLShader(getNextFreeId(), generated.c_str(), &vertex, &fragment, m_driver));
    addShader(generated.c_str(), shader);
    if (named) {
        // A second entry under the caller's name; the shader keeps the id of its generated name.
        const uint16_t id = shader->getId();
        addShader(name, shader);
        shader->setId(id);
    }
    return shader;
}

Ptr<IShader> CFixedGLShaderManager::createShader(const char* name) {
    return Ptr<IShader>(new CFixedGLShader(getNextFreeId(), name, m_driver));
}

Ptr<CBatchingPolicy> CFixedGLShaderManager::createBatchInfo(IShader& shader) {
    auto* fixed = dynamic_cast<CFixedGLShader*>(&shader);
    if (fixed == nullptr) {
        return IShaderManager::createBatchInfo(shader);
    }
    // Bits 4 to 11 of the vertex state: the light count.
    if ((fixed->getVertexState().bits & 0xFF0) != 0) {
        return Ptr<CBatchingPolicy>(new CFixedGLColorMaterialBatchingPolicy(fixed, *this));
    }
    return Ptr<CBatchingPolicy>(new CFixedGLBatchingPolicy(fixed));
}

} // namespace vantor::video

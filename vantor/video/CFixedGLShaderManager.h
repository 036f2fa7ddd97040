#pragma once

#include "vantor/video/CFixedGLShader.h"
#include "vantor/video/IShaderManager.h"
#include "vantor/video/SFixedGLShaderStateSets.h"

namespace vantor::video {

// The shader manager of the OpenGL ES 1.1 driver. Fixed shaders are made from a pair of states, each interned
// once in the manager's state sets: equal states give one record, so the driver compares them by identity,
// and every distinct pair yields at most one shader. The interned records live as long as the manager.
class CFixedGLShaderManager : public IShaderManager {
public:
    CFixedGLShaderManager() = default;
    ~CFixedGLShaderManager() override;

    // The shader of the pair, counted for the caller. A non-empty name already registered answers its shader
    // whatever the states (null when that name's id holds none). Otherwise the shader is found or made under
    // the name formed from the interned records' identities, and a new one is also registered under the
    // caller's name when it has one.
    Ptr<IShader> getShader(const char* name, const SFixedGLShaderVertexState& vertexState,
                           const SFixedGLShaderFragmentState& fragmentState);

    // An empty fixed shader with the next free id, for readers.
    Ptr<IShader> createShader(const char* name) override;
    // Lit fixed shaders (any light) get the colour-material kind, the other fixed shaders the plain kind;
    // a shader of another kind gets the general one.
    Ptr<CBatchingPolicy> createBatchInfo(IShader& shader) override;

    const SFixedGLShaderStateSets& getStateSets() const { return m_states; }

private:
    SFixedGLShaderStateSets m_states;
};

} // namespace vantor::video

#pragma once

// A particle-system node without a system: its parameters are named blocks of its own, and the family
// operations do nothing.

#include "vantor/collada/IParticleSystemSceneNode.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tests {

class CTestParticleSystemNode : public vantor::collada::IParticleSystemSceneNode {
public:
    explicit CTestParticleSystemNode(std::string uid) : m_uid(std::move(uid)) {}
    CTestParticleSystemNode(std::string uid, const vantor::collada::CColladaDatabase& database,
                            const vantor::collada::TResTableRef<vantor::collada::SStringEntry>& forceBindings,
                            vantor::collada::CRootSceneNode* sceneOwner)
        : IParticleSystemSceneNode(database, forceBindings, sceneOwner), m_uid(std::move(uid)) {}

    const char* getUID() const override { return m_uid.c_str(); }
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'p'); }
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    void* getParameter(const char* name) override {
        const auto found = parameters.find(name);
        return found != parameters.end() ? found->second.data() : nullptr;
    }
    void buildSystem(vantor::video::IVideoDriver*, bool, uint32_t,
                     const vantor::Ptr<vantor::scene::CMeshBuffer>&) override {}
    int32_t getParticleCount() override { return 0; }
    void bindMaterials(bool) override {}
    void attachForces(vantor::scene::ISceneNode* root) override { collectForceNodes(root); }

    // Switches of the family nodes, set by hand.
    void drawOnDefaultQuad(vantor::video::IVideoDriver* driver, uint32_t vertexFormat) {
        m_ownMesh = true;
        m_renderDriver = driver;
        m_vertexFormat = vertexFormat;
    }
    void drawMesh(vantor::video::IVideoDriver* driver, const vantor::Ptr<vantor::scene::CMeshBuffer>& mesh) {
        m_ownMesh = false;
        m_renderDriver = driver;
        m_renderMesh = mesh;
    }

    // Eight words per parameter: room for a pointer or a counted pointer.
    std::map<std::string, std::array<uint64_t, 4>> parameters;

private:
    std::string m_uid;
    vantor::core::aabbox3df m_box;
};

} // namespace tests

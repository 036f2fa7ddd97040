#pragma once

#include "vantor/core/stringc.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/ISceneNodeFactory.h"
#include "vantor/scene/IShadowVolumeSceneNode.h"

#include <vector>

namespace vantor::io {
class IFileSystem;
}

namespace vantor::scene {

class CSceneManager;

constexpr uint32_t ESNT_CUBE = makeTypeCode('c', 'u', 'b', 'e');
constexpr uint32_t ESNT_SPHERE = makeTypeCode('s', 'p', 'h', 'r');
constexpr uint32_t ESNT_BILLBOARD = makeTypeCode('b', 'i', 'l', 'l');

// The factory every scene manager registers first: the engine's built-in node kinds by type code or by the
// name scene files use (exact, case-sensitive). "shadowVolume" and "billBoard" are known names that create
// nothing, so files can name them. Game factories registered later are asked before this one.
class CDefaultSceneNodeFactory : public ISceneNodeFactory {
public:
    struct SSceneNodeTypePair {
        uint32_t type;
        core::stringc name;
    };

    // The manager is not counted (it owns the factory); the file system is.
    CDefaultSceneNodeFactory(CSceneManager* manager, io::IFileSystem* fileSystem);
    ~CDefaultSceneNodeFactory() override;

    Ptr<ISceneNode> createNodeByType(uint32_t typeCode, ISceneNode* parent) override;
    Ptr<ISceneNode> createNodeByName(const char* typeName, ISceneNode* parent) override;
    uint32_t getTypeCount() const override { return static_cast<uint32_t>(m_types.size()); }
    // ESNT_UNKNOWN beyond the table.
    uint32_t getTypeCode(uint32_t index) const override;
    const char* getTypeNameAt(uint32_t index) const override;
    const char* getTypeName(uint32_t typeCode) const override;

private:
    Ptr<ISceneNode> createNode(uint32_t typeCode);

    std::vector<SSceneNodeTypePair> m_types;
    CSceneManager* m_manager;
    Ptr<io::IFileSystem> m_fileSystem;
};

} // namespace vantor::scene

/*
 * Builds scene nodes with default contents from a type code or a type name. A name is looked up in
 * the type table, the code goes on to createNode, and the finished node is attached to the parent
 * if one is given. The same table answers the queries by index and by code. Being listed there
 * does not mean that a type can be created.
 */
#include "vantor/scene/CDefaultSceneNodeFactory.h"

#include "vantor/io/IFileSystem.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CCollisionService.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CSkyBoxSceneNode.h"
#include "vantor/scene/CTerrainSceneNode.h"
#include "vantor/scene/CTextSceneNode.h"
#include "vantor/scene/createShapeMeshes.h"

#include <cstring>

namespace vantor::scene {

namespace {

// Position, TexCoord0, Normal and Color0.
constexpr uint32_t kShapeMask = 0x30003;
// Both texture-coordinate sets, so that the terrain can be textured with two layers.
constexpr uint32_t kTerrainMask = 1u << video::EVA_TEXCOORD0 | 1u << (video::EVA_TEXCOORD0 + 1);

} // namespace

// The order here is the index order that getTypeCode and getTypeNameAt expose, so moving an entry
// changes what callers see at an index.
CDefaultSceneNodeFactory::CDefaultSceneNodeFactory(CSceneManager* manager, io::IFileSystem* fileSystem)
    : m_types{{ESNT_CUBE, "cube"},       {ESNT_SPHERE, "sphere"},      {ESNT_TEXT, "text"},
              {ESNT_TERRAIN, "terrain"}, {ESNT_SKY_BOX, "skyBox"},     {ESNT_SHADOW_VOLUME, "shadowVolume"},
              {ESNT_MESH, "mesh"},       {ESNT_LIGHT, "light"},        {ESNT_EMPTY, "empty"},
              {ESNT_CAMERA, "camera"},   {ESNT_BILLBOARD, "billBoard"}},
      m_manager(manager), m_fileSystem(fileSystem) {}

CDefaultSceneNodeFactory::~CDefaultSceneNodeFactory() = default;

// Cube and sphere need the driver for their meshes and give null without one; the other types are
// built even when there is no manager. The node comes back without a parent.
Ptr<ISceneNode> CDefaultSceneNodeFactory::createNode(uint32_t typeCode) {
    video::IVideoDriver* driver = m_manager != nullptr ? m_manager->getCurrentVideoDriver() : nullptr;
    const auto meshNode = [](const Ptr<IMesh>& mesh) { return Ptr<ISceneNode>(new CMeshSceneNode(mesh, 0)); };
    switch (typeCode) {
    case ESNT_CUBE:
        return driver != nullptr ? meshNode(createCubeMesh(kShapeMask, driver, 1.0f, video::EBU_CLIENT_MEMORY))
                                 : nullptr;
    case ESNT_SPHERE:
        return driver != nullptr
                   ? meshNode(createSphereMesh(kShapeMask, driver, 5.0f, 16, 16, video::EBU_CLIENT_MEMORY))
                   : nullptr;
    case ESNT_TEXT:
        return new CTextSceneNode(-1, nullptr, m_manager != nullptr ? m_manager->getCollisionService() : nullptr,
                                  core::vector3df(0.0f), L"example", 0x64FFFFFF);
    case ESNT_TERRAIN:
        return new CTerrainSceneNode(m_fileSystem, -1, kTerrainMask, 17, 17, core::vector3df(0.0f), core::quaternion(),
                                     core::vector3df(1.0f));
    case ESNT_SKY_BOX:
        return new CSkyBoxSceneNode(driver, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    // This node starts without a mesh.
    case ESNT_MESH:
        return meshNode(nullptr);
    case ESNT_LIGHT:
        return new CLightSceneNode();
    case ESNT_EMPTY:
        return new CEmptySceneNode(0);
    case ESNT_CAMERA: {
        const Ptr<CCameraSceneNode> camera(
            new CCameraSceneNode(-1, core::vector3df(0.0f), core::vector3df(0.0f, 0.0f, 100.0f), false));
        // Creating a camera has a side effect: it becomes the manager's active camera at once,
        // before createNodeByType attaches it to a parent.
        if (m_manager != nullptr) {
            m_manager->setActiveCamera(camera);
        }
        return camera;
    }
    default: // shadowVolume, billBoard and unknown codes
        return nullptr;
    }
}

Ptr<ISceneNode> CDefaultSceneNodeFactory::createNodeByType(uint32_t typeCode, ISceneNode* parent) {
    Ptr<ISceneNode> node = createNode(typeCode);
    // Types that cannot be created give null, which must not reach addChild.
    if (node && parent != nullptr) {
        parent->addChild(node);
    }
    return node;
}

Ptr<ISceneNode> CDefaultSceneNodeFactory::createNodeByName(const char* typeName, ISceneNode* parent) {
    // Stays in force for a null or unlisted name, so that createNode falls to its default and the
    // result is null.
    uint32_t code = ESNT_UNKNOWN;
    if (typeName != nullptr) {
        for (const SSceneNodeTypePair& pair : m_types) {
            // The comparison is exact and case matters: "skyBox" is found, "skybox" is not.
            if (std::strcmp(pair.name.c_str(), typeName) == 0) {
                code = pair.type;
                break;
            }
        }
    }
    return createNodeByType(code, parent);
}

// Callers can count up from 0 until ESNT_UNKNOWN comes back, which marks the end of the table.
uint32_t CDefaultSceneNodeFactory::getTypeCode(uint32_t index) const {
    return index < m_types.size() ? m_types[index].type : ESNT_UNKNOWN;
}

// The pointer leads into the table's own string, so it must not be freed or used after the factory
// is gone.
const char* CDefaultSceneNodeFactory::getTypeNameAt(uint32_t index) const {
    return index < m_types.size() ? m_types[index].name.c_str() : nullptr;
}

// Searches the table from the front and gives null for a code that is not listed; the pointer is
// the table's, as in getTypeNameAt.
const char* CDefaultSceneNodeFactory::getTypeName(uint32_t typeCode) const {
    for (const SSceneNodeTypePair& pair : m_types) {
        if (pair.type == typeCode) {
            return pair.name.c_str();
        }
    }
    return nullptr;
}

} // namespace vantor::scene

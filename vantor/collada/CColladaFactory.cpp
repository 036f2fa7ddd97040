#include "vantor/collada/CColladaFactory.h"

#include "bkf/SpinLock.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaLightSceneNode.h"
#include "vantor/collada/CColladaLookCameraSceneNode.h"
#include "vantor/collada/CMesh.h"
#include "vantor/collada/CMeshSceneNode.h"
#include "vantor/collada/CModularSkinnedMesh.h"
#include "vantor/collada/CModularSkinnedMeshSceneNode.h"
#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/CSkinnedMesh.h"
#include "vantor/collada/CSkinnedMeshSceneNode.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CLODSelector.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::collada {

namespace {

constexpr SBufferSettings kMeshBufferSettings{4, 0, 6};
constexpr SBufferSettings kDynamicBufferSettings{2, 2, 0};

// Guards the attribute maps cached in material bindings.
bkf::SpinLock g_attributeMapLock;

// The attribute table of a binding that serves a driver of the profile mask, or null.
TResTableRef<SAttributeTable> attributeTableFor(const TResRef<SMaterialBinding>& binding, uint32_t profileMask) {
    if ((profileMask & 0x7) != 0) {
        return binding.get(SMaterialBinding::attributesFixedFunction);
    }
    if ((profileMask & 0x18) != 0) {
        return binding.get(SMaterialBinding::attributesProgrammable);
    }
    if ((profileMask & 0x460) != 0) {
        return binding.get(SMaterialBinding::attributesProfileGroup0);
    }
    if ((profileMask & 0x300) != 0) {
        return binding.get(SMaterialBinding::attributesProfileGroup3);
    }
    if ((profileMask & 0x80) != 0) {
        return binding.get(SMaterialBinding::attributesProfileGroup4);
    }
    return {};
}

} // namespace

bool CColladaFactory::useImageIdAsTextureName(const CColladaDatabase& /*database*/, TResRef<SImage> /*image*/) {
    return false;
}

const char* CColladaFactory::getMaterialRendererName(const CColladaDatabase& /*database*/, const char* effectName,
                                                     const char* /*fileName*/) {
    return effectName;
}

void CColladaFactory::configureTexture(const CColladaDatabase& /*database*/, video::ITexture* /*texture*/,
                                       const uint32_t (&/*samplerWords*/)[5]) {}

void CColladaFactory::getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                  TResRef<SMesh> /*mesh*/) {
    out = kMeshBufferSettings;
}

void CColladaFactory::getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                 TResRef<SMesh> /*mesh*/) {
    out = kMeshBufferSettings;
}

void CColladaFactory::getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                  TResRef<SController> /*controller*/) {
    out = kDynamicBufferSettings;
}

void CColladaFactory::getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                   TResRef<SController> /*controller*/) {
    out = kDynamicBufferSettings;
}

void CColladaFactory::getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                      TResRef<SParticleSystem> /*particleSystem*/) {
    out = kDynamicBufferSettings;
}

void CColladaFactory::getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                       TResRef<SParticleSystem2> /*particleSystem*/) {
    out = kDynamicBufferSettings;
}

bool CColladaFactory::shareMeshBuffers(const CColladaDatabase& /*database*/, TResRef<SMesh> /*mesh*/) {
    return true;
}

uint32_t CColladaFactory::getControllerBufferFlag(const CColladaDatabase& /*database*/,
                                                  TResRef<SController> /*controller*/) {
    return 1;
}

uint32_t CColladaFactory::getModularSkinBufferFlag(const CColladaDatabase& /*database*/,
                                                   TResRef<SController> /*controller*/) {
    return 1;
}

uint32_t CColladaFactory::getParticleSystemBufferFlag(const CColladaDatabase& /*database*/,
                                                      TResRef<SParticleSystem> /*particleSystem*/) {
    return 1;
}

uint32_t CColladaFactory::getParticleSystemBufferFlag2(const CColladaDatabase& /*database*/,
                                                       TResRef<SParticleSystem2> /*particleSystem*/) {
    return 1;
}

bool CColladaFactory::shouldLoadNodeAnimations() {
    return true;
}

CColladaFactory* CColladaFactory::getDefault() {
    static CColladaFactory s_factory;
    return &s_factory;
}

Ptr<CRootSceneNode> CColladaFactory::createRootSceneNode(const CColladaDatabase& database) {
    return Ptr<CRootSceneNode>(new CRootSceneNode(database));
}

Ptr<scene::ISceneNode> CColladaFactory::createNode(const CColladaDatabase& database, const TResRef<SNode>& record,
                                                   CRootSceneNode* /*root*/) {
    return Ptr<scene::ISceneNode>(new CColladaSceneNode(database, record));
}

Ptr<CColladaCameraSceneNode> CColladaFactory::createCamera(const CColladaDatabase& database,
                                                           const TResRef<SCamera>& record, CRootSceneNode* /*root*/) {
    return Ptr<CColladaCameraSceneNode>(new CColladaLookCameraSceneNode(database, record));
}

Ptr<scene::CLightSceneNode> CColladaFactory::createLight(const CColladaDatabase& database,
                                                         const TResRef<SLight>& record, CRootSceneNode* /*root*/) {
    return Ptr<scene::CLightSceneNode>(new CColladaLightSceneNode(database, record));
}

Ptr<IMesh> CColladaFactory::createMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                       const TResRef<SGeometry>& record) {
    const TResRef<SMesh> meshData = record.get(SGeometry::mesh);
    SBufferSettings vertexSettings;
    SBufferSettings indexSettings;
    getMeshVertexBufferSettings(vertexSettings, database, meshData);
    getMeshIndexBufferSettings(indexSettings, database, meshData);
    const bool share = shareMeshBuffers(database, meshData);
    return Ptr<IMesh>(new CMesh(database, driver, record, vertexSettings, indexSettings, share));
}

Ptr<IMesh> CColladaFactory::createSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                              const TResRef<SController>& record, CRootSceneNode* root) {
    return Ptr<IMesh>(new CSkinnedMesh(database, driver, record, root, true));
}

Ptr<IMesh> CColladaFactory::createMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                               const TResRef<SController>& record, CRootSceneNode* root) {
    return Ptr<IMesh>(new CMorphingMesh(database, driver, record, root));
}

Ptr<scene::ISceneNode> CColladaFactory::createSkinnedMeshSceneNode(const CColladaDatabase& /*database*/,
                                                                   const Ptr<IMesh>& mesh,
                                                                   const TResRef<SNode>& record) {
    return Ptr<scene::ISceneNode>(new CSkinnedMeshSceneNode(mesh, record));
}

Ptr<IMesh> CColladaFactory::createModularSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                     const TResRef<SModularSkin>& record, CRootSceneNode* root) {
    SBufferSettings settings;
    getModularSkinBufferSettings(settings, database, {});
    const bool rebuild = getModularSkinBufferFlag(database, {}) != 0;
    return Ptr<IMesh>(new CModularSkinnedMesh(database, driver, record, root, -1, rebuild, settings));
}

Ptr<scene::ISceneNode> CColladaFactory::createModularSkinnedMeshSceneNode(const CColladaDatabase& /*database*/,
                                                                          const Ptr<IMesh>& mesh,
                                                                          const TResRef<SNode>& record) {
    return Ptr<scene::ISceneNode>(new CModularSkinnedMeshSceneNode(mesh, record));
}

Ptr<scene::ISceneNode> CColladaFactory::createMeshSceneNode(const CColladaDatabase& /*database*/,
                                                            const Ptr<IMesh>& mesh, const TResRef<SNode>& record) {
    return Ptr<scene::ISceneNode>(new CMeshSceneNode(mesh, record));
}

Ptr<video::CMaterialVertexAttributeMap>
CColladaFactory::getMaterialVertexAttributeMap(const CColladaDatabase& database, video::IVideoDriver* driver,
                                               const TResRef<SMaterialBinding>& binding, IMesh* /*mesh*/,
                                               video::CMaterial* material, uint32_t /*bufferIndex*/, bool rebuild) {
    bkf::ScopedLock hold(g_attributeMapLock);
    CResFile* file = database.getFile();
    auto* cached =
        file != nullptr ? dynamic_cast<video::CMaterialVertexAttributeMap*>(file->getCreatedObject(binding)) : nullptr;
    if (!rebuild && cached != nullptr) {
        return Ptr<video::CMaterialVertexAttributeMap>(cached);
    }
    if (driver == nullptr || material == nullptr || material->getMaterialRenderer() == nullptr ||
        attributeTableFor(binding, driver->getProfileMask()).empty()) {
        return nullptr;
    }
    // The renderer's passes read the streams of their own attributes until the pass maps join the renderer.
    const Ptr<video::CMaterialVertexAttributeMap> map =
        video::CMaterialVertexAttributeMap::allocateEmpty(material->getMaterialRenderer());
    if (cached == nullptr) {
        database.registerCreatedObject(binding, map);
    }
    return map;
}

Ptr<video::CMaterial> CColladaFactory::createMaterial(const CColladaDatabase& /*database*/,
                                                      video::IVideoDriver* /*driver*/,
                                                      const TResRef<SMaterial>& /*record*/, CRootSceneNode* /*root*/) {
    return nullptr;
}

Ptr<scene::ILODSelector> CColladaFactory::createLODSelector(const CColladaDatabase& /*database*/,
                                                            const TResRef<SController>& record) {
    const TResRef<SLODData> data = record ? record.get(SController::data).as<SLODData>() : TResRef<SLODData>();
    if (!data) {
        return nullptr;
    }
    const int32_t selectorKind = data.get(SLODData::selectorKind);
    const int32_t levelCount = data.get(SLODData::levelCount);
    const TResRef<SLODValues> values = data.get(SLODData::values);
    if ((selectorKind != 0 && selectorKind != 1) || levelCount < 1 || !values) {
        return nullptr;
    }
    // The thresholds and margins are read from the image, so their count must fit what the pointers leave.
    const auto count = static_cast<uint32_t>(levelCount - 1);
    const CResRef thresholdBytes = values.get(SLODValues::thresholds);
    const CResRef marginBytes = values.get(SLODValues::margins);
    if (count > 0 &&
        (thresholdBytes.bytes() == nullptr || marginBytes.bytes() == nullptr ||
         uint64_t{count} * 4 > thresholdBytes.bytesLeft() || uint64_t{count} * 4 > marginBytes.bytesLeft())) {
        os::Printer::logf(ELL_ERROR, "Level-of-detail controller %s: its %u levels do not fit its data.",
                          record.get(SController::name), static_cast<unsigned>(levelCount));
        return nullptr;
    }
    std::vector<float> thresholds(count);
    std::vector<float> margins(count);
    for (uint32_t i = 0; i < count; ++i) {
        thresholds[i] = decodeLittleEndian<float>(thresholdBytes.bytes() + 4 * i);
        margins[i] = decodeLittleEndian<float>(marginBytes.bytes() + 4 * i);
    }
    if (selectorKind == 0) {
        return Ptr<scene::ILODSelector>(new scene::CDistanceRangeLODSelector(thresholds.data(), margins.data(), count));
    }
    return Ptr<scene::ILODSelector>(new scene::CProjectedAreaLODSelector(thresholds.data(), margins.data(), count));
}

} // namespace vantor::collada

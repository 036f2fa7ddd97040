#include "vantor/collada/CColladaFactory.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaLightSceneNode.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/video/CMaterial.h"

namespace vantor::collada {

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
    return Ptr<CColladaCameraSceneNode>(new CColladaCameraSceneNode(database, record));
}

Ptr<scene::CLightSceneNode> CColladaFactory::createLight(const CColladaDatabase& database,
                                                         const TResRef<SLight>& record, CRootSceneNode* /*root*/) {
    return Ptr<scene::CLightSceneNode>(new CColladaLightSceneNode(database, record));
}

Ptr<video::CMaterial> CColladaFactory::createMaterial(const CColladaDatabase& /*database*/,
                                                      video::IVideoDriver* /*driver*/,
                                                      const TResRef<SMaterial>& /*record*/, CRootSceneNode* /*root*/) {
    return nullptr;
}

} // namespace vantor::collada

#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

namespace vantor::video {
class CMaterial;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::scene {
class CLightSceneNode;
class ISceneNode;
} // namespace vantor::scene

namespace vantor::collada {

class CColladaCameraSceneNode;
class CColladaDatabase;
class CRootSceneNode;

// Turns the records of a scene database into engine objects; a program derives from it to build scenes its
// own way. Every database handle carries one: the engine's default one unless the caller gives another. Each
// operation gets the handle of the database the record belongs to and the root of the scene being built.
class CColladaFactory {
public:
    CColladaFactory() = default;
    virtual ~CColladaFactory() = default;
    CColladaFactory(const CColladaFactory&) = delete;
    CColladaFactory& operator=(const CColladaFactory&) = delete;

    // The engine's factory, made on first use and kept to the end of the program.
    static CColladaFactory* getDefault();

    virtual Ptr<CRootSceneNode> createRootSceneNode(const CColladaDatabase& database);
    // A plain collada node for a node record.
    virtual Ptr<scene::ISceneNode> createNode(const CColladaDatabase& database, const TResRef<SNode>& record,
                                              CRootSceneNode* root);
    virtual Ptr<CColladaCameraSceneNode> createCamera(const CColladaDatabase& database, const TResRef<SCamera>& record,
                                                      CRootSceneNode* root);
    virtual Ptr<scene::CLightSceneNode> createLight(const CColladaDatabase& database, const TResRef<SLight>& record,
                                                    CRootSceneNode* root);
    // The instance of a material record that a scene's meshes share. The engine's factory builds none until
    // effects are built from databases.
    virtual Ptr<video::CMaterial> createMaterial(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                 const TResRef<SMaterial>& record, CRootSceneNode* root);
};

} // namespace vantor::collada

#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/IObject.h"
#include "vantor/collada/TResRef.h"
#include "vantor/scene/CEmptySceneNode.h"

namespace vantor::collada {

// Type codes of the nodes built from scene databases.
constexpr uint32_t ESNT_COLLADA_NODE = scene::makeTypeCode('d', 'a', 'e', 'n');
constexpr uint32_t ESNT_COLLADA_ROOT = scene::makeTypeCode('d', 'a', 'e', 'r');
constexpr uint32_t ESNT_COLLADA_BILLBOARD = scene::makeTypeCode('d', 'a', 'e', 'b');
constexpr uint32_t ESNT_COLLADA_CAMERA = scene::makeTypeCode('d', 'a', 'e', 'c');
constexpr uint32_t ESNT_COLLADA_LOOK_CAMERA = scene::makeTypeCode('d', 'a', 'e', 'C');
constexpr uint32_t ESNT_COLLADA_MESH = scene::makeTypeCode('d', 'a', 'e', 'm');
constexpr uint32_t ESNT_COLLADA_SKINNED_MESH = scene::makeTypeCode('d', 'a', 'e', 's');
constexpr uint32_t ESNT_COLLADA_MODULAR_SKINNED_MESH = scene::makeTypeCode('d', 'a', 'e', 'M');

// A grouping node built from a node record of a scene database. It keeps the record (used in place in the
// database image, which its handle keeps loaded) for its ids, its extra data and its stored transformation.
class CColladaSceneNode : public scene::CEmptySceneNode, public IObject {
public:
    // With a record, the name and the transformation come from it; a null record leaves the defaults.
    CColladaSceneNode(const CColladaDatabase& database, const TResRef<SNode>& record);

    // The record's id, or the empty text.
    const char* getUID() const override;
    // The record's scope id (word 2), or the empty text.
    const char* getScopeID() const override;
    // The record's extra data (word 18), or null; its first word is the user-property text.
    const void* getExtraData() const override;
    const char* getUserProperties() const override;
    uint32_t getType() const override { return ESNT_COLLADA_NODE; }
    Ptr<scene::ISceneNode> clone() override;

    // Position, rotation and scale back from the record; with recursive, the whole subtree's too.
    void resetTransformation(bool recursive) override;
    // The union of the children's boxes, each transformed by the child's relative transformation, over the
    // children that are meshes, billboards and plain collada nodes (the last two updated the same way first).
    // Without such children the box stays as it is.
    virtual void updateBoundingBoxFromChildren();

    const TResRef<SNode>& getNodeRecord() const { return m_record; }

private:
    void applyRecordTransformation();

    TResRef<SNode> m_record;
};

} // namespace vantor::collada

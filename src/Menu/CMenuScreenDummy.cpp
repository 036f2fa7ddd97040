/*
 * Reads a placement record in full and checks it before touching any member, so a failed load
 * leaves the object's id, name, duration and node unchanged.
 */
#include "Menu/CMenuScreenDummy.h"

#include "Data/CDataStream.h"
#include "Menu/MenuSceneRecord.h"
#include "Menu/MenuTemplate.h"

#include "vantor/scene/ISceneNode.h"

bool CMenuScreenDummy::Load(CDataStream& stream) {
    CTemplateMenuScreenDummy dummy;
    record::Read(stream, dummy);
    if (!IsMenuRecordWhole(stream)) {
        return false;
    }
    SetId(dummy.base.id);
    m_duration = dummy.duration;
    m_name = dummy.name;
    m_sceneNode = BuildMenuSceneNode(dummy.base, dummy.mesh, "placement");
    return true;
}

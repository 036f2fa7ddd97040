#include "Level/CAiRegionObject.h"

#include "Level/CLevel.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBuiltinBox.h"

void CAiRegionObject::Load(CDataStream& stream) {
    m_placement.Read(stream);
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectLibrary() : nullptr;
    m_region = library != nullptr ? ComponentDataCast<CComponentBuiltinBox>(
                                        library->GetComponentData(kRegionTemplateId, CComponentBuiltinBox::kTypeId))
                                  : nullptr;
}

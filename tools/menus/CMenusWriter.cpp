#include "tools/menus/CMenusWriter.h"

#include "Objects/Records/CComponentLevelProperties.h"

CMenusWriter& CMenusWriter::AddScreen(int32_t id, int32_t overlayScreenId, const std::string& script) {
    CTemplateSimpleScreen screen;
    screen.id = id;
    screen.overlayScreenId = overlayScreenId;
    screen.script = script.c_str();
    return AddScreen(screen);
}

CMenusWriter& CMenusWriter::AddScreen(const CTemplateSimpleScreen& screen) {
    return AddWidget(IMenuObject::kKindScreen, screen);
}

CMenusWriter& CMenusWriter::AddScreen2d(int32_t id) {
    return AddRaw(kKindScreen2d, [id](CDataStream& stream) { stream.WriteInt(id); });
}

CMenusWriter& CMenusWriter::AddCardPlacements(const std::string& name, int32_t firstId, int32_t durationMs) {
    const float depths[] = {kFrontCardY * 0.8f, kFrontCardY, kFrontCardY * 1.4f, kFrontCardY * 1.8f};
    for (int32_t level = 0; level < 4; ++level) {
        CTemplateMenuScreenDummy placement;
        placement.base.id = firstId + level;
        placement.base.position = vantor::core::vector3df(0.0f, depths[level], 0.0f);
        placement.duration = durationMs;
        placement.name = name.c_str();
        AddWidget(CMenuScreenDummy::kKind, placement);
    }
    return *this;
}

CMenusWriter& CMenusWriter::AddRaw(int32_t kind, const std::function<void(CDataStream&)>& body) {
    m_container.AddBody(kind, body);
    return *this;
}

CMenusWriter& CMenusWriter::AddMenuScript(int32_t id, const std::string& script) {
    CComponentLevelProperties properties;
    properties.id = id;
    properties.levelScript = script.c_str();
    return AddRaw(kKindLevelProperties, [&properties](CDataStream& stream) { properties.Write(stream); });
}

CMenusWriter& CMenusWriter::SetRecordCount(int32_t count) {
    m_container.SetProgressTotal(count);
    return *this;
}

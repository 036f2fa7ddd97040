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

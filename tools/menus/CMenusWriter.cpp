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

CMenusWriter& CMenusWriter::AddCardPlacements(const std::string& name, int32_t firstId, int32_t durationMs,
                                              float frontCardY) {
    const float depths[] = {frontCardY * 0.8f, frontCardY, frontCardY * 1.4f, frontCardY * 1.8f};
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

CMenusWriter& CMenusWriter::AddMenuCamera(int32_t id, const std::string& name) {
    CTemplateMenuCamera camera;
    camera.base.id = id;
    camera.base.position = vantor::core::vector3df(0.0f, -6.0f, 0.0f);
    camera.name = name.c_str();
    return AddWidget(CMenuCamera::kKind, camera);
}

CMenusWriter& CMenusWriter::AddBackground(int32_t id, const std::string& sceneFile,
                                          const vantor::core::vector3df& position,
                                          const vantor::core::vector3df& scale) {
    CTemplateMenuBackground3d background;
    background.base.id = id;
    background.base.position = position;
    background.base.scale = scale;
    background.mesh.fileName = sceneFile.c_str();
    return AddWidget(CMenuBackground3d::kKind, background);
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

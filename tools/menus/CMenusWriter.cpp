/*
 * Turns screens, cameras, backgrounds and scripts into records of a level container, in the order
 * of the calls. The adders fill a template or a small body and pass it through AddWidget or AddRaw
 * to the container, and return the writer so that calls can be chained. CutDataEnd stands apart:
 * it works on the bytes of a finished file and touches no writer.
 */
#include "tools/menus/CMenusWriter.h"

#include "Objects/Records/CComponentLevelProperties.h"

#include <algorithm>
#include <cstdint>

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
    // With the default front card at 766.548 the depths are about 613.2, 766.5, 1073.2 and 1379.8.
    // The four records take the ids firstId to firstId + 3.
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
    // The body holds a reference to the local record, so it must run before this method returns.
    return AddRaw(kKindLevelProperties, [&properties](CDataStream& stream) { properties.Write(stream); });
}

CMenusWriter& CMenusWriter::SetRecordCount(int32_t count) {
    // Changes only the count that is written; no record is added or dropped.
    m_container.SetProgressTotal(count);
    return *this;
}

std::string CMenusWriter::CutDataEnd(const std::string& file, int bytes) {
    // "DICT", the table's offset (32 bits, big-endian) and the wide-strings byte.
    constexpr size_t kDictionaryHeader = 9;
    // A negative count cuts nothing.
    const size_t cut = static_cast<size_t>(std::max(bytes, 0));
    if (file.size() < kDictionaryHeader || file.compare(0, 4, "DICT") != 0) {
        return file.substr(0, file.size() - std::min(cut, file.size()));
    }
    uint32_t table = 0;
    for (size_t i = 4; i < 8; ++i) {
        table = table << 8 | static_cast<uint8_t>(file[i]);
    }
    // An offset past the end of the file is taken as the file's end, which leaves an empty table.
    table = std::min<uint32_t>(table, static_cast<uint32_t>(file.size()));
    // With the table at 100 in a file of 130 bytes, cutting 4 gives a data end of 96 and a file of
    // 126 bytes. A cut larger than the data stops at 9, right behind the header; the inner minimum
    // keeps the unsigned subtraction from wrapping.
    const uint32_t dataEnd = std::max<uint32_t>(table - std::min<uint32_t>(static_cast<uint32_t>(cut), table),
                                                static_cast<uint32_t>(kDictionaryHeader));
    // If the offset points inside the header, the rest is taken from byte 9 on, so no header byte
    // is written twice.
    std::string cutFile = file.substr(0, dataEnd) + file.substr(std::max(table, dataEnd));
    // Puts the new offset back highest byte first, as it was read: 96 becomes 0, 0, 0, 96.
    for (size_t i = 0; i < 4; ++i) {
        cutFile[4 + i] = static_cast<char>(dataEnd >> (24 - 8 * i) & 0xFF);
    }
    return cutFile;
}

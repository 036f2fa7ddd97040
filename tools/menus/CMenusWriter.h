#pragma once

#include "Menu/CMenuCamera.h"
#include "Menu/CMenuObject3d.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreenDummy.h"
#include "Objects/ComponentRecord.h"
#include "tools/level/CLevelContainerWriter.h"

#include <cstdint>
#include <string>

// Writes small menu containers ("menus.lvc"): the level container framing with the record count the
// manager reads before the records, screens, 2-D screens and widget records from their templates.
class CMenusWriter {
public:
    // The distance along +Y at which the menu camera (y = -6, vertical field of view 45 degrees) sees a
    // 640-unit card fill its height: 320 / tan(22.5 degrees) - 6.
    static constexpr float kFrontCardY = 766.548f;
    // The same for a menu camera record at y = -6 on a 960 x 640 screen, whose vertical field of view is
    // 72 degrees there: 320 / tan(36 degrees) - 6.
    static constexpr float kRecordCameraFrontCardY = 434.441f;
    static constexpr int32_t kKindLevelProperties = 58;
    static constexpr int32_t kKindScreen2d = 31011;

    explicit CMenusWriter(bool dictionary = true) : m_container(dictionary) {}

    // A screen with that id: no sprites, no script, no overlay unless given.
    CMenusWriter& AddScreen(int32_t id, int32_t overlayScreenId = -1, const std::string& script = {});
    CMenusWriter& AddScreen(const CTemplateSimpleScreen& screen);
    CMenusWriter& AddScreen2d(int32_t id);
    // A widget record of that kind written from its template (MenuTemplate.h).
    template <class Template> CMenusWriter& AddWidget(int32_t kind, const Template& widget) {
        m_container.AddBody(kind, [&widget](CDataStream& stream) { record::Write(stream, widget); });
        return *this;
    }
    // The four placements (levels 0 to 3, in that order) of the screens of that name, each a bare node
    // facing the menu camera (which stands at y = -6 looking along +Y): the way in in front of the
    // front card, the front card filling the camera's view, then two steps back. Each move takes the ms.
    CMenusWriter& AddCardPlacements(const std::string& name, int32_t firstId, int32_t durationMs,
                                    float frontCardY = kFrontCardY);
    // A menu camera record at (0, -6, 0) looking along +Y (the cards' camera).
    CMenusWriter& AddMenuCamera(int32_t id, const std::string& name);
    // A 3-D background record of the scene file at the position with the scale; the first camera inside the
    // file looks at it.
    CMenusWriter& AddBackground(int32_t id, const std::string& sceneFile,
                                const vantor::core::vector3df& position = {0.0f, 0.0f, 0.0f},
                                const vantor::core::vector3df& scale = {1.0f, 1.0f, 1.0f});
    // A record of that kind with the body the function writes (none for a bare kind).
    CMenusWriter& AddRaw(int32_t kind, const std::function<void(CDataStream&)>& body = {});
    // The level properties record whose script runs as the chunk "menu".
    CMenusWriter& AddMenuScript(int32_t id, const std::string& script);
    // The record count written before the records (default: the number of records).
    CMenusWriter& SetRecordCount(int32_t count);

    // The file's bytes, with the end marker unless told otherwise.
    std::string Build(bool withEndMarker = true) { return m_container.Build(withEndMarker); }

    // The file with its data ending that many bytes sooner: a "DICT" file loses the last bytes of its data
    // and keeps its string table right after them (the header names the table's new offset), so that the
    // last record runs on into the table; a file with inline strings is cut that much short. Never
    // shorter than the header.
    static std::string CutDataEnd(const std::string& file, int bytes);

private:
    CLevelContainerWriter m_container;
};

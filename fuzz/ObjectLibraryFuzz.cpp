// Loads arbitrary bytes as an object library ("gol.bin"), then builds an object of every template,
// from the template alone and from a level record made of the same bytes. Neither may read outside
// the data, a library that did not load must be empty, and a level record is refused only for a
// template that was dropped, ending its stream.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

int FuzzObjectLibrary(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    static const bool registered = [] {
        RegisterComponentRecords();
        RegisterObjectComponents();
        return true;
    }();
    (void)registered;

    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CGameObjectManager library(0, stream);
    if (!library.IsLoaded()) {
        RequireProperty(library.GetTemplate(0) == nullptr && library.GetComponentData(0, 0) == nullptr,
                        "a failed load is empty");
        return 0;
    }

    std::vector<int32_t> templateIds;
    library.ForEachTemplateWithComponent(0, [&](int32_t id, IComponentData*) { templateIds.push_back(id); });
    for (int32_t id = 0; id < 16; ++id) {
        templateIds.push_back(id);
    }
    for (const int32_t templateId : templateIds) {
        std::unique_ptr<CGameObject> alone(library.CreateObject(templateId, nullptr, nullptr));
        CDataStream level(bytes.data(), static_cast<int>(bytes.size()), false);
        std::unique_ptr<CGameObject> placed(library.CreateObjectFromStream(templateId, level, nullptr));
        RequireProperty(level.GetPosition() >= 0 && level.GetPosition() <= level.GetSize(),
                        "level position inside the data");
        RequireProperty(placed != nullptr || level.HasOverrun(), "a refused level record ends its stream");
        RequireProperty(placed != nullptr || library.GetTemplate(templateId) == nullptr,
                        "only a dropped template refuses");
    }
    return 0;
}

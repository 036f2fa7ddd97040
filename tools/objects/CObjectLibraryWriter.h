#pragma once

#include "Objects/IComponentData.h"

class CGameObjectManager;

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Writes object libraries ("gol.bin") from component data records, with the records' own writers, so
// tests and the sample bundle build their libraries at run time in the exact format the game reads.
class CObjectLibraryWriter {
public:
    struct SComponent {
        int32_t typeId;
        bool shared;
        // Null writes no record for the entry (an id the game has no record for).
        std::unique_ptr<IComponentData> record;
    };

    struct STemplate {
        int32_t id = 0;
        std::string name;
        std::vector<int32_t> list;
        std::vector<SComponent> components;

        // Adds an entry of the record's type id with a copy of the record.
        STemplate& Add(const IComponentData& record, bool shared);
        // Adds an entry without a record.
        STemplate& AddEmpty(int32_t typeId, bool shared);
    };

    // Templates are written in the order they are added; the entry table follows that order.
    STemplate& AddTemplate(int32_t id, std::string name = {});
    // The first template of the id, or null (a reference from AddTemplate does not outlive the next one).
    const STemplate* FindTemplate(int32_t id) const;

    // The file's bytes: a narrow "DICT" stream when dictionary is set, else plain with inline strings.
    std::string Build(bool dictionary = true) const;
    // The built library read by an object manager of that kind, as the game reads "gol.bin".
    std::unique_ptr<CGameObjectManager> BuildManager(int32_t kind = 0) const;

private:
    std::vector<STemplate> m_templates;
};

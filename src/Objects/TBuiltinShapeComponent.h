#pragma once

#include "Data/CDataStream.h"
#include "Objects/IComponent.h"
#include "Objects/IComponentData.h"

// The pattern of the built-in shape behaviours (box, plane, cylinder): they do nothing each frame and
// carry their shape's record, embedded, for the components that build volumes from it (triggers,
// damage zones, multiplayer visibility). Readers of the shape read the embedded record.
template <class Record> class TBuiltinShapeComponent : public IComponent {
public:
    using IComponent::IComponent;

    // Reads the record from the level record's stream; for an object that shares its template's
    // record (no stream) the template's record is copied, so the shape is the same either way.
    void CreateData(CDataStream* stream) override {
        if (stream != nullptr) {
            m_record.Read(*stream);
        } else if (const Record* shared = ComponentDataCast<Record>(m_data)) {
            m_record = *shared;
        }
    }
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return Record::kTypeId; }

    const Record& GetRecord() const { return m_record; }

protected:
    Record m_record;
};

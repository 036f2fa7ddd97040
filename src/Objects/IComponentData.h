#pragma once

#include <cstdint>

class CDataStream;

// Base of the component data classes (CComponent...): the designer data of one component type id,
// read from the object library or from a level record. It has no fields of its own. Every data class
// is declared through TComponentData (ComponentRecord.h), which implements these operations from the
// class's one field table, so a holder can read, write, copy and destroy any data object without
// knowing its class.
class IComponentData {
public:
    virtual ~IComponentData() = default;

    // The component type id (0 to 181) whose record this is.
    virtual int32_t GetTypeId() const = 0;
    // Reads the record's fields in declaration order from the stream's position.
    virtual void Read(CDataStream& stream) = 0;
    virtual void Write(CDataStream& stream) const = 0;
    // A new data object of the same class with the same values (strings and lists copied).
    virtual IComponentData* Clone() const = 0;
};

// The data object as its class when it is a record of that class's type id, else null.
template <class T> T* ComponentDataCast(IComponentData* data) {
    return data != nullptr && data->GetTypeId() == T::kTypeId ? static_cast<T*>(data) : nullptr;
}
template <class T> const T* ComponentDataCast(const IComponentData* data) {
    return data != nullptr && data->GetTypeId() == T::kTypeId ? static_cast<const T*>(data) : nullptr;
}

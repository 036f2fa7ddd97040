/*
 * Makes component records filled with predictable values and compares two records field by field,
 * with no code for any single record class. Both jobs walk the field layout that the game's table
 * holds for a class: SFiller writes along it and Equal reads along it, each calling itself for
 * arrays, lists and nested records. FindRecordClass supplies the table entry, whose fields
 * function and layout must be used together, because the layout's offsets count from the address
 * that function returns.
 */
#include "tools/objects/SampleComponentRecords.h"

#include "Objects/ComponentRecord.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include <algorithm>
#include <string>

namespace {

using record::EFieldKind;
using record::SFieldLayout;

unsigned char* At(void* value, std::size_t offset) {
    return static_cast<unsigned char*>(value) + offset;
}
const unsigned char* At(const void* value, std::size_t offset) {
    return static_cast<const unsigned char*>(value) + offset;
}

// Gives each field the next value of the counter, in stream order.
struct SFiller {
    // Starts afresh for each record made, so the same type id and list size give the same values
    // again.
    int32_t counter = 1;
    // Applies to nested lists too: with 2, a list of lists holds four inner elements. It must not
    // be negative, as the cast to size_t would turn it into a huge count.
    int listSize = 1;

    // The layout's kind decides the cast, so value must really point to a field of that kind. A
    // record of an int, a bool and a float gets 1, false and 3.25.
    void Fill(void* value, const SFieldLayout& layout) {
        switch (layout.kind) {
        case EFieldKind::Bool:
            *static_cast<bool*>(value) = (counter++ % 2) != 0;
            break;
        // The product wraps at 256: a counter of 7 gives 259, stored as 3. As 37 is odd, 256
        // consecutive counters give 256 different bytes.
        case EFieldKind::Byte:
            *static_cast<uint8_t*>(value) = static_cast<uint8_t>(counter++ * 37);
            break;
        case EFieldKind::Int:
            *static_cast<int32_t*>(value) = counter++;
            break;
        case EFieldKind::Float:
            FillFloat(*static_cast<float*>(value));
            break;
        case EFieldKind::String:
            *static_cast<vantor::core::stringc*>(value) = ("s" + std::to_string(counter++)).c_str();
            break;
        case EFieldKind::Vector3: {
            auto& vector = *static_cast<vantor::core::vector3df*>(value);
            FillFloat(vector.X);
            FillFloat(vector.Y);
            FillFloat(vector.Z);
            break;
        }
        case EFieldKind::Quaternion: {
            auto& quaternion = *static_cast<vantor::core::quaternion*>(value);
            FillFloat(quaternion.X);
            FillFloat(quaternion.Y);
            FillFloat(quaternion.Z);
            FillFloat(quaternion.W);
            break;
        }
        case EFieldKind::Array:
            for (std::size_t i = 0; i < layout.count; ++i) {
                Fill(At(value, i * layout.stride), *layout.element);
            }
            break;
        case EFieldKind::List: {
            // Resizing comes before asking for the elements, since it may move their storage.
            layout.list->resize(value, static_cast<std::size_t>(listSize));
            auto* elements = static_cast<unsigned char*>(layout.list->elements(value));
            for (int i = 0; i < listSize; ++i) {
                Fill(elements + static_cast<std::size_t>(i) * layout.stride, *layout.element);
            }
            break;
        }
        case EFieldKind::Record:
            for (const SFieldLayout& field : layout.record->fields) {
                Fill(At(value, field.offset), field);
            }
            break;
        }
    }

    // A quarter is exact in binary, so the value can be compared without tolerance, and a float
    // that lost its fraction on the way shows up as different.
    void FillFloat(float& value) { value = static_cast<float>(counter++) + 0.25f; }
};

template <class T> bool Same(const void* a, const void* b) {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

// Stops at the first difference. Both pointers must be to values of this one layout; floats have
// to match exactly.
bool Equal(const void* a, const void* b, const SFieldLayout& layout) {
    switch (layout.kind) {
    case EFieldKind::Bool:
        return Same<bool>(a, b);
    case EFieldKind::Byte:
        return Same<uint8_t>(a, b);
    case EFieldKind::Int:
        return Same<int32_t>(a, b);
    case EFieldKind::Float:
        return Same<float>(a, b);
    case EFieldKind::String:
        return Same<vantor::core::stringc>(a, b);
    case EFieldKind::Vector3:
        return Same<vantor::core::vector3df>(a, b);
    // Compares the components, not the rotation: a quaternion and its negative count as different.
    case EFieldKind::Quaternion: {
        const auto& x = *static_cast<const vantor::core::quaternion*>(a);
        const auto& y = *static_cast<const vantor::core::quaternion*>(b);
        return x.X == y.X && x.Y == y.Y && x.Z == y.Z && x.W == y.W;
    }
    case EFieldKind::Array:
        for (std::size_t i = 0; i < layout.count; ++i) {
            if (!Equal(At(a, i * layout.stride), At(b, i * layout.stride), *layout.element)) {
                return false;
            }
        }
        return true;
    case EFieldKind::List: {
        // The sizes are compared first, so the loop cannot run past the end of the shorter list;
        // two empty lists are equal.
        const std::size_t count = layout.list->size(a);
        if (count != layout.list->size(b)) {
            return false;
        }
        const auto* x = static_cast<const unsigned char*>(layout.list->elements(a));
        const auto* y = static_cast<const unsigned char*>(layout.list->elements(b));
        for (std::size_t i = 0; i < count; ++i) {
            if (!Equal(x + i * layout.stride, y + i * layout.stride, *layout.element)) {
                return false;
            }
        }
        return true;
    }
    case EFieldKind::Record:
        for (const SFieldLayout& field : layout.record->fields) {
            if (!Equal(At(a, field.offset), At(b, field.offset), field)) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// The sample of every declared record class comes from the game's table of them, so a class with a
// registration has a sample.
const SComponentRecordClass* FindRecordClass(int32_t typeId) {
    for (const SComponentRecordClass& recordClass : GetComponentRecordClasses()) {
        if (recordClass.typeId == typeId) {
            // Points into the table itself, so the result is good for as long as the table stays
            // in place.
            return &recordClass;
        }
    }
    return nullptr;
}

} // namespace

std::unique_ptr<IComponentData> MakeSampleRecord(int32_t typeId, int listSize) {
    const SComponentRecordClass* recordClass = FindRecordClass(typeId);
    // An id without a table entry gives null, which callers have to check.
    if (recordClass == nullptr) {
        return nullptr;
    }
    std::unique_ptr<IComponentData> data(recordClass->make());
    SFiller filler;
    filler.listSize = listSize;
    filler.Fill(recordClass->fields(data.get()), recordClass->layout());
    return data;
}

bool RecordsEqual(const IComponentData& a, const IComponentData& b) {
    const SComponentRecordClass* recordClass = FindRecordClass(a.GetTypeId());
    // The types must agree before Equal runs, because b is read with the layout of a. A type
    // without a table entry gives false even when a record is compared with itself.
    if (recordClass == nullptr || a.GetTypeId() != b.GetTypeId()) {
        return false;
    }
    // Only read: the table's address function takes the object as its mutable base.
    return Equal(recordClass->fields(const_cast<IComponentData*>(&a)),
                 recordClass->fields(const_cast<IComponentData*>(&b)), recordClass->layout());
}

std::vector<int32_t> GetSampleRecordTypeIds() {
    std::vector<int32_t> ids;
    for (const SComponentRecordClass& recordClass : GetComponentRecordClasses()) {
        ids.push_back(recordClass.typeId);
    }
    // Sorting makes the result independent of the order of the table.
    std::sort(ids.begin(), ids.end());
    return ids;
}

#pragma once

// How component data records are declared.
//
// A record is a plain struct whose fields are listed once, in stream order, by a static Fields()
// that returns RecordFields<member pointers...>(). The reader, the writer, the copy and the byte size
// all come from that one list, so they cannot drift apart. A data class derives from
// TComponentData<itself, type id>; an element record of a list (CContainer...) is a plain struct
// with the same Fields() and no base:
//
//   struct CContainerLink {
//       int32_t link = 0;
//       static constexpr auto Fields() { return RecordFields<&CContainerLink::link>(); }
//   };
//
//   class CComponentPatrolPoint : public TComponentData<CComponentPatrolPoint, 9> {
//   public:
//       int32_t id = 0;
//       vantor::core::vector3df position;
//       std::vector<CContainerLink> links;
//       static constexpr auto Fields() {
//           return RecordFields<&CComponentPatrolPoint::id, &CComponentPatrolPoint::position,
//                               &CComponentPatrolPoint::links>();
//       }
//   };
//
// Field types and how the stream holds them (numbers big-endian, through CDataStream):
//   int32_t                  4 bytes
//   float                    4 bytes
//   bool                     1 byte; any non-zero byte reads as true
//   uint8_t                  1 byte kept as read
//   vantor::core::stringc    ReadString: a 4-byte dictionary index, or without a dictionary a
//                            4-byte count and 4 bytes per character
//   vantor::core::vector3df  3 floats (x, y, z)
//   vantor::core::quaternion 4 floats (x, y, z, w)
//   std::array<T, N>         N times T, no count (fixed groups such as four clip pairs)
//   std::vector<T>           a 4-byte count, then the elements in index order; T is any of the
//                            above or an element record. The count is checked against the bytes
//                            left before anything is allocated.
// Records with no fields return RecordFields<>() and read nothing. A record, array or list element
// without strings or lists has a fixed size: its bytes are bound-checked once and decoded without
// further checks, and near the end it is read field by field, which gives the same zeros and overrun.
// A new data class gets its line in the table of RegisterComponentRecords.cpp, which registers it with
// the component factory and gives it a sample (tools/objects/SampleComponentRecords.cpp), through which
// the object-library tests and fuzz seeds cover every record.

#include "Data/CDataStream.h"
#include "Objects/IComponentData.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// The field list of a record: its member pointers in stream order, carried in the type. A list of
// template arguments costs the compiler far less than a std::tuple of them, which every record header
// used to instantiate.
template <auto... Members> struct SRecordFieldList {};
template <auto... Members> constexpr SRecordFieldList<Members...> RecordFields() {
    return {};
}

// How records are read, written and sized: each field type is described once, at first use, by a
// layout (its kind, its place in the record, the layout of its elements or fields), and one reader,
// one writer and one sizer walk those layouts. Only the small layout builder is a template per record,
// so the 150 and more record classes cost the compiler little; they used to be unrolled into their
// own reader and writer each, which took minutes to compile.
namespace record {

// How strings are counted by ByteSize: as dictionary indices or inline.
enum class EStrings { Dictionary, Inline };

template <class T> struct IsStdVector : std::false_type {};
template <class T, class A> struct IsStdVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsStdArray : std::false_type {};
template <class T, std::size_t N> struct IsStdArray<std::array<T, N>> : std::true_type {};

template <class T>
concept Record = requires {
    T::Fields();
};

template <class T> inline constexpr bool kUnsupportedField = false;

// The field type behind a member pointer.
template <class P> struct MemberTypeOf;
template <class C, class M> struct MemberTypeOf<M C::*> { using Type = M; };
template <class P> using MemberType = typename MemberTypeOf<P>::Type;

template <class R, class Visit, auto... Members>
void ForEachFieldIn(R& record, Visit& visit, SRecordFieldList<Members...>) {
    (visit(record.*Members), ...);
}

// Calls visit(field) for each field of the record, in stream order.
template <Record R, class Visit> void ForEachField(R& record, Visit&& visit) {
    ForEachFieldIn(record, visit, std::remove_cv_t<R>::Fields());
}

enum class EFieldKind : uint8_t { Bool, Byte, Int, Float, String, Vector3, Quaternion, Array, List, Record };

struct SFieldLayout;

// A record's fields in stream order.
struct SRecordLayout {
    std::vector<SFieldLayout> fields;
};

// The std::vector operations of one element type, through which the reader sizes and walks a list.
struct SListOperations {
    std::size_t (*size)(const void* list);
    void (*resize)(void* list, std::size_t count);
    void* (*elements)(const void* list);
};

// One field type and, inside a record, the field's place.
struct SFieldLayout {
    EFieldKind kind = EFieldKind::Int;
    // Bytes from the start of the enclosing record; 0 for a value on its own or a list element.
    std::size_t offset = 0;
    // The fewest bytes a value can take in a stream (a string or a list at least its 4-byte index or
    // count); list counts are checked against the bytes left with it.
    int minByteSize = 0;
    // No string and no list anywhere inside: the bytes can be bound-checked once and decoded.
    bool fixedSize = true;
    // Array: the element count. Array and List: the bytes from one element to the next.
    std::size_t count = 0;
    std::size_t stride = 0;
    const SFieldLayout* element = nullptr; // Array and List
    const SListOperations* list = nullptr; // List
    const SRecordLayout* record = nullptr; // Record
};

// The walkers over layouts; value points at an object of the layout's type.
void ReadValue(CDataStream& stream, void* value, const SFieldLayout& layout);
void WriteValue(CDataStream& stream, const void* value, const SFieldLayout& layout);
int64_t ValueByteSize(const void* value, const SFieldLayout& layout, EStrings strings);

template <class T> const SFieldLayout& LayoutOf();

template <class E> const SListOperations& ListOperationsOf() {
    static const SListOperations operations = {
        [](const void* list) { return static_cast<const std::vector<E>*>(list)->size(); },
        [](void* list, std::size_t count) { static_cast<std::vector<E>*>(list)->resize(count); },
        [](const void* list) -> void* { return const_cast<E*>(static_cast<const std::vector<E>*>(list)->data()); }};
    return operations;
}

template <class R, class Member> SFieldLayout FieldAt(const R& sample, Member member) {
    SFieldLayout field = LayoutOf<MemberType<Member>>();
    field.offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&(sample.*member)) -
                                            reinterpret_cast<const unsigned char*>(&sample));
    return field;
}

template <class R, auto... Members> SRecordLayout MakeRecordLayout(SRecordFieldList<Members...>) {
    // The offsets are measured on a default-made record.
    const R sample{};
    return SRecordLayout{{FieldAt<R>(sample, Members)...}};
}

template <class T> SFieldLayout MakeLayout() {
    SFieldLayout layout;
    if constexpr (std::is_same_v<T, bool>) {
        layout.kind = EFieldKind::Bool;
        layout.minByteSize = 1;
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        layout.kind = EFieldKind::Byte;
        layout.minByteSize = 1;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        layout.kind = EFieldKind::Int;
        layout.minByteSize = 4;
    } else if constexpr (std::is_same_v<T, float>) {
        layout.kind = EFieldKind::Float;
        layout.minByteSize = 4;
    } else if constexpr (std::is_same_v<T, vantor::core::stringc>) {
        layout.kind = EFieldKind::String;
        layout.minByteSize = 4;
        layout.fixedSize = false;
    } else if constexpr (std::is_same_v<T, vantor::core::vector3df>) {
        layout.kind = EFieldKind::Vector3;
        layout.minByteSize = 12;
    } else if constexpr (std::is_same_v<T, vantor::core::quaternion>) {
        layout.kind = EFieldKind::Quaternion;
        layout.minByteSize = 16;
    } else if constexpr (IsStdArray<T>::value) {
        using Element = typename T::value_type;
        layout.kind = EFieldKind::Array;
        layout.element = &LayoutOf<Element>();
        layout.count = std::tuple_size_v<T>;
        layout.stride = sizeof(Element);
        layout.minByteSize = static_cast<int>(layout.count) * layout.element->minByteSize;
        layout.fixedSize = layout.element->fixedSize;
    } else if constexpr (IsStdVector<T>::value) {
        using Element = typename T::value_type;
        static_assert(!std::is_same_v<Element, bool>, "a list of bools has no element storage to walk");
        layout.kind = EFieldKind::List;
        layout.element = &LayoutOf<Element>();
        layout.list = &ListOperationsOf<Element>();
        layout.stride = sizeof(Element);
        layout.minByteSize = 4;
        layout.fixedSize = false;
    } else if constexpr (Record<T>) {
        static const SRecordLayout record = MakeRecordLayout<T>(T::Fields());
        layout.kind = EFieldKind::Record;
        layout.record = &record;
        for (const SFieldLayout& field : record.fields) {
            layout.minByteSize += field.minByteSize;
            layout.fixedSize = layout.fixedSize && field.fixedSize;
        }
    } else {
        static_assert(kUnsupportedField<T>, "this field type has no stream form");
    }
    return layout;
}

// The layout of a type, made once (thread-safe) at its first use.
template <class T> const SFieldLayout& LayoutOf() {
    static const SFieldLayout layout = MakeLayout<T>();
    return layout;
}

template <class T> void Read(CDataStream& stream, T& value) {
    ReadValue(stream, &value, LayoutOf<T>());
}

template <class T> void Write(CDataStream& stream, const T& value) {
    WriteValue(stream, &value, LayoutOf<T>());
}

// The bytes the value takes in a stream whose strings have the given form.
template <class T> int64_t ByteSize(const T& value, EStrings strings) {
    return ValueByteSize(&value, LayoutOf<T>(), strings);
}

} // namespace record

// Base of every data class: implements the data-object operations from the class's Fields().
template <class Derived, int32_t TypeId> class TComponentData : public IComponentData {
public:
    static constexpr int32_t kTypeId = TypeId;

    int32_t GetTypeId() const override { return TypeId; }
    void Read(CDataStream& stream) override { record::Read(stream, static_cast<Derived&>(*this)); }
    void Write(CDataStream& stream) const override { record::Write(stream, static_cast<const Derived&>(*this)); }
    IComponentData* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }

    // The record reader of the class, for callers that hold the class itself.
    static void Load(Derived& data, CDataStream& stream) { record::Read(stream, data); }
};

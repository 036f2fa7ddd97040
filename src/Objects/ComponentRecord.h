#pragma once

// How component data records are declared.
//
// A record is a plain struct whose fields are listed once, in stream order, by a static Fields()
// that returns RecordFields(member pointers...). The reader, the writer, the copy and the byte size
// all come from that one list, so they cannot drift apart. A data class derives from
// TComponentData<itself, type id>; an element record of a list (CContainer...) is a plain struct
// with the same Fields() and no base:
//
//   struct CContainerLink {
//       int32_t link = 0;
//       static constexpr auto Fields() { return RecordFields(&CContainerLink::link); }
//   };
//
//   class CComponentPatrolPoint : public TComponentData<CComponentPatrolPoint, 9> {
//   public:
//       int32_t id = 0;
//       vantor::core::vector3df position;
//       std::vector<CContainerLink> links;
//       static constexpr auto Fields() {
//           return RecordFields(&CComponentPatrolPoint::id, &CComponentPatrolPoint::position,
//                               &CComponentPatrolPoint::links);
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
// Records with no fields return RecordFields() and read nothing. A record, array or list element
// without strings or lists has a fixed size: its bytes are bound-checked once and decoded without
// further checks, and near the end it is read field by field, which gives the same zeros and overrun.
// A new data class is registered with RegisterComponentData<T>() (ComponentFactory.h), in
// RegisterComponentRecords, and gets a sample in tools/objects/SampleComponentRecords.cpp, through which
// the object-library tests and fuzz seeds cover every record.

#include "Data/CDataStream.h"
#include "Objects/IComponentData.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

// The field list of a record: its member pointers in stream order.
template <class... Members> constexpr std::tuple<Members...> RecordFields(Members... members) {
    return std::tuple<Members...>(members...);
}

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

// The fewest bytes a value of the type can take in a stream (a string or a list at least its 4-byte
// index or count). Used to check list counts against the bytes left.
template <class T> constexpr int MinByteSize() {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, uint8_t>) {
        return 1;
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                         std::is_same_v<T, vantor::core::stringc> || IsStdVector<T>::value) {
        return 4;
    } else if constexpr (std::is_same_v<T, vantor::core::vector3df>) {
        return 12;
    } else if constexpr (std::is_same_v<T, vantor::core::quaternion>) {
        return 16;
    } else if constexpr (IsStdArray<T>::value) {
        return static_cast<int>(std::tuple_size_v<T>) * MinByteSize<typename T::value_type>();
    } else if constexpr (Record<T>) {
        return std::apply([](auto... members) { return (0 + ... + MinByteSize<MemberType<decltype(members)>>()); },
                          T::Fields());
    } else {
        static_assert(kUnsupportedField<T>, "this field type has no stream form");
        return 0;
    }
}

// True for a type whose stream form has a fixed size (no string, no list anywhere in it): its bytes
// can be bound-checked once and decoded without further checks.
template <class T> constexpr bool IsFixedSize() {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t> ||
                  std::is_same_v<T, float> || std::is_same_v<T, vantor::core::vector3df> ||
                  std::is_same_v<T, vantor::core::quaternion>) {
        return true;
    } else if constexpr (IsStdArray<T>::value) {
        return IsFixedSize<typename T::value_type>();
    } else if constexpr (Record<T>) {
        return std::apply([](auto... members) { return (true && ... && IsFixedSize<MemberType<decltype(members)>>()); },
                          T::Fields());
    } else {
        return false;
    }
}

// Calls visit(field) for each field of the record, in stream order.
template <Record R, class Visit> void ForEachField(R& record, Visit&& visit) {
    std::apply([&](auto... members) { (visit(record.*members), ...); }, std::remove_cv_t<R>::Fields());
}

// Decodes a fixed-size value from bytes taken from the stream at once (CDataStream::TakeFixed).
template <class T> void Decode(const char*& bytes, T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t> ||
                  std::is_same_v<T, float>) {
        CDataStream::DecodeField(bytes, value);
    } else if constexpr (std::is_same_v<T, vantor::core::vector3df>) {
        CDataStream::DecodeField(bytes, value.X);
        CDataStream::DecodeField(bytes, value.Y);
        CDataStream::DecodeField(bytes, value.Z);
    } else if constexpr (std::is_same_v<T, vantor::core::quaternion>) {
        CDataStream::DecodeField(bytes, value.X);
        CDataStream::DecodeField(bytes, value.Y);
        CDataStream::DecodeField(bytes, value.Z);
        CDataStream::DecodeField(bytes, value.W);
    } else if constexpr (IsStdArray<T>::value) {
        for (auto& element : value) {
            Decode(bytes, element);
        }
    } else if constexpr (Record<T>) {
        ForEachField(value, [&](auto& field) { Decode(bytes, field); });
    } else {
        static_assert(kUnsupportedField<T>, "this field type has no fixed-size stream form");
    }
}

template <class T> void Read(CDataStream& stream, T& value) {
    // A record or group of fixed size is bound-checked once; near the end it is read field by field
    // below, so zeros and the overrun flag come out as for single reads.
    if constexpr ((Record<T> || IsStdArray<T>::value) && IsFixedSize<T>()) {
        if (const char* bytes = stream.TakeFixed(MinByteSize<T>())) {
            Decode(bytes, value);
            return;
        }
    }
    if constexpr (std::is_same_v<T, bool>) {
        stream.ReadBool(&value);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        stream.ReadByte(&value);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        value = stream.ReadInt();
    } else if constexpr (std::is_same_v<T, float>) {
        value = stream.ReadFloat();
    } else if constexpr (std::is_same_v<T, vantor::core::stringc>) {
        stream.ReadString(&value);
    } else if constexpr (std::is_same_v<T, vantor::core::vector3df>) {
        stream.ReadVector3(&value.X, &value.Y, &value.Z);
    } else if constexpr (std::is_same_v<T, vantor::core::quaternion>) {
        value.X = stream.ReadFloat();
        value.Y = stream.ReadFloat();
        value.Z = stream.ReadFloat();
        value.W = stream.ReadFloat();
    } else if constexpr (IsStdArray<T>::value) {
        for (auto& element : value) {
            Read(stream, element);
        }
    } else if constexpr (IsStdVector<T>::value) {
        // Surplus elements are destroyed, missing ones appended as defaults, then all read in place.
        using Element = typename T::value_type;
        value.resize(static_cast<std::size_t>(stream.ReadCount(MinByteSize<Element>())));
        if constexpr (IsFixedSize<Element>()) {
            // The count was checked against the bytes left, so elements of fixed size all fit.
            if (const char* bytes = stream.TakeFixed(static_cast<int>(value.size()) * MinByteSize<Element>())) {
                for (auto& element : value) {
                    Decode(bytes, element);
                }
                return;
            }
        }
        for (auto& element : value) {
            Read(stream, element);
        }
    } else if constexpr (Record<T>) {
        ForEachField(value, [&](auto& field) { Read(stream, field); });
    } else {
        static_assert(kUnsupportedField<T>, "this field type has no stream form");
    }
}

template <class T> void Write(CDataStream& stream, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        stream.WriteBool(value);
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        stream.WriteUByte(value);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        stream.WriteInt(value);
    } else if constexpr (std::is_same_v<T, float>) {
        stream.WriteFloat(value);
    } else if constexpr (std::is_same_v<T, vantor::core::stringc>) {
        stream.WriteString(std::string_view(value.data(), value.size()));
    } else if constexpr (std::is_same_v<T, vantor::core::vector3df>) {
        stream.WriteVector3(value.X, value.Y, value.Z);
    } else if constexpr (std::is_same_v<T, vantor::core::quaternion>) {
        stream.WriteQuaternion(value.X, value.Y, value.Z, value.W);
    } else if constexpr (IsStdArray<T>::value) {
        for (const auto& element : value) {
            Write(stream, element);
        }
    } else if constexpr (IsStdVector<T>::value) {
        stream.WriteCount(static_cast<int>(value.size()));
        for (const auto& element : value) {
            Write(stream, element);
        }
    } else if constexpr (Record<T>) {
        ForEachField(value, [&](const auto& field) { Write(stream, field); });
    } else {
        static_assert(kUnsupportedField<T>, "this field type has no stream form");
    }
}

// The bytes the value takes in a stream whose strings have the given form.
template <class T> int64_t ByteSize(const T& value, EStrings strings) {
    if constexpr (std::is_same_v<T, vantor::core::stringc>) {
        return strings == EStrings::Dictionary ? 4 : 4 + 4 * static_cast<int64_t>(value.size());
    } else if constexpr (IsStdArray<T>::value || IsStdVector<T>::value) {
        int64_t size = IsStdVector<T>::value ? 4 : 0;
        for (const auto& element : value) {
            size += ByteSize(element, strings);
        }
        return size;
    } else if constexpr (Record<T>) {
        int64_t size = 0;
        ForEachField(value, [&](const auto& field) { size += ByteSize(field, strings); });
        return size;
    } else {
        return MinByteSize<T>();
    }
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

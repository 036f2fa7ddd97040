#pragma once

// How the records of a scene database (".bdae") are declared.
//
// A record is a struct with its byte size and one constant per field it names: the field's byte
// offset and how it is stored. The reader (TResRef.h) and the writer of test data (tools/bdae) both
// work from these declarations, so they cannot drift apart:
//
//   struct SClip : TResFields<SClip> {
//       static constexpr uint32_t kSize = 12;
//       static constexpr String<0> name{};
//       static constexpr Value<4, int32_t> start{};
//       static constexpr Value<8, int32_t> end{};
//   };
//
// Field kinds (all words little-endian):
//   Value<O, T>            a number of type T (int32_t, uint32_t, float, uint16_t, uint8_t)
//   Floats<O, N>           N consecutive floats
//   String<O>              a pointer to the first character of a zero-terminated string
//   Pointer<O, R>          a pointer to one record R
//   Table<C, R, P = C + 4> a 32-bit count at C and a pointer at P to that many consecutive records R
//   Inline<O, R>           a record R embedded at O
// A pointer is stored as an offset and listed in the file's relocation table; a stored 0 is null.
// Bytes a declaration does not name are zero in files we write.

#include <array>
#include <cstdint>
#include <type_traits>

namespace vantor::collada {

template <class R, uint32_t Offset, class T> struct TValueField {
    static_assert(std::is_arithmetic_v<T>, "a value field holds a number");
    using Record = R;
    using Type = T;
    static constexpr uint32_t kOffset = Offset;
    static constexpr uint32_t kBytes = sizeof(T);
};

template <class R, uint32_t Offset, uint32_t Count> struct TFloatsField {
    using Record = R;
    using Type = std::array<float, Count>;
    static constexpr uint32_t kOffset = Offset;
    static constexpr uint32_t kBytes = 4 * Count;
};

template <class R, uint32_t Offset> struct TStringField {
    using Record = R;
    static constexpr uint32_t kOffset = Offset;
    static constexpr uint32_t kBytes = 4;
};

template <class R, uint32_t Offset, class Target> struct TPointerField {
    using Record = R;
    using TargetRecord = Target;
    static constexpr uint32_t kOffset = Offset;
    static constexpr uint32_t kBytes = 4;
};

template <class R, uint32_t CountOffset, class Element, uint32_t PointerOffset> struct TTableField {
    using Record = R;
    using ElementRecord = Element;
    static constexpr uint32_t kCountOffset = CountOffset;
    static constexpr uint32_t kPointerOffset = PointerOffset;
};

template <class R, uint32_t Offset, class Embedded> struct TInlineField {
    using Record = R;
    using EmbeddedRecord = Embedded;
    static constexpr uint32_t kOffset = Offset;
};

// The field kinds, named for the record that declares them (the record is incomplete while it is
// declared, so the fields only name it; sizes are checked where a field is read or written).
template <class R> struct TResFields {
    template <uint32_t O, class T> using Value = TValueField<R, O, T>;
    template <uint32_t O, uint32_t N> using Floats = TFloatsField<R, O, N>;
    template <uint32_t O> using String = TStringField<R, O>;
    template <uint32_t O, class Target> using Pointer = TPointerField<R, O, Target>;
    template <uint32_t C, class Element, uint32_t P = C + 4> using Table = TTableField<R, C, Element, P>;
    template <uint32_t O, class Embedded> using Inline = TInlineField<R, O, Embedded>;
};

// Checks that a field lies inside its record.
template <class R, uint32_t Offset, uint32_t Bytes> constexpr void checkFieldFits() {
    static_assert(Offset % 4 == 0 || Bytes < 4, "words are 4-byte aligned");
    static_assert(Offset + Bytes <= R::kSize, "the field lies outside its record");
}

// Little-endian loads of the value types.
template <class T> T decodeLittleEndian(const uint8_t* bytes) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(bytes[0]);
    } else if constexpr (sizeof(T) == 2) {
        return static_cast<T>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    } else {
        static_assert(sizeof(T) == 4, "values are at most 32 bits wide");
        const uint32_t word = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                              (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
        T value;
        static_assert(std::is_trivially_copyable_v<T>);
        __builtin_memcpy(&value, &word, 4);
        return value;
    }
}

template <class T> void encodeLittleEndian(uint8_t* bytes, T value) {
    uint32_t word = 0;
    __builtin_memcpy(&word, &value, sizeof(T));
    for (uint32_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

} // namespace vantor::collada

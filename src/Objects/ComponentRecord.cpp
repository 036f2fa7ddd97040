/*
 * Reads, writes and measures values of any record class by walking a description of their fields
 * instead of using code per class. Each function switches on the field's kind and calls itself for
 * the contents of arrays, lists and records. ReadValue hands fixed-size data to Decode, which
 * works on a block that was bound-checked once, and otherwise reads field by field. Reading,
 * writing and measuring must agree on the order and size of every kind, so a new kind needs a case
 * in each of them.
 */
#include "Objects/ComponentRecord.h"

namespace record {
namespace {

// Offsets and strides count bytes, so the address is computed on a byte pointer and the caller
// casts it to the field's type.
unsigned char* At(void* value, std::size_t offset) {
    return static_cast<unsigned char*>(value) + offset;
}
const unsigned char* At(const void* value, std::size_t offset) {
    return static_cast<const unsigned char*>(value) + offset;
}

// Decodes a fixed-size value from bytes taken from the stream at once (CDataStream::TakeFixed).
void Decode(const char*& bytes, void* value, const SFieldLayout& layout) {
    // The pointer is passed by reference and moves on with each decoded field, so nested calls
    // continue where the last one stopped. Nothing here checks the end: the caller must have taken
    // enough bytes for the whole layout.
    switch (layout.kind) {
    case EFieldKind::Bool:
        CDataStream::DecodeField(bytes, *static_cast<bool*>(value));
        break;
    case EFieldKind::Byte:
        CDataStream::DecodeField(bytes, *static_cast<uint8_t*>(value));
        break;
    case EFieldKind::Int:
        CDataStream::DecodeField(bytes, *static_cast<int32_t*>(value));
        break;
    case EFieldKind::Float:
        CDataStream::DecodeField(bytes, *static_cast<float*>(value));
        break;
    case EFieldKind::Vector3: {
        auto& vector = *static_cast<vantor::core::vector3df*>(value);
        CDataStream::DecodeField(bytes, vector.X);
        CDataStream::DecodeField(bytes, vector.Y);
        CDataStream::DecodeField(bytes, vector.Z);
        break;
    }
    case EFieldKind::Quaternion: {
        auto& quaternion = *static_cast<vantor::core::quaternion*>(value);
        // X, Y, Z, W is also the order in ReadValue and in the arguments WriteValue passes.
        CDataStream::DecodeField(bytes, quaternion.X);
        CDataStream::DecodeField(bytes, quaternion.Y);
        CDataStream::DecodeField(bytes, quaternion.Z);
        CDataStream::DecodeField(bytes, quaternion.W);
        break;
    }
    case EFieldKind::Array:
        for (std::size_t i = 0; i < layout.count; ++i) {
            // The stride is the distance between elements in memory, which padding can make larger
            // than their size in the stream: a byte and an int take 5 bytes there but usually 8 in
            // memory.
            Decode(bytes, At(value, i * layout.stride), *layout.element);
        }
        break;
    case EFieldKind::Record:
        // The order of the field list is the order in the stream; the offsets only say where each
        // value goes in memory.
        for (const SFieldLayout& field : layout.record->fields) {
            Decode(bytes, At(value, field.offset), field);
        }
        break;
    case EFieldKind::String:
    case EFieldKind::List:
        // Never fixed-size: the callers decode only layouts marked fixedSize.
        break;
    }
}

} // namespace

// Fills a value that already exists, so the caller must pass an object of the type the layout
// describes. The cases below use checked single reads, and serve plain fields, data of variable
// size and blocks that did not fit.
void ReadValue(CDataStream& stream, void* value, const SFieldLayout& layout) {
    // A record or group of fixed size is bound-checked once; near the end it is read field by field
    // below, so zeros and the overrun flag come out as for single reads.
    if ((layout.kind == EFieldKind::Record || layout.kind == EFieldKind::Array) && layout.fixedSize) {
        if (const char* bytes = stream.TakeFixed(layout.minByteSize)) {
            Decode(bytes, value, layout);
            return;
        }
    }
    switch (layout.kind) {
    case EFieldKind::Bool:
        stream.ReadBool(static_cast<bool*>(value));
        break;
    case EFieldKind::Byte:
        stream.ReadByte(static_cast<uint8_t*>(value));
        break;
    case EFieldKind::Int:
        *static_cast<int32_t*>(value) = stream.ReadInt();
        break;
    case EFieldKind::Float:
        *static_cast<float*>(value) = stream.ReadFloat();
        break;
    case EFieldKind::String:
        stream.ReadString(static_cast<vantor::core::stringc*>(value));
        break;
    case EFieldKind::Vector3: {
        auto& vector = *static_cast<vantor::core::vector3df*>(value);
        stream.ReadVector3(&vector.X, &vector.Y, &vector.Z);
        break;
    }
    case EFieldKind::Quaternion: {
        auto& quaternion = *static_cast<vantor::core::quaternion*>(value);
        quaternion.X = stream.ReadFloat();
        quaternion.Y = stream.ReadFloat();
        quaternion.Z = stream.ReadFloat();
        quaternion.W = stream.ReadFloat();
        break;
    }
    case EFieldKind::Array:
        for (std::size_t i = 0; i < layout.count; ++i) {
            ReadValue(stream, At(value, i * layout.stride), *layout.element);
        }
        break;
    case EFieldKind::List: {
        // Surplus elements are destroyed, missing ones appended as defaults, then all read in place.
        const SFieldLayout& element = *layout.element;
        // ReadCount gets the smallest size an element can have, so that a damaged count can be
        // held against the bytes left before memory is made for it.
        layout.list->resize(value, static_cast<std::size_t>(stream.ReadCount(element.minByteSize)));
        const std::size_t count = layout.list->size(value);
        // Fetched after the resize, which can move the elements to new memory.
        unsigned char* elements = static_cast<unsigned char*>(layout.list->elements(value));
        const std::size_t stride = layout.stride;
        if (element.fixedSize) {
            // The count was checked against the bytes left, so elements of fixed size all fit.
            if (const char* bytes = stream.TakeFixed(static_cast<int>(count) * element.minByteSize)) {
                for (std::size_t i = 0; i < count; ++i) {
                    Decode(bytes, elements + i * stride, element);
                }
                return;
            }
        }
        // Elements with strings or lists inside have no common size, so each one is read through
        // the checked path and starts where the one before ended.
        for (std::size_t i = 0; i < count; ++i) {
            ReadValue(stream, elements + i * stride, element);
        }
        break;
    }
    case EFieldKind::Record:
        for (const SFieldLayout& field : layout.record->fields) {
            ReadValue(stream, At(value, field.offset), field);
        }
        break;
    }
}

// Mirrors ReadValue case by case, and what it writes is what ReadValue expects. It has no block
// path, since the fixed-size shortcut changes only how bytes are fetched and not their layout.
void WriteValue(CDataStream& stream, const void* value, const SFieldLayout& layout) {
    switch (layout.kind) {
    case EFieldKind::Bool:
        stream.WriteBool(*static_cast<const bool*>(value));
        break;
    case EFieldKind::Byte:
        stream.WriteUByte(*static_cast<const uint8_t*>(value));
        break;
    case EFieldKind::Int:
        stream.WriteInt(*static_cast<const int32_t*>(value));
        break;
    case EFieldKind::Float:
        stream.WriteFloat(*static_cast<const float*>(value));
        break;
    case EFieldKind::String: {
        const auto& text = *static_cast<const vantor::core::stringc*>(value);
        stream.WriteString(std::string_view(text.data(), text.size()));
        break;
    }
    case EFieldKind::Vector3: {
        const auto& vector = *static_cast<const vantor::core::vector3df*>(value);
        stream.WriteVector3(vector.X, vector.Y, vector.Z);
        break;
    }
    case EFieldKind::Quaternion: {
        const auto& quaternion = *static_cast<const vantor::core::quaternion*>(value);
        stream.WriteQuaternion(quaternion.X, quaternion.Y, quaternion.Z, quaternion.W);
        break;
    }
    case EFieldKind::Array:
        for (std::size_t i = 0; i < layout.count; ++i) {
            WriteValue(stream, At(value, i * layout.stride), *layout.element);
        }
        break;
    case EFieldKind::List: {
        const std::size_t count = layout.list->size(value);
        const unsigned char* elements = static_cast<const unsigned char*>(layout.list->elements(value));
        // The count goes first because the reader sizes its list from it before it reads an
        // element.
        stream.WriteCount(static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i) {
            WriteValue(stream, elements + i * layout.stride, *layout.element);
        }
        break;
    }
    case EFieldKind::Record:
        for (const SFieldLayout& field : layout.record->fields) {
            WriteValue(stream, At(value, field.offset), field);
        }
        break;
    }
}

// Gives the bytes a value takes in the stream without writing it. Only strings and lists vary, and
// containers add up their parts, so the result depends on the value as well as the layout. The sum
// is kept in 64 bits.
int64_t ValueByteSize(const void* value, const SFieldLayout& layout, EStrings strings) {
    switch (layout.kind) {
    case EFieldKind::String:
        // With the dictionary a string costs 4 bytes whatever its length. Otherwise it costs 4
        // plus 4 per character, so "crate" takes 4 + 4 * 5 = 24.
        return strings == EStrings::Dictionary
                   ? 4
                   : 4 + 4 * static_cast<int64_t>(static_cast<const vantor::core::stringc*>(value)->size());
    case EFieldKind::Array: {
        int64_t size = 0;
        for (std::size_t i = 0; i < layout.count; ++i) {
            size += ValueByteSize(At(value, i * layout.stride), *layout.element, strings);
        }
        return size;
    }
    case EFieldKind::List: {
        const std::size_t count = layout.list->size(value);
        const unsigned char* elements = static_cast<const unsigned char*>(layout.list->elements(value));
        // Starts with the 4 bytes of the count: an empty list measures 4, and one of two vectors 4
        // + 2 * 12 = 28.
        int64_t size = 4;
        for (std::size_t i = 0; i < count; ++i) {
            size += ValueByteSize(elements + i * layout.stride, *layout.element, strings);
        }
        return size;
    }
    case EFieldKind::Record: {
        int64_t size = 0;
        for (const SFieldLayout& field : layout.record->fields) {
            size += ValueByteSize(At(value, field.offset), field, strings);
        }
        return size;
    }
    default:
        // The kinds left here are single values and vectors, whose smallest size is also their
        // exact size.
        return layout.minByteSize;
    }
}

} // namespace record

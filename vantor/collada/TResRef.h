#pragma once

// Views of records inside a loaded scene database image. A view names a block of the image and a
// byte in it; it holds no address, so a view into chunk data that has since been released reads as
// null. Every view is checked when it is made: a record view only exists where the whole record lies
// inside its block, 4-byte aligned, and a table view only where all of its records do. Pointer fields
// are followed through the image's relocation marks (SResFileImage.h).

#include "vantor/collada/ResRecordFields.h"
#include "vantor/collada/SResFileImage.h"

#include <cstring>

namespace vantor::collada {

template <class R> class TResRef;

// An untyped view: a block of an image and a byte offset in it.
class CResRef {
public:
    CResRef() = default;
    CResRef(const SResFileImage* image, uint32_t segment, uint32_t offset)
        : m_image(image), m_segment(segment), m_offset(offset) {}

    // The bytes at the view; null for a null view or a released block.
    const uint8_t* bytes() const {
        const uint8_t* data = m_image != nullptr ? m_image->segmentData(m_segment) : nullptr;
        return data != nullptr ? data + m_offset : nullptr;
    }
    explicit operator bool() const { return bytes() != nullptr; }
    // Bytes from the view to the end of its block.
    uint32_t bytesLeft() const { return m_image != nullptr ? m_image->segmentSize(m_segment) - m_offset : 0; }

    const SResFileImage* image() const { return m_image; }
    uint32_t segment() const { return m_segment; }
    uint32_t offset() const { return m_offset; }
    bool isInChunk() const { return m_segment >= SResFileImage::kFirstChunkSegment; }
    bool operator==(const CResRef& other) const {
        return m_image == other.m_image && m_segment == other.m_segment && m_offset == other.m_offset;
    }

    // The view moved on by a number of bytes inside the same block; null at or past its end.
    CResRef advanced(uint32_t bytes) const {
        if (m_image == nullptr || bytes >= bytesLeft()) {
            return {};
        }
        return {m_image, m_segment, m_offset + bytes};
    }

    // The target of the pointer field at that byte of the view; null when the field is not one the
    // relocation table names, holds 0, or lies beyond the block.
    CResRef followPointer(uint32_t fieldOffset) const {
        const uint8_t* data = bytes();
        if (data == nullptr || uint64_t{fieldOffset} + 4 > bytesLeft() ||
            !m_image->isPointerField(m_segment, m_offset + fieldOffset)) {
            return {};
        }
        return m_image->resolveValue(decodeLittleEndian<uint32_t>(data + fieldOffset), isInChunk());
    }

    // The zero-terminated string a pointer field names; null when it is null or not terminated
    // inside its block.
    const char* followString(uint32_t fieldOffset) const {
        const CResRef target = followPointer(fieldOffset);
        const uint8_t* text = target.bytes();
        if (text == nullptr || std::memchr(text, 0, target.bytesLeft()) == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<const char*>(text);
    }

    // A view of record R here; null when R does not fit or a record would not be 4-byte aligned.
    template <class R> TResRef<R> as() const;

protected:
    const SResFileImage* m_image = nullptr;
    uint32_t m_segment = 0;
    uint32_t m_offset = 0;
};

template <class R> class TResTableRef;

// A view of one record R.
template <class R> class TResRef : public CResRef {
public:
    TResRef() = default;

    // Only through CResRef::as, which checks that the record fits.
    static TResRef fromChecked(const CResRef& place) {
        TResRef ref;
        static_cast<CResRef&>(ref) = place;
        return ref;
    }

    template <uint32_t O, class T> T get(TValueField<R, O, T>) const {
        checkFieldFits<R, O, sizeof(T)>();
        const uint8_t* data = bytes();
        return data != nullptr ? decodeLittleEndian<T>(data + O) : T{};
    }

    template <uint32_t O, uint32_t N> std::array<float, N> get(TFloatsField<R, O, N>) const {
        checkFieldFits<R, O, 4 * N>();
        std::array<float, N> values{};
        if (const uint8_t* data = bytes()) {
            for (uint32_t i = 0; i < N; ++i) {
                values[i] = decodeLittleEndian<float>(data + O + 4 * i);
            }
        }
        return values;
    }

    template <uint32_t O> const char* get(TStringField<R, O>) const {
        checkFieldFits<R, O, 4>();
        return followString(O);
    }

    template <uint32_t O, class Target> TResRef<Target> get(TPointerField<R, O, Target>) const {
        checkFieldFits<R, O, 4>();
        return followPointer(O).template as<Target>();
    }

    template <uint32_t C, class Element, uint32_t P> TResTableRef<Element> get(TTableField<R, C, Element, P>) const {
        checkFieldFits<R, C, 4>();
        checkFieldFits<R, P, 4>();
        const uint8_t* data = bytes();
        if (data == nullptr) {
            return {};
        }
        return TResTableRef<Element>(followPointer(P), decodeLittleEndian<int32_t>(data + C));
    }

    template <uint32_t O, class Embedded> TResRef<Embedded> get(TInlineField<R, O, Embedded>) const {
        checkFieldFits<R, O, Embedded::kSize>();
        return advanced(O).template as<Embedded>();
    }

    // The byte address of a field, for callers that hand a value's address on (animation targets).
    template <class Field> const uint8_t* addressOf(Field) const {
        const uint8_t* data = bytes();
        return data != nullptr ? data + Field::kOffset : nullptr;
    }
};

template <class R> TResRef<R> CResRef::as() const {
    // Raw data (no size of its own) may lie anywhere; records are word-aligned.
    if (m_image == nullptr || (R::kSize != 0 && m_offset % 4 != 0) || uint64_t{R::kSize} > bytesLeft()) {
        return {};
    }
    return TResRef<R>::fromChecked(*this);
}

// A view of consecutive records R: empty unless every record lies inside the block.
template <class R> class TResTableRef {
public:
    TResTableRef() = default;
    TResTableRef(const CResRef& first, int32_t count) {
        if (count > 0 && first.image() != nullptr && first.offset() % 4 == 0 &&
            uint64_t{R::kSize} * static_cast<uint64_t>(count) <= first.bytesLeft()) {
            m_first = first;
            m_count = count;
        }
    }

    int32_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // Null out of range.
    TResRef<R> operator[](int32_t index) const {
        if (index < 0 || index >= m_count) {
            return {};
        }
        return TResRef<R>::fromChecked(m_first.advanced(static_cast<uint32_t>(index) * R::kSize));
    }
    // The index of a record of this table, or -1.
    int32_t indexOf(const CResRef& record) const {
        if (m_count == 0 || record.image() != m_first.image() || record.segment() != m_first.segment() ||
            record.offset() < m_first.offset()) {
            return -1;
        }
        const uint32_t distance = record.offset() - m_first.offset();
        if (distance % R::kSize != 0 || distance / R::kSize >= static_cast<uint32_t>(m_count)) {
            return -1;
        }
        return static_cast<int32_t>(distance / R::kSize);
    }

    // The first record whose string field equals the name exactly, or null.
    template <uint32_t O> TResRef<R> findByName(TStringField<R, O> field, const char* name) const {
        if (name == nullptr) {
            return {};
        }
        for (int32_t i = 0; i < m_count; ++i) {
            const TResRef<R> record = (*this)[i];
            const char* recordName = record.get(field);
            if (recordName != nullptr && std::strcmp(recordName, name) == 0) {
                return record;
            }
        }
        return {};
    }

private:
    CResRef m_first;
    int32_t m_count = 0;
};

} // namespace vantor::collada

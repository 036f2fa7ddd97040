#pragma once

#include "vantor/collada/DatabaseRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tools {

// Writes scene databases (".bdae") from the record declarations the engine reads them with
// (vantor/collada/DatabaseRecords.h). Records are added to the main data or to chunks and their
// fields set; write() lays the file out: the header, the relocation table (the header's table field,
// its root pointer, then every pointer field set, in file order), the string section (the parent
// name record first), the root block and the other records in the order added, the chunk
// descriptors and chunks, and the trailing section. docs/bdae-format.md describes the format.
class CBdaeWriter {
public:
    static constexpr int32_t kStrings = -2;
    static constexpr int32_t kMain = -1;
    // Streamed blocks are numbered down from here.
    static constexpr int32_t kFirstStreamed = -3;

    // A byte of a block: the string section, the main data (whose first record is the root), or a
    // chunk (whose first word is its kind mask).
    struct SPlace {
        int32_t block = kMain;
        uint32_t position = 0;
    };
    template <class R> struct TRecord {
        SPlace place;
        operator SPlace() const { return place; }
    };
    template <class R> struct TTable {
        SPlace first;
        int32_t count = 0;
        TRecord<R> operator[](int32_t index) const {
            return {{first.block, first.position + static_cast<uint32_t>(index) * R::kSize}};
        }
    };
    // A string's first character.
    struct SString {
        SPlace place;
    };

    // A database with its root block and the version every database of the engine carries.
    CBdaeWriter();

    TRecord<vantor::collada::SResRoot> root() const { return {{kMain, 0}}; }

    template <class R> TRecord<R> add(int32_t block = kMain) { return {reserve(block, R::kSize)}; }
    template <class R> TTable<R> addTable(int32_t count, int32_t block = kMain) {
        return {reserve(block, R::kSize * static_cast<uint32_t>(count)), count};
    }
    // A string record in the string section, or in a streamed block.
    SString addString(std::string_view text, int32_t block = kStrings);
    // Raw bytes (vertex, index or key data), padded to a whole word.
    SPlace addBytes(std::string_view bytes, int32_t block = kMain);
    // A chunk with that kind mask (bit 0 geometry, bit 1 controller); answers its block number. A
    // pointer from the main data into a chunk names the chunk's data: the first byte after its mask.
    int32_t addChunk(uint32_t kindMask);
    // The place where a chunk's data starts.
    static SPlace chunkData(int32_t chunk) { return {chunk, 4}; }
    // A block that write() leaves out: data the engine reads from the file on demand, laid out by
    // writeStreamedBlock. Its pointers stay inside it.
    int32_t addStreamedBlock();
    // A streamed block as it lies in the file: n relocation words, then the data whose pointer fields hold the
    // distance from themselves to their targets; relocation word i holds the distance from itself to field i.
    std::string writeStreamedBlock(int32_t block, uint32_t& relocationWords) const;

    template <class R, uint32_t O, class T>
    void set(TRecord<R> record, vantor::collada::TValueField<R, O, T>, std::type_identity_t<T> value) {
        vantor::collada::checkFieldFits<R, O, sizeof(T)>();
        uint8_t bytes[sizeof(T)];
        vantor::collada::encodeLittleEndian(bytes, value);
        writeBytes(at(record, O), bytes, sizeof(T));
    }
    template <class R, uint32_t O, uint32_t N>
    void set(TRecord<R> record, vantor::collada::TFloatsField<R, O, N>,
             const std::type_identity_t<std::array<float, N>>& values) {
        vantor::collada::checkFieldFits<R, O, 4 * N>();
        for (uint32_t i = 0; i < N; ++i) {
            uint8_t bytes[4];
            vantor::collada::encodeLittleEndian(bytes, values[i]);
            writeBytes(at(record, O + 4 * i), bytes, 4);
        }
    }
    template <class R, uint32_t O> void set(TRecord<R> record, vantor::collada::TStringField<R, O>, SString text) {
        vantor::collada::checkFieldFits<R, O, 4>();
        addPointer(at(record, O), text.place);
    }
    template <class R, uint32_t O>
    void set(TRecord<R> record, vantor::collada::TStringField<R, O> field, std::string_view text) {
        set(record, field, addString(text));
    }
    template <class R, uint32_t O, class Target>
    void set(TRecord<R> record, vantor::collada::TPointerField<R, O, Target>, SPlace target) {
        vantor::collada::checkFieldFits<R, O, 4>();
        addPointer(at(record, O), target);
    }
    template <class R, uint32_t C, class E, uint32_t P>
    void set(TRecord<R> record, vantor::collada::TTableField<R, C, E, P>, const TTable<E>& table) {
        vantor::collada::checkFieldFits<R, C, 4>();
        vantor::collada::checkFieldFits<R, P, 4>();
        uint8_t count[4];
        vantor::collada::encodeLittleEndian(count, table.count);
        writeBytes(at(record, C), count, 4);
        if (table.count > 0) {
            addPointer(at(record, P), table.first);
        }
    }
    template <class R, uint32_t O, class E>
    TRecord<E> inlined(TRecord<R> record, vantor::collada::TInlineField<R, O, E>) const {
        vantor::collada::checkFieldFits<R, O, E::kSize>();
        return {at(record, O)};
    }

    // Bytes stored verbatim at an offset of a record (blocks the engine keeps in its own layout).
    template <class R> void setRaw(TRecord<R> record, uint32_t offset, std::string_view bytes) {
        if (offset + bytes.size() <= R::kSize) {
            writeBytes(at(record, offset), reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<uint32_t>(bytes.size()));
        }
    }

    // A pointer field listed in the relocation table whose stored value the caller gives: an offset
    // into the parent file (CBdaeWriter::storedOffset of the parent's writer).
    template <class R, class Field> void setForeign(TRecord<R> record, Field, uint32_t storedValue) {
        static_assert(std::is_same_v<typename Field::Record, R>, "the field belongs to another record");
        addForeignPointer(at(record, Field::kOffset), storedValue);
    }
    template <class R, uint32_t C, class E, uint32_t P>
    void setForeign(TRecord<R> record, vantor::collada::TTableField<R, C, E, P>, int32_t count, uint32_t storedValue) {
        uint8_t bytes[4];
        vantor::collada::encodeLittleEndian(bytes, count);
        writeBytes(at(record, C), bytes, 4);
        addForeignPointer(at(record, P), storedValue);
    }

    // Added to every stored offset; a parent file's base has the top bit set.
    void setBase(uint32_t base) { m_base = base; }
    // The file loaded first, whose records this one may point into (empty: none).
    void setParentName(std::string name) { m_parentName = std::move(name); }
    void setSeparateChunks(bool separate) { m_separateChunks = separate; }
    // Bytes at the end of the file that loading does not read (streamed animation data).
    void setTrailingSection(std::string bytes) { m_trailing = std::move(bytes); }

    // The position of a place in the file, and the value a pointer to it stores (base included). Both
    // hold for the file as write() would write it now.
    uint32_t filePosition(SPlace place) const;
    uint32_t storedOffset(SPlace target) const { return filePosition(target) + m_base; }
    uint32_t relocationCount() const;

    std::string write() const;

private:
    struct SPointer {
        SPlace field;
        SPlace target;
        bool foreign = false;
        uint32_t foreignValue = 0;
    };
    struct SLayout {
        uint32_t mainStart = 0; // the string section
        uint32_t parentRecordSize = 0;
        uint32_t rootStart = 0;
        uint32_t chunkStart = 0;
        std::vector<uint32_t> chunkOffsets;
        uint32_t chunkSectionSize = 0;
        uint32_t totalSize = 0;
    };

    static SPlace at(SPlace record, uint32_t offset) { return {record.block, record.position + offset}; }
    static bool isStreamed(int32_t block) { return block <= kFirstStreamed; }
    std::vector<uint8_t>& blockBytes(int32_t block);
    const std::vector<uint8_t>& blockBytes(int32_t block) const;
    SPlace reserve(int32_t block, uint32_t size);
    void writeBytes(SPlace place, const uint8_t* bytes, uint32_t count);
    void addPointer(SPlace field, SPlace target);
    void addForeignPointer(SPlace field, uint32_t storedValue);
    void setPointer(const SPointer& pointer);
    SLayout layout() const;
    uint32_t positionIn(const SLayout& layout, SPlace place) const;
    uint32_t storedValue(const SLayout& layout, const SPointer& pointer) const;

    std::vector<uint8_t> m_strings;
    std::vector<uint8_t> m_main;
    std::vector<std::vector<uint8_t>> m_chunks;
    std::vector<std::vector<uint8_t>> m_streamedBlocks;
    std::vector<SPointer> m_pointers;
    uint32_t m_base = 0;
    std::string m_parentName;
    bool m_separateChunks = false;
    std::string m_trailing;
};

// One visual scene of the top-level nodes and the scene instance (kind 6) that names it.
void AddVisualScene(CBdaeWriter& writer, const CBdaeWriter::TTable<vantor::collada::SNode>& nodes,
                    const std::string& id, const std::string& name);

// A visible node record with its id and name and the identity transformation.
void SetIdentityNode(CBdaeWriter& writer, CBdaeWriter::TRecord<vantor::collada::SNode> node, const std::string& id,
                     const std::string& name);

// Overwrites a little-endian word of written file bytes (tests damage files with it).
void PatchWord(std::string& bytes, uint32_t position, uint32_t value);
uint32_t ReadWord(const std::string& bytes, uint32_t position);

} // namespace tools

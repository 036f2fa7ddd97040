/*
 * Collects records as zero-filled bytes in separate blocks (strings, main data, chunks, streamed
 * blocks) and turns them into one relocatable file. Pointers are kept apart in m_pointers as pairs
 * of places, because file positions depend on the final size of each block and on the number of
 * pointers. write() first computes the layout, then copies the blocks and finally patches the
 * pointer fields and the relocation table. Streamed blocks take another path, through
 * writeStreamedBlock, and come out with their own table. Breaking a checked rule ends the process
 * through misuse().
 */
#include "tools/bdae/CBdaeWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tools {

namespace {

using namespace vantor::collada;

// Reports a mistake in the calling code and aborts, so callers need no error path and nothing
// after the call runs.
[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "CBdaeWriter: %s\n", what);
    std::abort();
}

// Rounds up to a multiple of 4: 5 gives 8, while 8 and 0 stay as they are.
uint32_t padToWord(std::size_t size) {
    return static_cast<uint32_t>((size + 3) & ~std::size_t{3});
}

// A string record: its 32-bit length (the zero counted), the characters, the zero, padding.
void appendString(std::vector<uint8_t>& bytes, std::string_view text) {
    uint8_t length[4];
    encodeLittleEndian(length, static_cast<uint32_t>(text.size() + 1));
    bytes.insert(bytes.end(), length, length + 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The added zeros are the terminator and the padding together. For "abcd" padToWord(5) is 8,
    // so 8 - 4 = 4 zeros follow: one terminator and three of padding. An empty string still takes
    // 8 bytes with its length word.
    bytes.resize(bytes.size() + (padToWord(text.size() + 1) - text.size()), 0);
}

// The value's type is taken from the field, not from the argument, so the number of bytes written
// matches the field's declaration.
template <class Field> void putHeader(std::string& file, Field, typename Field::Type value) {
    uint8_t bytes[sizeof value];
    encodeLittleEndian(bytes, value);
    std::copy(bytes, bytes + sizeof value, file.begin() + Field::kOffset);
}

} // namespace

// Overwrites in place and never extends the string, so position + 4 must not exceed its size.
void PatchWord(std::string& bytes, uint32_t position, uint32_t value) {
    uint8_t word[4];
    encodeLittleEndian(word, value);
    std::copy(word, word + 4, bytes.begin() + position);
}

uint32_t ReadWord(const std::string& bytes, uint32_t position) {
    return decodeLittleEndian<uint32_t>(reinterpret_cast<const uint8_t*>(bytes.data()) + position);
}

CBdaeWriter::CBdaeWriter() {
    // The root has to be the first record of the main data, because root() always names position 0
    // there.
    reserve(kMain, SResRoot::kSize);
    set(root(), SResRoot::version, kDatabaseVersion);
}

// Reuses the lookup of the const overload. Casting the const away is valid because this object is
// itself not const.
std::vector<uint8_t>& CBdaeWriter::blockBytes(int32_t block) {
    return const_cast<std::vector<uint8_t>&>(static_cast<const CBdaeWriter*>(this)->blockBytes(block));
}

const std::vector<uint8_t>& CBdaeWriter::blockBytes(int32_t block) const {
    if (block == kStrings) {
        return m_strings;
    }
    if (block == kMain) {
        return m_main;
    }
    if (isStreamed(block)) {
        // Streamed blocks count downwards: block -3 is index 0, block -4 is index 1.
        const auto index = static_cast<std::size_t>(kFirstStreamed - block);
        if (index >= m_streamedBlocks.size()) {
            misuse("no such block");
        }
        return m_streamedBlocks[index];
    }
    if (block < 0 || static_cast<std::size_t>(block) >= m_chunks.size()) {
        misuse("no such block");
    }
    return m_chunks[static_cast<std::size_t>(block)];
}

// New bytes are zero, so a field that is never set reads as 0. Sizes are rounded up to whole
// words, which keeps the start of every record aligned to 4. A size of 0 reserves nothing, and the
// place returned is then also that of the next record.
CBdaeWriter::SPlace CBdaeWriter::reserve(int32_t block, uint32_t size) {
    std::vector<uint8_t>& bytes = blockBytes(block);
    const SPlace place{block, static_cast<uint32_t>(bytes.size())};
    bytes.resize(bytes.size() + padToWord(size), 0);
    return place;
}

CBdaeWriter::SString CBdaeWriter::addString(std::string_view text, int32_t block) {
    if (block != kStrings && !isStreamed(block)) {
        misuse("strings lie in the string section or in a streamed block");
    }
    std::vector<uint8_t>& bytes = blockBytes(block);
    const uint32_t start = static_cast<uint32_t>(bytes.size());
    appendString(bytes, text);
    // Pointers to strings name the first character, so the place skips the 4-byte length word.
    // Equal texts are not merged; each call appends a new record.
    return {{block, start + 4}};
}

CBdaeWriter::SPlace CBdaeWriter::addBytes(std::string_view bytes, int32_t block) {
    const SPlace place = reserve(block, static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), blockBytes(block).begin() + place.position);
    return place;
}

int32_t CBdaeWriter::addStreamedBlock() {
    m_streamedBlocks.emplace_back();
    return kFirstStreamed - static_cast<int32_t>(m_streamedBlocks.size() - 1);
}

// Works on a copy, so the block can still be changed and written again. Distances are signed: a
// field at 20 that points at 8 stores -12. Since they are relative, neither the base nor the
// block's position in the file enters into them.
std::string CBdaeWriter::writeStreamedBlock(int32_t block, uint32_t& relocationWords) const {
    std::vector<uint8_t> data = blockBytes(block);
    std::vector<uint32_t> fields;
    for (const SPointer& pointer : m_pointers) {
        if (pointer.field.block == block) {
            fields.push_back(pointer.field.position);
            encodeLittleEndian(data.data() + pointer.field.position,
                               static_cast<int32_t>(pointer.target.position - pointer.field.position));
        }
    }
    std::sort(fields.begin(), fields.end());
    relocationWords = static_cast<uint32_t>(fields.size());
    std::string bytes(4 * fields.size(), '\0');
    for (uint32_t i = 0; i < relocationWords; ++i) {
        // The data starts after the table, so field i lies at 4 * relocationWords + fields[i], and
        // the word's own position 4 * i is taken off. With fields at 8 and 20 the words are 8 + 8
        // - 0 = 16 and 8 + 20 - 4 = 24.
        PatchWord(bytes, 4 * i, 4 * relocationWords + fields[i] - 4 * i);
    }
    return bytes.append(data.begin(), data.end());
}

// A chunk begins with its mask word, so records added to it start at position 4, the place
// chunkData() names. Chunk numbers count up from 0; the sign of a block number therefore separates
// chunks from the other blocks.
int32_t CBdaeWriter::addChunk(uint32_t kindMask) {
    m_chunks.emplace_back(4, 0);
    encodeLittleEndian(m_chunks.back().data(), kindMask);
    return static_cast<int32_t>(m_chunks.size() - 1);
}

void CBdaeWriter::writeBytes(SPlace place, const uint8_t* bytes, uint32_t count) {
    std::vector<uint8_t>& block = blockBytes(place.block);
    // Added in 64 bits so that a position near the 32-bit limit cannot wrap round and pass the
    // check.
    if (uint64_t{place.position} + count > block.size()) {
        misuse("a field lies outside its block");
    }
    std::copy(bytes, bytes + count, block.begin() + place.position);
}

void CBdaeWriter::addPointer(SPlace field, SPlace target) {
    if (field.block == kStrings) {
        misuse("strings hold no pointers");
    }
    if ((isStreamed(field.block) || isStreamed(target.block)) && field.block != target.block) {
        misuse("a streamed block's pointers stay inside it");
    }
    // storedValue() writes the chunk's start for such a pointer and drops the position inside the
    // chunk, so a target other than 4 would be lost.
    if (target.block >= 0 && field.block < 0 && target.position != 4) {
        misuse("a pointer from the main data into a chunk names the chunk's data (chunkData)");
    }
    blockBytes(target.block); // checks the block exists
    setPointer({field, target, false, 0});
}

void CBdaeWriter::addForeignPointer(SPlace field, uint32_t storedValue) {
    setPointer({field, {}, true, storedValue});
}

void CBdaeWriter::setPointer(const SPointer& pointer) {
    // A field set again points at its new target.
    for (SPointer& existing : m_pointers) {
        // Keeps one entry per field, so the relocation table never lists a field twice and the
        // last call wins.
        if (existing.field.block == pointer.field.block && existing.field.position == pointer.field.position) {
            existing = pointer;
            return;
        }
    }
    m_pointers.push_back(pointer);
}

// Streamed blocks are left out because writeStreamedBlock gives them their own table.
uint32_t CBdaeWriter::relocationCount() const {
    // The header's table field, its root pointer, then every pointer field that lies in the file's blocks.
    return 2 + static_cast<uint32_t>(std::count_if(m_pointers.begin(), m_pointers.end(), [](const SPointer& pointer) {
               return !isStreamed(pointer.field.block);
           }));
}

// Computed anew on each call, since every further pointer makes the relocation table 4 bytes
// longer and moves all that follows. Three pointer fields make a table of 5 words, 20 bytes.
CBdaeWriter::SLayout CBdaeWriter::layout() const {
    SLayout result;
    result.mainStart = vantor::collada::kResHeaderSize + 4 * relocationCount();
    result.parentRecordSize = 4 + padToWord(m_parentName.size() + 1);
    result.rootStart = result.mainStart + result.parentRecordSize + static_cast<uint32_t>(m_strings.size());
    result.chunkStart = result.rootStart + static_cast<uint32_t>(m_main.size());
    // The 8-byte descriptors come before the chunks and count towards the section size. Chunks of
    // 12 and 20 bytes start 16 and 28 bytes after chunkStart, and the section takes 48.
    uint32_t position = result.chunkStart + 8 * static_cast<uint32_t>(m_chunks.size());
    for (const std::vector<uint8_t>& chunk : m_chunks) {
        result.chunkOffsets.push_back(position);
        position += static_cast<uint32_t>(chunk.size());
    }
    result.chunkSectionSize = m_chunks.empty() ? 0 : position - result.chunkStart;
    result.totalSize = position + static_cast<uint32_t>(m_trailing.size());
    return result;
}

uint32_t CBdaeWriter::positionIn(const SLayout& layout, SPlace place) const {
    if (isStreamed(place.block)) {
        misuse("a streamed block has no place in the file's blocks");
    }
    if (place.block == kStrings) {
        // Places in the string section do not count the parent name record, which is put in front
        // only when the file is laid out.
        return layout.mainStart + layout.parentRecordSize + place.position;
    }
    if (place.block == kMain) {
        return layout.rootStart + place.position;
    }
    return layout.chunkOffsets[static_cast<std::size_t>(place.block)] + place.position;
}

uint32_t CBdaeWriter::filePosition(SPlace place) const {
    return positionIn(layout(), place);
}

uint32_t CBdaeWriter::storedValue(const SLayout& layout, const SPointer& pointer) const {
    if (pointer.foreign) {
        // Returned without adding m_base: the caller has already worked out the offset for the
        // parent file.
        return pointer.foreignValue;
    }
    // From the main data a chunk is named by its own position; the reader adds the kind mask.
    if (pointer.target.block >= 0 && pointer.field.block < 0) {
        return layout.chunkOffsets[static_cast<std::size_t>(pointer.target.block)] + m_base;
    }
    return positionIn(layout, pointer.target) + m_base;
}

std::string CBdaeWriter::write() const {
    using H = SResFileHeader;
    const SLayout places = layout();
    std::string file(places.totalSize, '\0');

    putHeader(file, H::magic, kResMagic);
    putHeader(file, H::headerSize, kResHeaderSize);
    putHeader(file, H::totalSize, places.totalSize);
    putHeader(file, H::relocationCount, relocationCount());
    putHeader(file, H::base, m_base);
    putHeader(file, H::relocationTableOffset, kResHeaderSize);
    // This start and the root pointer below include the base; the parent name offset stays a plain
    // file offset.
    putHeader(file, H::stringSectionStart, places.mainStart + m_base);
    PatchWord(file, H::root.kOffset, places.rootStart + m_base);
    putHeader(file, H::parentNameOffset, places.mainStart);
    putHeader(file, H::chunkSectionSize, places.chunkSectionSize);
    putHeader(file, H::chunkCount, static_cast<uint32_t>(m_chunks.size()));
    putHeader(file, H::separateChunks, m_separateChunks ? 1u : 0u);
    putHeader(file, H::trailingSectionSize, static_cast<uint32_t>(m_trailing.size()));

    std::vector<uint8_t> parentRecord;
    // Written even without a parent: an empty name gives a record of 8 bytes, which layout() has
    // counted.
    appendString(parentRecord, m_parentName);
    std::copy(parentRecord.begin(), parentRecord.end(), file.begin() + places.mainStart);
    std::copy(m_strings.begin(), m_strings.end(), file.begin() + places.mainStart + places.parentRecordSize);
    std::copy(m_main.begin(), m_main.end(), file.begin() + places.rootStart);
    for (std::size_t j = 0; j < m_chunks.size(); ++j) {
        // A descriptor is the chunk's size, mask word included, followed by its file offset
        // without the base.
        PatchWord(file, places.chunkStart + 8 * static_cast<uint32_t>(j), static_cast<uint32_t>(m_chunks[j].size()));
        PatchWord(file, places.chunkStart + 8 * static_cast<uint32_t>(j) + 4, places.chunkOffsets[j]);
        std::copy(m_chunks[j].begin(), m_chunks[j].end(), file.begin() + places.chunkOffsets[j]);
    }
    std::copy(m_trailing.begin(), m_trailing.end(), file.begin() + places.chunkStart + places.chunkSectionSize);

    // The relocation table: the header's table field (never rewritten), its root pointer, then the
    // pointer fields in file order.
    std::vector<std::pair<uint32_t, uint32_t>> fields; // position, stored value
    for (const SPointer& pointer : m_pointers) {
        if (!isStreamed(pointer.field.block)) {
            fields.emplace_back(positionIn(places, pointer.field), storedValue(places, pointer));
        }
    }
    // Positions are unique, so this sorts purely by place in the file, whatever order the fields
    // were set in.
    std::sort(fields.begin(), fields.end());
    uint32_t entry = kResHeaderSize;
    PatchWord(file, entry, H::relocationTableOffset.kOffset + m_base);
    PatchWord(file, entry + 4, H::root.kOffset + m_base);
    entry += 8;
    for (const auto& [position, value] : fields) {
        PatchWord(file, entry, position + m_base);
        // Must come after the blocks are copied in, as the copy would overwrite the stored values.
        PatchWord(file, position, value);
        entry += 4;
    }
    return file;
}

// Rotation and scale are written because a fresh record is all zeros, which is no identity: the
// quaternion needs its last component 1 and the scale three ones. Fields not named here keep their
// value.
void SetIdentityNode(CBdaeWriter& writer, CBdaeWriter::TRecord<vantor::collada::SNode> node, const std::string& id,
                     const std::string& name) {
    using vantor::collada::SNode;
    writer.set(node, SNode::id, id);
    writer.set(node, SNode::name, name);
    writer.set(node, SNode::rotation, {0, 0, 0, 1});
    writer.set(node, SNode::scale, {1, 1, 1});
    writer.set(node, SNode::visible, 1);
}

// The nodes must already be in the writer, as only their table is referred to. Both root fields
// are set to tables of one entry, so a second call replaces the scene instead of adding one.
void AddVisualScene(CBdaeWriter& writer, const CBdaeWriter::TTable<vantor::collada::SNode>& nodes,
                    const std::string& id, const std::string& name) {
    using namespace vantor::collada;
    const auto scenes = writer.addTable<SVisualScene>(1);
    writer.set(scenes[0], SVisualScene::id, id);
    writer.set(scenes[0], SVisualScene::name, name);
    writer.set(scenes[0], SVisualScene::nodes, nodes);
    writer.set(writer.root(), SResRoot::visualScenes, scenes);
    const auto sceneInstances = writer.addTable<SSceneInstance>(1);
    const auto instanceData = writer.add<SSceneInstanceData>();
    // The instance finds its scene by name, not by pointer: the id "main" is stored as "#main" and
    // must match the id set above.
    writer.set(instanceData, SSceneInstanceData::visualScene, "#" + id);
    writer.set(sceneInstances[0], SSceneInstance::kind, kVisualSceneInstance);
    writer.set(sceneInstances[0], SSceneInstance::instance, instanceData);
    writer.set(writer.root(), SResRoot::sceneInstances, sceneInstances);
}

} // namespace tools

// Reading and relocating scene database images.
#include "vantor/collada/CResFile.h"

#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/TResRef.h"
#include "vantor/io/IReadFile.h"
#include "vantor/memory/VantorAlloc.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vantor::collada {

namespace {

// The field object is passed only so that its type and offset can be deduced; its value is not
// used.
template <class Field> typename Field::Type headerField(const uint8_t* header, Field) {
    return decodeLittleEndian<typename Field::Type>(header + Field::kOffset);
}

// A count of 0 succeeds without touching the stream, so an empty relocation table needs no special
// case. A read that delivers fewer bytes than asked for is a failure.
bool readExactly(io::IReadFile& stream, void* buffer, uint64_t count) {
    return count == 0 || stream.read(buffer, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
}

SResFileImage::Block allocateBlock(uint64_t size) {
    return SResFileImage::Block(static_cast<uint8_t*>(VantorAlloc(size, memory::EMH_GEOMETRY)));
}

// Checks the header against the file's size and takes the layout from it.
EResImageError takeLayout(SResFileImage& image, const uint8_t* header, uint64_t fileSize) {
    using H = SResFileHeader;
    if (headerField(header, H::magic) != kResMagic) {
        return EResImageError::NotAnImage;
    }
    // The reader does the relocation itself from the stored values, so an image already flagged as
    // relocated is refused.
    if ((headerField(header, H::flags) & kResRelocatedFlag) != 0) {
        return EResImageError::RelocatedOnDisk;
    }
    if (headerField(header, H::headerSize) != kResHeaderSize) {
        return EResImageError::BadHeaderSize;
    }
    if (headerField(header, H::totalSize) != fileSize) {
        return EResImageError::BadTotalSize;
    }
    // The image is first written here, after the size stored in the header has been found equal to
    // the real one. The tests below can still fail, so the fields may be set even when an error is
    // returned.
    image.totalSize = headerField(header, H::totalSize);
    image.relocationCount = headerField(header, H::relocationCount);
    image.base = headerField(header, H::base);
    image.chunkSectionSize = headerField(header, H::chunkSectionSize);
    image.chunkCount = headerField(header, H::chunkCount);
    image.separateChunks = headerField(header, H::separateChunks) != 0;
    image.trailingSectionSize = headerField(header, H::trailingSectionSize);

    // The sums are made in 64 bits so that large counts from the file cannot wrap round and pass
    // the test. Ten relocation entries, for example, put the main block 40 bytes behind the
    // header.
    const uint64_t mainStart = kResHeaderSize + 4 * uint64_t{image.relocationCount};
    const uint64_t tail = uint64_t{image.chunkSectionSize} + image.trailingSectionSize;
    if (mainStart + tail > fileSize) {
        return EResImageError::BadSectionSizes;
    }
    // The chunk section and the trailing section are located from the end of the file. With 1000
    // bytes, a chunk section of 200 and a trailing section of 100, the chunks start at 700 and the
    // trailing section at 900. Without chunks this is simply the end of the main block.
    image.chunkStart = static_cast<uint32_t>(fileSize - tail);
    // Every chunk has its 8-byte descriptor and at least its 4-byte kind mask.
    const bool chunksFit = image.chunkSectionSize == 0
                               ? image.chunkCount == 0
                               : image.chunkCount > 0 && 12 * uint64_t{image.chunkCount} <= image.chunkSectionSize;
    // A chunk count without a section, or a section without a count, is refused. Three chunks need
    // at least 36 bytes, so the data left after the descriptors is at least 4 bytes for each
    // chunk.
    return chunksFit ? EResImageError::None : EResImageError::BadSectionSizes;
}

// The chunks must tile the chunk data in descriptor order, each at least its kind mask, at word
// distances from the first. Separate chunks are read one after another by their sizes; contiguous
// chunks reach from their offset to the next one's, whatever their sizes say.
EResImageError checkChunkDescriptors(const SResFileImage& image) {
    const std::vector<SResChunkDescriptor>& chunks = image.chunkDescriptors;
    const uint64_t dataStart = image.chunkStart + 8 * uint64_t{image.chunkCount};
    const uint64_t dataEnd = uint64_t{image.chunkStart} + image.chunkSectionSize;
    // Holds the exact start of the next chunk for separate chunks, but only its lowest allowed
    // start for contiguous ones.
    uint64_t expected = dataStart;
    for (uint32_t j = 0; j < image.chunkCount; ++j) {
        const SResChunkDescriptor& chunk = chunks[j];
        const bool last = j + 1 == image.chunkCount;
        if (image.separateChunks) {
            // With chunkStart 1000 and two chunks the data starts at 1016. Sizes of 8 and 5 need
            // the offsets 1016 and 1024 and end at 1029. Only the last size may be no multiple of
            // 4, as nothing has to be aligned behind it.
            if (chunk.offset != expected || chunk.size < 4 || (!last && chunk.size % 4 != 0)) {
                return EResImageError::BadChunkDescriptors;
            }
            expected += chunk.size;
        } else {
            // The first chunk has to start right behind the descriptors. Each later one must leave
            // room for the kind mask of the one before: after a chunk at 1016 the next may start
            // at 1020 or 1024, but not at 1018 or 1022.
            if (j == 0 ? chunk.offset != dataStart : chunk.offset < expected || (chunk.offset - dataStart) % 4 != 0) {
                return EResImageError::BadChunkDescriptors;
            }
            expected = uint64_t{chunk.offset} + 4;
        }
    }
    // Separate chunks must use up the section to the byte. For contiguous ones it is enough that
    // the kind mask of the last chunk still fits, because that chunk takes whatever remains.
    if (image.separateChunks ? expected != dataEnd : expected > dataEnd) {
        return EResImageError::BadChunkDescriptors;
    }
    return EResImageError::None;
}

// Each descriptor is 8 bytes, the size first and the offset second. The caller must supply 8 *
// count bytes; takeLayout has made sure that the section holds them.
std::vector<SResChunkDescriptor> decodeChunkDescriptors(const uint8_t* bytes, uint32_t count) {
    std::vector<SResChunkDescriptor> chunks(count);
    for (uint32_t j = 0; j < count; ++j) {
        chunks[j].size = decodeLittleEndian<uint32_t>(bytes + 8 * j);
        chunks[j].offset = decodeLittleEndian<uint32_t>(bytes + 8 * j + 4);
    }
    return chunks;
}

std::vector<uint32_t> decodeWords(const uint8_t* bytes, uint32_t count) {
    std::vector<uint32_t> words(count);
    for (uint32_t i = 0; i < count; ++i) {
        words[i] = decodeLittleEndian<uint32_t>(bytes + 4 * i);
    }
    return words;
}

// Loads the parent file named by the image's parent name record through the cache. A name shorter
// than 2 bytes (only its terminating zero) means no parent; the characters follow the length word.
EResImageError loadParent(SResFileImage& image, const std::string& nameBytes) {
    // The terminating zero is part of the bytes and has to be there. The name itself ends at the
    // first zero, so anything between that and the last byte is ignored.
    if (nameBytes.empty() || nameBytes.back() != '\0') {
        return EResImageError::BadParentName;
    }
    const std::string name(nameBytes.c_str());
    if (!name.empty()) {
        // Without a manager no parent is loaded, and this still counts as success. The lack of a
        // parent shows later, in relocate, if a pointer of this image leads outside it.
        if (CResFileManager* manager = CResFileManager::getInstance()) {
            // A parent that does not load has been reported by the cache; loading goes on without it.
            image.parent = manager->loadFile(name.c_str(), true, -1);
        }
    }
    return EResImageError::None;
}

// The string section runs from the header's string-section start to the root block: string records (a length
// that counts the terminating zero, the characters, the zero, padding to a word) one after another. Answers the
// position in the main block of each string's first character, in order; false when the records do not tile
// the section. Offsets are the main block's; sectionStart receives the section's. The start is read in the
// file's offset space (the base added, as our writer stores it) or as a plain position (as the format's
// description has it); the two agree for a base of 0, and the form whose records tile the section is taken.
bool findStringsFrom(const SResFileImage& image, uint32_t position, uint32_t rootOffset, uint32_t& sectionStart,
                     std::vector<uint32_t>& starts) {
    const SResSegment& main = image.segments[SResFileImage::kMainSegment];
    starts.clear();
    // The first test keeps the subtraction in the second from wrapping below zero. A start equal
    // to the root's offset is allowed and means an empty section.
    if (position < main.begin || position - main.begin > rootOffset) {
        return false;
    }
    sectionStart = position - main.begin;
    uint32_t at = sectionStart;
    while (at < rootOffset) {
        if (rootOffset - at < 4) {
            return false;
        }
        const uint32_t length = decodeLittleEndian<uint32_t>(main.data + at);
        // The record size is made in 64 bits, so a huge length cannot wrap to a small one. A text
        // of 5 characters has length 6 and takes 4 + 8 = 12 bytes: a record at 0 has its
        // characters at 4, and the next record starts at 12.
        const uint64_t recordSize = 4 + ((uint64_t{length} + 3) & ~uint64_t{3});
        // The order of the tests matters: the terminating zero may be read only once the record is
        // known to end before the root block. A length of 0 is refused because even an empty
        // string counts its zero.
        if (length == 0 || recordSize > rootOffset - at || main.data[at + 4 + length - 1] != 0) {
            return false;
        }
        // The positions are added in ascending order, which the binary search in relocate depends
        // on.
        starts.push_back(at + 4);
        at += static_cast<uint32_t>(recordSize);
    }
    return true;
}

bool findStrings(const SResFileImage& image, uint32_t rootOffset, uint32_t& sectionStart,
                 std::vector<uint32_t>& starts) {
    const uint8_t* header = image.segmentData(SResFileImage::kHeaderSegment);
    const uint32_t stored = headerField(header, SResFileHeader::stringSectionStart);
    // The second form is tried only for a base other than 0, as both would otherwise be the same
    // position. Each attempt clears the list first, so strings found by a failed one do not
    // remain.
    return findStringsFrom(image, stored - image.base, rootOffset, sectionStart, starts) ||
           (image.base != 0 && findStringsFrom(image, stored, rootOffset, sectionStart, starts));
}

// A table field's records lie in their block (a negative count or one that runs past the block is a fault, where
// a view would silently read an empty table).
template <class R, uint32_t C, class E, uint32_t P>
bool tableFits(const TResRef<R>& record, TTableField<R, C, E, P> field) {
    // An absent record has no tables that could be wrong, so it passes. This lets checkTables hand
    // over references without testing them first.
    const uint8_t* data = record.bytes();
    if (data == nullptr) {
        return true;
    }
    const int32_t count = decodeLittleEndian<int32_t>(data + C);
    // The count is read directly from the record and compared with the view. A count of 5 whose
    // view is empty means that the records do not fit, whereas a count of 0 is accepted whatever
    // the table's pointer holds.
    return count == 0 || (count > 0 && !record.get(field).empty());
}

template <class R, class... Fields> bool tablesFit(const TResRef<R>& record, Fields... fields) {
    return (tableFits(record, fields) && ...);
}

// The tables loading reads: the root's, the segments', the parameters of materials and effects, and each visual
// scene's nodes.
bool checkTables(const TResRef<SResRoot>& root) {
    using R = SResRoot;
    // The root's own tables have to pass first, because the loops below take their number of
    // records from them.
    if (!tablesFit(root, R::tracks, R::clips, R::animationSets, R::cameras, R::ikRecords, R::lights, R::images,
                   R::effects, R::materials, R::geometries, R::controllers, R::particleSystems, R::particleSystems2,
                   R::forceFields, R::rectangles, R::visualScenes, R::sceneInstances) ||
        !tablesFit(root.get(R::segments), SAnimationSegmentTable::segments)) {
        return false;
    }
    const TResTableRef<SMaterial> materials = root.get(R::materials);
    for (int32_t i = 0; i < materials.size(); ++i) {
        if (!tablesFit(materials[i], SMaterial::parameters)) {
            return false;
        }
    }
    const TResTableRef<SEffect> effects = root.get(R::effects);
    for (int32_t i = 0; i < effects.size(); ++i) {
        if (!tablesFit(effects[i], SEffect::fixedFunctionParameters, SEffect::programmableParameters,
                       SEffect::thirdProfileParameters, SEffect::fourthProfileParameters,
                       SEffect::fifthProfileParameters)) {
            return false;
        }
    }
    const TResTableRef<SVisualScene> scenes = root.get(R::visualScenes);
    for (int32_t i = 0; i < scenes.size(); ++i) {
        if (!tablesFit(scenes[i], SVisualScene::nodes)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Reads the header, the parent, the relocation table, the main block and the chunks, then
// relocates. The parent has to be loaded before relocate, which may need it to resolve pointers.
// On an error the image can be partly filled, so only a result of None makes it usable.
EResImageError CResFile::readImage(SResFileImage& image, io::IReadFile& stream) {
    const int32_t fileSize = stream.getSize();
    uint8_t header[kResHeaderSize];
    if (fileSize < static_cast<int32_t>(kResHeaderSize) || !stream.seek(0) ||
        !readExactly(stream, header, sizeof header)) {
        return EResImageError::ShortRead;
    }
    if (const EResImageError error = takeLayout(image, header, static_cast<uint64_t>(fileSize));
        error != EResImageError::None) {
        return error;
    }

    // A parent is looked for only when the image's own base is 0. The offset is tested in 64 bits
    // before seeking, so that the length word is known to lie inside the file.
    if (image.base == 0) {
        const uint32_t nameOffset = headerField(header, SResFileHeader::parentNameOffset);
        uint8_t lengthBytes[4];
        if (uint64_t{nameOffset} + 4 > static_cast<uint64_t>(fileSize) ||
            !stream.seek(static_cast<int32_t>(nameOffset)) || !readExactly(stream, lengthBytes, 4)) {
            return EResImageError::BadParentName;
        }
        const uint32_t length = decodeLittleEndian<uint32_t>(lengthBytes);
        if (length >= 2) {
            // The subtraction cannot go below zero, because the test above has shown that the
            // length word ends inside the file.
            if (length > static_cast<uint64_t>(fileSize) - nameOffset - 4) {
                return EResImageError::BadParentName;
            }
            std::string name(length, '\0');
            if (!readExactly(stream, name.data(), length)) {
                return EResImageError::ShortRead;
            }
            if (const EResImageError error = loadParent(image, name); error != EResImageError::None) {
                return error;
            }
        }
    }

    const uint32_t mainStart = image.mainStart();
    std::vector<uint8_t> table(4 * uint64_t{image.relocationCount});
    // The block holds the header directly followed by the main block; the relocation table that
    // lies between them in the file is left out. Positions in the file and in this block therefore
    // differ behind the header, which is why data is reached through segments.
    image.image = allocateBlock(uint64_t{kResHeaderSize} + image.chunkStart - mainStart);
    std::copy(header, header + kResHeaderSize, image.image.get());
    // Reading the parent's name may have moved the stream, so it is set back to the end of the
    // header. From here on the parts are read in file order without another seek; a new read in
    // between would shift all that follow.
    if (!stream.seek(static_cast<int32_t>(kResHeaderSize)) || !readExactly(stream, table.data(), table.size()) ||
        !readExactly(stream, image.image.get() + kResHeaderSize, image.chunkStart - mainStart)) {
        return EResImageError::ShortRead;
    }
    image.relocationTable = decodeWords(table.data(), image.relocationCount);

    std::vector<const uint8_t*> chunkData;
    if (image.chunkSectionSize > 0) {
        std::vector<uint8_t> descriptors(8 * uint64_t{image.chunkCount});
        if (!readExactly(stream, descriptors.data(), descriptors.size())) {
            return EResImageError::ShortRead;
        }
        image.chunkDescriptors = decodeChunkDescriptors(descriptors.data(), image.chunkCount);
        // The descriptors have to be checked before their sizes and offsets are used for
        // allocating, reading and pointer arithmetic below.
        if (const EResImageError error = checkChunkDescriptors(image); error != EResImageError::None) {
            return error;
        }
        if (image.separateChunks) {
            // The sizes alone drive these reads. That works because the check has shown that each
            // chunk starts exactly where the one before it ends.
            for (const SResChunkDescriptor& chunk : image.chunkDescriptors) {
                image.chunks.push_back(allocateBlock(chunk.size));
                if (!readExactly(stream, image.chunks.back().get(), chunk.size)) {
                    return EResImageError::ShortRead;
                }
                chunkData.push_back(image.chunks.back().get());
            }
        } else {
            // All the chunks share one block that starts with the first chunk's data. The pointers
            // are distances from the first offset: chunks at 1016 and 1024 lie at 0 and 8 in the
            // block.
            const uint32_t dataSize = image.chunkSectionSize - 8 * image.chunkCount;
            image.chunks.push_back(allocateBlock(dataSize));
            if (!readExactly(stream, image.chunks.back().get(), dataSize)) {
                return EResImageError::ShortRead;
            }
            const uint32_t first = image.chunkDescriptors[0].offset;
            for (const SResChunkDescriptor& chunk : image.chunkDescriptors) {
                chunkData.push_back(image.chunks.back().get() + (chunk.offset - first));
            }
        }
    }

    image.buildSegments(image.image.get(), image.image.get() + kResHeaderSize, chunkData);
    return relocate(image);
}

// Follows the same steps as readImage for an image already in memory. It allocates no blocks for
// the main block or the chunks but passes on pointers into the given memory, so the relocation
// table stays in place between the header and the main block.
EResImageError CResFile::initFromMemory(SResFileImage& image, const uint8_t* memory, uint32_t size) {
    if (memory == nullptr || size < kResHeaderSize) {
        return EResImageError::ShortRead;
    }
    if (const EResImageError error = takeLayout(image, memory, size); error != EResImageError::None) {
        return error;
    }
    if (image.base == 0) {
        const uint32_t nameOffset = headerField(memory, SResFileHeader::parentNameOffset);
        if (uint64_t{nameOffset} + 4 > size) {
            return EResImageError::BadParentName;
        }
        const uint32_t length = decodeLittleEndian<uint32_t>(memory + nameOffset);
        if (length >= 2) {
            if (length > size - nameOffset - 4) {
                return EResImageError::BadParentName;
            }
            const char* characters = reinterpret_cast<const char*>(memory + nameOffset + 4);
            if (const EResImageError error = loadParent(image, std::string(characters, length));
                error != EResImageError::None) {
                return error;
            }
        }
    }
    image.mapped = true;
    image.relocationTable = decodeWords(memory + kResHeaderSize, image.relocationCount);
    std::vector<const uint8_t*> chunkData;
    if (image.chunkSectionSize > 0) {
        image.chunkDescriptors = decodeChunkDescriptors(memory + image.chunkStart, image.chunkCount);
        if (const EResImageError error = checkChunkDescriptors(image); error != EResImageError::None) {
            return error;
        }
        // The offsets count from the start of the image, so one line serves separate and
        // contiguous chunks alike.
        for (const SResChunkDescriptor& chunk : image.chunkDescriptors) {
            chunkData.push_back(memory + chunk.offset);
        }
    }
    image.buildSegments(memory, memory + image.mainStart(), chunkData);
    return relocate(image);
}

// Checks each relocation entry and marks the field it names as a pointer. It writes no addresses
// into the data: the stored values stay as they are and are turned into references by
// resolveValue. An image already relocated returns at once, as its table has been released by
// then.
EResImageError CResFile::relocate(SResFileImage& image) {
    if (image.relocated) {
        return EResImageError::None;
    }
    const uint8_t* header = image.segmentData(SResFileImage::kHeaderSegment);
    if (header == nullptr || headerField(header, SResFileHeader::magic) != kResMagic) {
        return EResImageError::NotAnImage;
    }
    for (uint32_t i = 0; i < image.relocationTable.size(); ++i) {
        // Entries are stored with the base added: with a base of 5000 an entry of 9000 means
        // position 4000. An entry below the base wraps to a very large number, which the range
        // test below is there to catch.
        const uint32_t position = image.relocationTable[i] - image.base;
        // The first entry names the header's relocation-table field, which is never rewritten.
        if (i == 0 && position != SResFileHeader::relocationTableOffset.kOffset) {
            return EResImageError::FirstEntryNotTableField;
        }
        if (position > image.totalSize) {
            return EResImageError::EntryOutside;
        }
        if (position % 4 != 0) {
            return EResImageError::EntryUnaligned;
        }
        if (position >= kResHeaderSize && position < image.mainStart()) {
            return EResImageError::EntryInRelocationTable;
        }
        const int32_t segment = image.findSegment(position);
        if (segment < 0) {
            // Entries among the chunk descriptors name nothing of the image and are skipped.
            const bool descriptor = image.chunkCount > 0 && position >= image.chunkStart &&
                                    position < image.chunkStart + 8 * image.chunkCount;
            if (descriptor) {
                continue;
            }
            return EResImageError::EntryOutside;
        }
        const SResSegment& block = image.segments[static_cast<uint32_t>(segment)];
        const uint32_t offset = position - block.begin;
        // The position may be inside the block while the 4-byte field runs past its end; in a
        // block of 100 bytes the last valid offset is 96.
        if (offset + 4 > block.size) {
            return EResImageError::EntryOutside;
        }
        // The first entry goes through the position tests too but is not marked as a pointer, nor
        // is its value resolved.
        if (i == 0) {
            continue;
        }
        if (image.isPointerField(static_cast<uint32_t>(segment), offset)) {
            return EResImageError::EntryTwice;
        }
        image.markPointerField(static_cast<uint32_t>(segment), offset);
        const uint32_t value = decodeLittleEndian<uint32_t>(block.data + offset);
        const bool inChunk = static_cast<uint32_t>(segment) >= SResFileImage::kFirstChunkSegment;
        // A value of 0 is a null pointer and needs no target. It is marked above all the same, so
        // it still counts as a pointer field.
        if (value != 0 && !image.resolveValue(value, inChunk)) {
            // Tells the two failures apart. With base 0 and a total size of 500, a value of 800
            // lies outside this image: without a parent the parent is reported missing, with one
            // the target is simply wrong. A value of 300 that does not resolve is always a wrong
            // target.
            const bool foreign = value - image.base > image.totalSize;
            return foreign && image.parent == nullptr ? EResImageError::TargetInMissingParent
                                                      : EResImageError::TargetOutside;
        }
    }
    const TResRef<SResFileHeader> fileHeader = CResRef(&image, SResFileImage::kHeaderSegment, 0).as<SResFileHeader>();
    const TResRef<SResRoot> root = fileHeader.get(SResFileHeader::root);
    // The root must lie in the main block of this very image and not in the parent's, because its
    // offset is used below as the end of the string section.
    if (!root || root.image() != &image || root.segment() != SResFileImage::kMainSegment) {
        return EResImageError::NoRootBlock;
    }
    // Strings are read as zero-terminated texts: the section must hold whole records, and a pointer into it
    // must name a string's first character.
    std::vector<uint32_t> strings;
    uint32_t stringsStart = 0;
    if (!findStrings(image, root.offset(), stringsStart, strings)) {
        return EResImageError::BadStringSection;
    }
    const uint32_t stringsEnd = root.offset();
    // A second pass is needed because the strings can be located only once the root is resolved,
    // and that takes the pointer fields marked by the first pass. Entry 0 is left out again, as it
    // is no pointer.
    for (uint32_t i = 1; i < image.relocationTable.size(); ++i) {
        const int32_t segment = image.findSegment(image.relocationTable[i] - image.base);
        if (segment < 0) {
            continue;
        }
        const SResSegment& block = image.segments[static_cast<uint32_t>(segment)];
        const uint32_t offset = image.relocationTable[i] - image.base - block.begin;
        const CResRef target = image.resolveValue(decodeLittleEndian<uint32_t>(block.data + offset),
                                                  static_cast<uint32_t>(segment) >= SResFileImage::kFirstChunkSegment);
        // Only targets in this image's own string section are tested; null pointers and targets in
        // chunks, in the parent or elsewhere in the main block pass. For a string record at 0, a
        // pointer to 4 is right, while one to 0 or 6 is refused.
        if (target.image() == &image && target.segment() == SResFileImage::kMainSegment &&
            target.offset() >= stringsStart && target.offset() < stringsEnd &&
            !std::binary_search(strings.begin(), strings.end(), target.offset())) {
            return EResImageError::TargetInsideString;
        }
    }
    // The tables are reached through pointer fields, so this check has to follow the marking and
    // resolving above.
    if (!checkTables(root)) {
        return EResImageError::TableOutside;
    }
    image.relocated = true;
    // Swapping with an empty vector gives the memory back, which clear would not do. Both lists
    // serve only reading and relocation, and the early return at the top keeps a later call from
    // needing them.
    std::vector<uint32_t>().swap(image.relocationTable);
    std::vector<SResChunkDescriptor>().swap(image.chunkDescriptors);
    return EResImageError::None;
}

} // namespace vantor::collada

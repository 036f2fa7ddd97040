/*
 * Parses the effect library into a name index over one data block, makes effects from its records,
 * and lists released effects until their particles are gone. Load reads the file and passes the
 * bytes to LoadLibrary, which checks them into locals and replaces the members together at the
 * end. CreateEffect goes through FindEffect and FindEffectIndex to get a reader at the record.
 * ReleaseEffect puts an effect on m_released; Update takes it off once it has no particles, and
 * ForgetEffect does so when it is destroyed earlier.
 */
#include "Render/CEffectsManager.h"

#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Render/CPSEffect.h"
#include "Render/CParticlePool.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads the little-endian words of the library's header, never past its end.
class EffectLibraryHeaderReader {
public:
    EffectLibraryHeaderReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    bool ReadWord(uint32_t& value) {
        // The position advances only after a check like this one, so it cannot pass the size and
        // the unsigned subtraction cannot wrap.
        if (m_size - m_position < 4) {
            return false;
        }
        const uint8_t* p = m_bytes + m_position;
        // The first byte is the lowest: 06 00 02 00 gives 0x20006, whatever the machine's own byte
        // order.
        value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                static_cast<uint32_t>(p[3]) << 24;
        m_position += 4;
        return true;
    }
    // The next count bytes, or null when fewer remain.
    const uint8_t* Take(size_t count) {
        if (m_size - m_position < count) {
            return nullptr;
        }
        const uint8_t* p = m_bytes + m_position;
        m_position += count;
        return p;
    }
    size_t GetRemaining() const { return m_size - m_position; }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_position = 0;
};

// The result is false in every case, so LoadLibrary can log and leave in one statement. The
// precision in the format is needed because a string_view need not end in a null character.
bool RefuseEffectLibrary(std::string_view fileName, const char* reason) {
    vantor::os::Printer::logf(vantor::ELL_ERROR, "CEffectsManager: effect library \"%.*s\" refused (%s)\n",
                              static_cast<int>(fileName.size()), fileName.data(), reason);
    return false;
}

} // namespace

CEffectsManager* CEffectsManager::s_instance = nullptr;

CEffectsManager::CEffectsManager(vantor::CDevice* device) : m_device(device) {
    s_instance = this;
}

CEffectsManager::~CEffectsManager() {
    // Effects still dying out go back to their pools; an effect whose pool went first is no longer listed.
    const std::vector<CPSEffect*> released = std::move(m_released);
    // The list was moved into a local, so a Remove that leads back to ForgetEffect changes this
    // emptied member and not the list the loop walks.
    m_released.clear();
    for (CPSEffect* effect : released) {
        effect->Remove();
    }
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CEffectsManager::CreateParticlePool() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    // Without device options the pool gets false, the same as a setting of 0.
    m_particlePool = std::make_unique<CParticlePool>(options != nullptr && options->particlesBuffers != 0);
}

int CEffectsManager::Load(const char* fileName) {
    vantor::io::IFileSystem* fileSystem = m_device != nullptr ? m_device->getFileSystem() : nullptr;
    const vantor::Ptr<vantor::io::IReadFile> file =
        fileName != nullptr && fileSystem != nullptr ? fileSystem->createAndOpenFile(fileName) : nullptr;
    if (file == nullptr) {
        return -1;
    }
    const int32_t size = file->getSize();
    // A size of zero or less gives an empty buffer, which LoadLibrary then refuses as cut short.
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty() && file->read(bytes.data(), size) != size) {
        RefuseEffectLibrary(fileName, "cannot read it whole");
        return -1;
    }
    if (!LoadLibrary(bytes.data(), bytes.size(), fileName)) {
        return -1;
    }
    // Recorded only after success, so a refused file leaves the name of the library still in use.
    m_libraryFile = fileName;
    return 0;
}

bool CEffectsManager::LoadLibrary(const uint8_t* bytes, size_t size, std::string_view fileName) {
    EffectLibraryHeaderReader header(bytes, bytes != nullptr ? size : 0);
    uint32_t version = 0;
    uint32_t unused = 0;
    uint32_t count = 0;
    if (!header.ReadWord(version) || !header.ReadWord(unused) || !header.ReadWord(count)) {
        return RefuseEffectLibrary(fileName, "cut short");
    }
    if (version < kOldestVersion || version > kNewestVersion) {
        return RefuseEffectLibrary(fileName, "unknown version");
    }
    // Each entry takes at least its two words: a count the file cannot hold is refused before anything is
    // allocated for it.
    if (count > header.GetRemaining() / 8) {
        // With 20 bytes left, 20 / 8 is 2, so a count of 3 ends here.
        return RefuseEffectLibrary(fileName, "effect count");
    }
    std::vector<std::string> names;
    std::vector<uint32_t> offsets;
    names.reserve(count);
    offsets.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        uint32_t offset = 0;
        const uint8_t* name = nullptr;
        // The operands run left to right, which is the order in the file: length, name bytes,
        // offset. Take checks the length before any name is copied.
        if (!header.ReadWord(length) || (name = header.Take(length)) == nullptr || !header.ReadWord(offset)) {
            return RefuseEffectLibrary(fileName, "effect entry");
        }
        names.emplace_back(reinterpret_cast<const char*>(name), length);
        offsets.push_back(offset);
    }
    uint32_t blockSize = 0;
    const uint8_t* block = nullptr;
    // The limit is INT32_MAX because the stream takes its size as an int, and record offsets are
    // later cast to int as well.
    if (!header.ReadWord(blockSize) || blockSize > INT32_MAX || (block = header.Take(blockSize)) == nullptr) {
        return RefuseEffectLibrary(fileName, "data block");
    }
    // The block is copied because the caller's buffer may go away after the call, as the vector in
    // Load does.
    auto* copy = new char[blockSize > 0 ? blockSize : 1];
    if (blockSize > 0) {
        std::memcpy(copy, block, blockSize);
    }
    auto data = std::make_unique<CDataStream>(copy, static_cast<int>(blockSize), true);
    // The header must be read before the checks below: they use the overrun state and the position
    // it leaves.
    data->ReadHeader();
    // A damaged dictionary would leave every string of every effect empty: the library is refused, as the
    // level loader refuses the same damage.
    if (data->HasOverrun()) {
        return RefuseEffectLibrary(fileName, "damaged string dictionary");
    }
    // Each record starts inside the block's records: after the stream header and before the dictionary.
    const auto recordsBegin = static_cast<uint32_t>(data->GetPosition());
    // The end is exclusive: an offset equal to it is refused. A library without effects skips the
    // loop and passes.
    const auto recordsEnd = static_cast<uint32_t>(data->GetDataEnd());
    for (const uint32_t offset : offsets) {
        if (offset < recordsBegin || offset >= recordsEnd) {
            return RefuseEffectLibrary(fileName, "record offset");
        }
    }
    std::unordered_map<std::string, int32_t, SNameHash, std::equal_to<>> index;
    index.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // emplace leaves an existing key alone, so for the names a, b, a the index keeps entry 0
        // for a.
        index.emplace(names[i], static_cast<int32_t>(i));
    }
    // Nothing below can refuse the library, so the old one stays whole up to here. Names, offsets
    // and index must change together, since an index entry is a position in both vectors.
    m_version = version;
    m_names = std::move(names);
    m_offsets = std::move(offsets);
    m_index = std::move(index);
    m_data = std::move(data);
    return true;
}

int32_t CEffectsManager::FindEffectIndex(std::string_view name) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    if (options != nullptr && options->psLevel > 0) {
        // At a level of 1, "smoke" is looked up as "smoke_low" first and as "smoke" when that is
        // absent. The shared buffer means two threads must not look up names at once.
        m_lowName.assign(name);
        m_lowName += "_low";
        if (const auto low = m_index.find(std::string_view(m_lowName)); low != m_index.end()) {
            return low->second;
        }
    }
    const auto plain = m_index.find(name);
    return plain != m_index.end() ? plain->second : -1;
}

std::unique_ptr<CDataStream> CEffectsManager::FindEffect(std::string_view name) {
    const int32_t chosen = m_data != nullptr ? FindEffectIndex(name) : -1;
    if (chosen < 0) {
        return nullptr;
    }
    // The reader views the block held by m_data, so it should be used up before another library is
    // loaded.
    auto reader = std::make_unique<CDataStream>(m_data->GetData(), m_data->GetSize(), false);
    reader->ReadHeader();
    // Set after ReadHeader, which moves the position itself. The offset counts from the start of
    // the block, stream header included.
    reader->SetPosition(static_cast<int>(m_offsets[static_cast<size_t>(chosen)]));
    return reader;
}

std::unique_ptr<CPSEffect> CEffectsManager::CreateEffect(const std::string& name) {
    auto effect = std::make_unique<CPSEffect>(name);
    // The effect keeps the name asked for even when the record came from the "_low" entry.
    if (const std::unique_ptr<CDataStream> record = FindEffect(name)) {
        effect->Load(*record);
    }
    return effect;
}

void CEffectsManager::ReleaseEffect(CPSEffect* effect) {
    if (effect == nullptr) {
        return;
    }
    effect->MoveUnder(GetGlobalRootNode());
    // A one-shot effect finishes its emission by itself; the others stop emitting now.
    if (!effect->IsOneShot()) {
        effect->SetEmitting(false);
    }
    effect->SetReleased(true);
    // A second release must not list the effect twice, or Update would call Remove on it twice.
    if (std::find(m_released.begin(), m_released.end(), effect) == m_released.end()) {
        m_released.push_back(effect);
    }
}

void CEffectsManager::ForgetEffect(const CPSEffect* effect) {
    // Only pointer values are compared, so the effect is not touched; one that is not listed
    // changes nothing.
    m_released.erase(std::remove(m_released.begin(), m_released.end(), effect), m_released.end());
}

void CEffectsManager::Update() {
    // Walking backwards lets entries be erased on the way: after erasing index 1 of 3, the old
    // index 2 moves down, but it was already visited.
    for (size_t i = m_released.size(); i-- > 0;) {
        CPSEffect* effect = m_released[i];
        if (!effect->HasParticles()) {
            // Unlisted before Remove, so the list no longer holds the pointer when the effect is
            // handed back.
            m_released.erase(m_released.begin() + static_cast<std::ptrdiff_t>(i));
            effect->Remove();
        }
    }
}

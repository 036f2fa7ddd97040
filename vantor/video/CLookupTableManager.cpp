/*
 * Shares lookup-table textures between users by the name of their generator. get brings the name
 * up to date, looks it up and only on a miss generates the values, creates the texture and
 * registers it; a failure on the way registers nothing, so a later call tries again. The other
 * methods pass through to the collection.
 */
#include "vantor/video/CLookupTableManager.h"

#include "vantor/video/IVideoDriver.h"

#include <cstring>
#include <vector>

namespace vantor::video {

CLookupTableManager::~CLookupTableManager() {
    // This first pass takes the tables that only the collection still holds.
    removeUnreferenced(false);
    // The textures still held elsewhere outlive the collection; it drops only its own references.
    m_tables.removeAll(true);
}

Ptr<ITexture> CLookupTableManager::get(ILookupTableGenerator* generator) {
    if (generator == nullptr) {
        return nullptr;
    }
    // The name has to be current before the lookup, or changed factors would find the table of the
    // old ones.
    generator->updateName();
    const char* name = generator->getName().c_str();
    const uint16_t known = find(name);
    if (known != kInvalidId) {
        return m_tables.getValue(known);
    }
    if (m_driver == nullptr) {
        return nullptr;
    }

    std::vector<float> values(kTableSize);
    generator->generate(values.data(), kTableSize);
    STextureDesc desc;
    desc.type = ETT_1D;
    desc.format = EPF_LF;
    desc.width = kTableSize;
    desc.height = 1;
    desc.depth = 1;
    desc.hasMipmaps = false;
    Ptr<ITexture> texture = m_driver->createTexture(name, desc);
    if (texture == nullptr) {
        return nullptr;
    }
    // The values become the texture's client copy of its one level.
    constexpr uint32_t kClientWriteAccess = 4;
    // Without the lock there is no memory to fill, and the new texture is dropped unregistered.
    void* pixels = texture->lock(kClientWriteAccess, 0, 0);
    if (pixels == nullptr) {
        return nullptr;
    }
    std::memcpy(pixels, values.data(), values.size() * sizeof(float));
    texture->unlock();

    const uint16_t id = add(name, texture, true);
    // The generator is recorded only when the entry under this name is the one just added. The
    // entry's Ptr keeps it alive, so the raw pointer from getGenerator holds while the entry does.
    if (Collection::SIdValue* node = m_tables.find(name); node != nullptr && node->id == id) {
        node->properties.generator = Ptr<ILookupTableGenerator>(generator);
    }
    return texture;
}

uint16_t CLookupTableManager::add(const char* name, const Ptr<ITexture>& texture, bool ownsName) {
    return m_tables.insert(name, texture, ownsName);
}

bool CLookupTableManager::remove(uint16_t id, bool force) {
    return m_tables.remove(id, force);
}

uint32_t CLookupTableManager::removeUnreferenced(bool force) {
    return static_cast<uint32_t>(m_tables.removeAll(force));
}

ILookupTableGenerator* CLookupTableManager::getGenerator(const char* name) const {
    const Collection::SIdValue* node = m_tables.find(name);
    return node != nullptr ? node->properties.generator.get() : nullptr;
}

} // namespace vantor::video

#pragma once

#include "vantor/core/detail/SIDedCollection.h"
#include "vantor/video/ILookupTableGenerator.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/detail/SLookupTableProperties.h"

#include <cstdint>

namespace vantor::video {

class IVideoDriver;

// The video driver's shared lookup-table textures, by name and by 16-bit id: asking for a generator answers
// the texture of its name, built from the generator's values the first time (512 32-bit floats, a
// one-dimensional EPF_LF texture). A table lives while anything but the collection holds its texture.
//
// Adding and removing take the collection's lock; finding by name and get run on the driver's thread.
class CLookupTableManager {
public:
    static constexpr uint16_t kInvalidId = 0xFFFF;
    static constexpr uint32_t kTableSize = 512;

    using Collection = core::detail::SIDedCollection<Ptr<ITexture>, uint16_t, detail::SLookupTableProperties>;

    explicit CLookupTableManager(IVideoDriver* driver) : m_driver(driver) {}
    // Removes the unreferenced tables, then releases the rest.
    ~CLookupTableManager();
    CLookupTableManager(const CLookupTableManager&) = delete;
    CLookupTableManager& operator=(const CLookupTableManager&) = delete;

    // The texture of the generator's name (rebuilt first when dirty); a new one made by the driver when the
    // name is unknown. Null when the driver cannot make or fill the texture.
    Ptr<ITexture> get(ILookupTableGenerator* generator);
    // kInvalidId for an unknown name.
    uint16_t find(const char* name) const { return m_tables.getId(name); }
    // Registers the texture under the lowest free id; with ownsName the collection keeps its own copy of
    // the name.
    uint16_t add(const char* name, const Ptr<ITexture>& texture, bool ownsName = true);
    // Removes the table when the collection holds the only reference to its texture, or when forced.
    bool remove(uint16_t id, bool force = false);
    // Every table remove takes; answers how many went.
    uint32_t removeUnreferenced(bool force = false);

    Ptr<ITexture> getTexture(uint16_t id) const { return m_tables.getValue(id); }
    // The generator that made the table of the name; null for an unknown name or an added texture.
    ILookupTableGenerator* getGenerator(const char* name) const;
    uint16_t getCount() const { return m_tables.getCount(); }
    const Collection& getCollection() const { return m_tables; }

private:
    Collection m_tables;
    IVideoDriver* m_driver;
};

} // namespace vantor::video

#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <string>

namespace vantor::video {

// Describes a one-dimensional table of 32-bit entries that the engine bakes into a texture. The lookup-table
// manager keys table textures by the generator's name: before it reads the name it lets a generator whose name
// is stale recompute it (updateName) and clears the flag; when no texture has that name it has the generator
// fill a table and makes the texture. Concrete generators derive their name from their parameters, so equal
// parameters share one texture.
class ILookupTableGenerator : public IReferenceCounted {
public:
    // The table the manager hands to generate: 512 entries in a 2048-byte buffer.
    static constexpr uint32_t kTableEntries = 512;

    ~ILookupTableGenerator() override = default;

    // Fills entryCount 32-bit entries of table. Fills nothing in the base.
    virtual void generate(uint32_t* /*table*/, uint32_t /*entryCount*/) {}
    // Recomputes the name from the generator's parameters. Changes nothing in the base.
    virtual void updateName() {}

    const std::string& getName() const { return m_name; }
    // A new generator's name is stale: it is derived when first asked for.
    bool isNameStale() const { return m_nameStale != 0; }
    void setNameStale(bool stale) { m_nameStale = stale ? 1 : 0; }

protected:
    ILookupTableGenerator() = default;

    std::string m_name;
    uint8_t m_nameStale = 1;
};

} // namespace vantor::video

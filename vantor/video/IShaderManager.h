#pragma once

#include "vantor/core/detail/SIDedCollection.h"
#include "vantor/core/stringc.h"
#include "vantor/video/IShader.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

class CBatchingPolicy;
class IVideoDriver;

namespace detail::shadermanager {

// What the registry keeps beside each shader's name. The batching object a shader caches joins here with the
// batching code.
struct SShaderProperties {};

} // namespace detail::shadermanager

// The registry of a driver's shaders: each gets a 16-bit id (lowest free first) and a unique name; the folders
// shader files are searched in are kept here too. Registration and lookup by name belong to the render thread.
class IShaderManager {
public:
    using Collection = core::detail::SIDedCollection<Ptr<IShader>, uint16_t, detail::shadermanager::SShaderProperties>;

    virtual ~IShaderManager();
    IShaderManager(const IShaderManager&) = delete;
    IShaderManager& operator=(const IShaderManager&) = delete;

    // Keeps the driver (not counted); the base path becomes the working folder of the driver's device, which is
    // added to the back of the search paths when asked.
    virtual void setDriver(IVideoDriver* driver, bool addToSearchPaths);
    // Removes every shader that only the registry holds, in name order; answers how many went.
    virtual uint32_t removeUnusedShaders();
    // Drops the device objects of every registered shader, in name order; the shaders stay registered.
    virtual void invalidateShaders();
    // A new, unregistered, empty shader of the manager's kind with the next free id, for readers to fill.
    virtual Ptr<IShader> createShader(const char* name) = 0;
    // A new batching object for the shader; the base makes the general kind.
    virtual Ptr<CBatchingPolicy> createBatchInfo(IShader& shader);

    // Does nothing for a path already in the list.
    void addSearchPath(const char* path, bool atFront);
    // Registers the shader under its name (or the given one) with the next free id, which the shader takes.
    bool addShader(const Ptr<IShader>& shader);
    bool addShader(const char* name, const Ptr<IShader>& shader);
    // Takes the shader off the registry; one that someone else still holds only with force.
    bool removeShader(uint16_t id, bool force);
    uint16_t getShaderID(const char* name) const;
    Ptr<IShader> getShader(uint16_t id) const;
    // The shader of that name; a new placeholder shader registered under it when there is none.
    Ptr<IShader> getOrCreateShader(const char* name);

    IVideoDriver* getDriver() const { return m_driver; }
    const std::vector<core::stringc>& getSearchPaths() const { return m_searchPaths; }
    const core::stringc& getBasePath() const { return m_basePath; }
    uint16_t getShaderCount() const { return m_shaders.getCount(); }
    uint16_t getNextFreeId() const { return m_shaders.getNextFreeId(); }

protected:
    IShaderManager() = default;

    Collection m_shaders;
    IVideoDriver* m_driver = nullptr;
    std::vector<core::stringc> m_searchPaths;
    core::stringc m_basePath = ".";
};

} // namespace vantor::video

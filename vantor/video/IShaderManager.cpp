/*
 * Keeps a driver's shaders in one collection that finds them by id or by name, and a list of
 * folders for shader files. A shader enters through addShader, which writes the id the collection
 * chose back into the shader, so that both agree; getOrCreateShader takes the same way with a
 * placeholder. Bulk work walks the collection in name order. The driver pointer is borrowed and
 * may be null.
 */
#include "vantor/video/IShaderManager.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CNullShader.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::video {

IShaderManager::~IShaderManager() {
    m_shaders.removeAll(true);
}

void IShaderManager::setDriver(IVideoDriver* driver, bool addToSearchPaths) {
    m_driver = driver;
    const CDevice* device = driver != nullptr ? driver->getDevice() : nullptr;
    io::IFileSystem* files = device != nullptr ? device->getFileSystem() : nullptr;
    const char* folder = files != nullptr ? files->getWorkingDirectory() : nullptr;
    // Without a driver, device, file system or folder the base path falls back to the current
    // directory.
    m_basePath = folder != nullptr ? folder : ".";
    if (addToSearchPaths) {
        addSearchPath(m_basePath.c_str(), false);
    }
}

uint32_t IShaderManager::removeUnusedShaders() {
    // Ids are gathered first because removing a shader changes the name map, which must not happen
    // while the loop walks it.
    std::vector<uint16_t> ids;
    for (const auto& [name, node] : m_shaders.byName()) {
        ids.push_back(node.id);
    }
    uint32_t removed = 0;
    for (const uint16_t id : ids) {
        removed += m_shaders.remove(id, false) ? 1 : 0;
    }
    return removed;
}

void IShaderManager::invalidateShaders() {
    for (const auto& [name, node] : m_shaders.byName()) {
        if (const Ptr<IShader> shader = m_shaders.getValue(node.id)) {
            shader->invalidate();
        }
    }
}

Ptr<CBatchingPolicy> IShaderManager::createBatchInfo(IShader& shader) {
    return Ptr<CBatchingPolicy>(new CBatchingPolicy(&shader));
}

void IShaderManager::addSearchPath(const char* path, bool atFront) {
    if (path == nullptr) {
        return;
    }
    const core::stringc added(path);
    // The search direction does not alter the answer. A known path keeps its place: asking for it
    // at the front does not move it there.
    const bool known = atFront ? std::find(m_searchPaths.begin(), m_searchPaths.end(), added) != m_searchPaths.end()
                               : std::find(m_searchPaths.rbegin(), m_searchPaths.rend(), added) != m_searchPaths.rend();
    if (known) {
        return;
    }
    if (atFront) {
        m_searchPaths.insert(m_searchPaths.begin(), added);
    } else {
        m_searchPaths.push_back(added);
    }
}

bool IShaderManager::addShader(const Ptr<IShader>& shader) {
    return shader != nullptr && addShader(shader->getName().c_str(), shader);
}

bool IShaderManager::addShader(const char* name, const Ptr<IShader>& shader) {
    if (shader == nullptr) {
        return false;
    }
    // The registry keeps its own copy of the name: a shader read from a dump may be renamed later.
    shader->setId(m_shaders.insert(name, shader, true));
    return true;
}

bool IShaderManager::removeShader(uint16_t id, bool force) {
    return m_shaders.remove(id, force);
}

uint16_t IShaderManager::getShaderID(const char* name) const {
    return m_shaders.getId(name);
}

Ptr<IShader> IShaderManager::getShader(uint16_t id) const {
    return m_shaders.getValue(id);
}

Ptr<IShader> IShaderManager::getOrCreateShader(const char* name) {
    const uint16_t id = getShaderID(name);
    if (id != Collection::kInvalidId) {
        return getShader(id);
    }
    Ptr<IShader> shader(new CNullShader(m_shaders.getNextFreeId(), name, m_driver));
    // addShader sets the id again from the insertion, so the one given to the constructor is
    // provisional.
    addShader(shader);
    return shader;
}

} // namespace vantor::video

#include "vantor/video/IShaderManager.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CNullShader.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::video {

namespace detail::shadermanager {

SShaderProperties::SShaderProperties() = default;
SShaderProperties::SShaderProperties(const SShaderProperties& other) = default;
SShaderProperties& SShaderProperties::operator=(const SShaderProperties& other) = default;
SShaderProperties::~SShaderProperties() = default;

} // namespace detail::shadermanager

IShaderManager::~IShaderManager() {
    m_shaders.removeAll(true);
}

void IShaderManager::setDriver(IVideoDriver* driver, bool addToSearchPaths) {
    m_driver = driver;
    const CDevice* device = driver != nullptr ? driver->getDevice() : nullptr;
    io::IFileSystem* files = device != nullptr ? device->getFileSystem() : nullptr;
    const char* folder = files != nullptr ? files->getWorkingDirectory() : nullptr;
    m_basePath = folder != nullptr ? folder : ".";
    if (addToSearchPaths) {
        addSearchPath(m_basePath.c_str(), false);
    }
}

uint32_t IShaderManager::removeUnusedShaders() {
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
    addShader(shader);
    return shader;
}

Ptr<CBatchingPolicy> IShaderManager::getBatchInfo(uint16_t id) {
    using Entry = Collection::SEntry;
    Ptr<IShader> shader;
    Ptr<CBatchingPolicy> cached = m_shaders.visit(id, [&shader](const Entry& entry) -> Ptr<CBatchingPolicy> {
        if (!entry.occupied) {
            return nullptr;
        }
        shader = entry.value;
        return entry.node->second.properties.batchInfo;
    });
    if (cached || !shader) {
        return cached;
    }
    // Made outside the lock: a policy's construction may reach the driver and its managers.
    Ptr<CBatchingPolicy> made = createBatchInfo(*shader);
    Ptr<CBatchingPolicy> replaced;
    m_shaders.visit(id, [&](const Entry& entry) {
        if (entry.occupied && entry.value == shader) {
            replaced = std::move(entry.node->second.properties.batchInfo);
            entry.node->second.properties.batchInfo = made;
        }
    });
    return made;
}

uint32_t IShaderManager::dropUnusedBatchInfos() {
    if (m_driver != nullptr) {
        m_driver->releaseBatchingObjects();
    }
    uint32_t dropped = 0;
    for (const auto& [name, node] : m_shaders.byName()) {
        Ptr<CBatchingPolicy> unused = m_shaders.visit(node.id, [](const Collection::SEntry& entry) {
            Ptr<CBatchingPolicy> policy;
            if (entry.occupied) {
                Ptr<CBatchingPolicy>& cached = entry.node->second.properties.batchInfo;
                if (cached && cached->getReferenceCount() == 1) {
                    policy = std::move(cached);
                }
            }
            return policy;
        });
        // Released after the lock: the policy's batch material tells the driver it goes.
        dropped += unused ? 1 : 0;
    }
    return dropped;
}

} // namespace vantor::video

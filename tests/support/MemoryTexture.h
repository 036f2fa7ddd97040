#pragma once

#include "vantor/video/ITexture.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/loadTextureData.h"

#include <cstdint>
#include <vector>

namespace vantor::testing {

// A texture whose levels are plain memory, for reading texture files without a driver: it answers the
// description it was made with, keeps one block per face and level at the format's level size, counts
// its locks and can be told to refuse them. It has no device copy.
class MemoryTexture : public video::ITexture {
public:
    explicit MemoryTexture(const video::STextureDesc& desc, const char* name = "memory")
        : ITexture(name, nullptr, desc), m_desc(desc) {
        const uint32_t depth = desc.type == video::ETT_3D ? desc.depth : 1;
        const uint32_t levels = desc.hasMipmaps ? video::getFullMipChainLength(desc.width, desc.height, depth) : 1;
        const uint32_t faces = desc.type == video::ETT_CUBE_MAP ? 6 : 1;
        for (uint32_t face = 0; face < faces; ++face) {
            for (uint32_t level = 0; level < levels; ++level) {
                m_levels.emplace_back(
                    video::getPixelFormatMipLevelSize3D(desc.format, desc.width, desc.height, depth, level, false),
                    0xCD);
            }
        }
        m_levelCount = levels;
    }

    video::STextureDesc getTextureDesc() const override { return m_desc; }
    void* lock(uint32_t, uint32_t face, uint32_t level) override {
        ++locks;
        if (refuseLocks || level >= m_levelCount || face * m_levelCount + level >= m_levels.size()) {
            return nullptr;
        }
        return m_levels[face * m_levelCount + level].data();
    }
    void unlock() override { ++unlocks; }
    bool bindImpl(uint32_t, uint32_t) override { return false; }
    bool unbindImpl(uint32_t, uint32_t) override { return false; }
    void* mapImpl(uint32_t, uint32_t, uint32_t) override { return nullptr; }
    void unmapImpl() override {}
    void* getDeviceMapping() const override { return nullptr; }
    void generateMipmapsImpl() override {}

    const std::vector<uint8_t>& level(uint32_t face, uint32_t level) const {
        return m_levels[face * m_levelCount + level];
    }
    uint32_t getLevelCount() const { return m_levelCount; }

    int locks = 0;
    int unlocks = 0;
    bool refuseLocks = false;

private:
    video::STextureDesc m_desc;
    uint32_t m_levelCount = 1;
    std::vector<std::vector<uint8_t>> m_levels;
};

} // namespace vantor::testing

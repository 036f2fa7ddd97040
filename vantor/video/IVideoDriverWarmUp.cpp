// Texture warm-up: a new texture is drawn once, as one point of the "Force Commit Texture" built-in (which
// leaves the framebuffer as it was), so that the device finishes its upload before the texture is first seen.
#include "vantor/video/IVideoDriver.h"

#include "bkf/ThreadRegistry.h"
#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/task/CTask.h"
#include "vantor/task/SFunction.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/IBuffer.h"
#include "vantor/video/ITexture.h"

#include <cstring>

namespace vantor::video {

namespace {

constexpr uint16_t kForceCommitTexture = 17;
constexpr uint32_t kWarmUpTypes = ETT_RECTANGLE + 1;
// The warm-up material's texture parameter of each texture kind 0 to 4.
constexpr const char* kTextureParameters[kWarmUpTypes] = {"texture1d", "texture2d", "texture3d", "textureCube",
                                                          "textureRect"};

// Whether the device's files hold the built-in effects bundle (true without a file system to ask).
bool hasBuiltInEffects(const CDevice* device) {
    io::IFileSystem* files = device != nullptr ? device->getFileSystem() : nullptr;
    return files == nullptr || files->fileExists(CMaterialRendererManager::kDefaultEffectsFileName);
}

} // namespace

// One zeroed position drawn as a point, its attribute map for the warm-up renderer, and the renderer's texture
// parameter of each texture kind (none where the profile has no such sampler).
struct IVideoDriver::SWarmUpObjects {
    Ptr<CVertexStreams> streams;
    Ptr<CMaterialVertexAttributeMap> attributeMap;
    uint16_t parameters[kWarmUpTypes] = {};
};

void IVideoDriver::warmUpTexture(ITexture* texture, uint32_t flags) {
    if (texture == nullptr || (getFeatures() & EDF_TEXTURE_WARMUP) == 0 || texture->getType() >= kWarmUpTypes) {
        return;
    }
    if (!bkf::IsRenderThread()) {
        // The draw is queued to the render thread with its own reference on the texture.
        task::SFunction* call = task::makeFunction([held = Ptr<ITexture>(texture)] {
            if (IVideoDriver* driver = held->getDriver()) {
                driver->warmUpTexture(held.get(), 0);
            }
        });
        if ((flags & 3) != 0) {
            task::CTask task(call);
            task.push();
            task.wait();
        } else {
            (new task::CTask(call, true))->push();
        }
        return;
    }

    CMaterialRendererManager* renderers = getMaterialRendererManager();
    if (m_warmUp == nullptr && !hasBuiltInEffects(getDevice())) {
        return; // without the built-in effects there is no warm-up material, and asking for it would log
    }
    const Ptr<CMaterial> material =
        renderers != nullptr
            ? renderers->getMaterialInstance(renderers->getDefaultRendererID(kForceCommitTexture, nullptr), false)
            : nullptr;
    if (material == nullptr) {
        return;
    }
    const bool batching = (getFeatures() & EDF_BATCHING) != 0;
    if (batching) {
        enableFeatures(EDF_BATCHING, false);
    }
    if (m_warmUp == nullptr) {
        auto objects = std::make_shared<SWarmUpObjects>();
        auto* position = new uint8_t[12];
        std::memset(position, 0, 12);
        const Ptr<IBuffer> vertices = createBuffer(EBT_VERTEX, EBU_STATIC, 12, position, true);
        objects->streams = CVertexStreams::allocate(1u << EVA_POSITION);
        (*objects->streams)[0] = {vertices, 0, EVA_POSITION, EVAVT_FLOAT, 3, 12};
        objects->streams->setVertexCount(1);
        objects->attributeMap =
            CMaterialVertexAttributeMap::allocate(material->getMaterialRenderer(), objects->streams.get());
        for (uint32_t type = 0; type < kWarmUpTypes; ++type) {
            objects->parameters[type] = material->getMaterialRenderer()->getParameterID(kTextureParameters[type]);
        }
        m_warmUp = std::move(objects);
    }
    const uint16_t parameter = m_warmUp->parameters[texture->getType()];
    if (material->setParameterTexture(parameter, 0, texture)) {
        CMaterial* previous = getCurrentMaterial();
        const uint8_t previousTechnique = getCurrentTechnique();
        CMaterialVertexAttributeMap* previousAttributes = getCurrentAttributeMap();
        // The current material may go with the switch: it is held until it is current again.
        const Ptr<CMaterial> keptPrevious(previous);
        const Ptr<CMaterialVertexAttributeMap> keptAttributes(previousAttributes);
        setMaterialImpl(material.get(), material->getTechnique(), m_warmUp->attributeMap.get());
        CPrimitiveStream point;
        point.count = 1;
        point.endVertex = 1;
        point.primitiveType = EPT_POINTS;
        draw(m_warmUp->streams.get(), point, nullptr);
        material->setParameterTexture(parameter, 0, nullptr);
        setMaterialImpl(previous, previousTechnique, previousAttributes);
        if (previous == nullptr) {
            m_currentTechnique = previousTechnique;
        }
    }
    if (batching) {
        enableFeatures(EDF_BATCHING, true);
    }
}

} // namespace vantor::video

#include "vantor/collada/CColladaDatabase.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::collada {

Ptr<video::CMaterialRenderer> CColladaDatabase::constructEffect(video::IVideoDriver* driver,
                                                                const char* effectName) const {
    video::CMaterialRendererManager* manager = driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
    if (manager == nullptr || effectName == nullptr) {
        return nullptr;
    }
    const char* fileName = getFileName() != nullptr ? getFileName() : "";
    const char* rendererName =
        m_factory != nullptr ? m_factory->getMaterialRendererName(*this, effectName, fileName) : effectName;
    const uint16_t existing = manager->getMaterialRendererID(rendererName != nullptr ? rendererName : effectName);
    if (existing != video::CMaterialRendererManager::kNoId) {
        return manager->getMaterialRenderer(existing);
    }
    // Building a renderer from the effect's records belongs to the effect loader; an effect this database does
    // not hold gets the pink fallback.
    if (m_file == nullptr || !findEffect(effectName)) {
        os::Printer::logf(ELL_ERROR, "Effect \"%s\" not found in databease \"%s\", using pink wireframe.", effectName,
                          fileName);
    }
    return manager->createPinkWireFrameRenderer("Material PinkWireFrame");
}

} // namespace vantor::collada

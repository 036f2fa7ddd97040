/*
 * Turns the effect, image and material records of a database into renderers, textures and
 * materials by finding the record and handing it to the factory, which does the building. The two
 * effect methods fall back to the default factory when the handle has none, while textures and
 * materials need the handle's own factory and come back null without it.
 */
#include "vantor/collada/CColladaDatabase.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <utility>
#include <vector>

namespace vantor::collada {

Ptr<video::CMaterialRenderer> CColladaDatabase::constructEffect(video::IVideoDriver* driver, const char* effectName,
                                                                CRootSceneNode* root) const {
    video::CMaterialRendererManager* manager = driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
    if (manager == nullptr || effectName == nullptr) {
        return nullptr;
    }
    const char* fileName = getFileName() != nullptr ? getFileName() : "";
    CColladaFactory* factory = m_factory != nullptr ? m_factory : CColladaFactory::getDefault();
    // A handle without a file gives a null record here, so it ends in the same fallback as an
    // effect name the file does not have.
    const TResRef<SEffect> effect = m_file != nullptr ? findEffect(effectName) : TResRef<SEffect>();
    if (!effect) {
        os::Printer::logf(ELL_ERROR, "Effect \"%s\" not found in databease \"%s\", using pink wireframe.", effectName,
                          fileName);
        // The null record is what makes the standard factory answer with its fallback renderer;
        // the empty name keeps the missing effect's name from being used for it.
        return factory->createMaterialRenderer(*this, driver, effect, "", fileName, root);
    }
    return factory->createMaterialRenderer(*this, driver, effect, effectName, fileName, root);
}

Ptr<video::CMaterialRenderer> CColladaDatabase::constructEffectFromRecord(video::IVideoDriver* driver,
                                                                          const TResRef<SEffect>& record,
                                                                          CRootSceneNode* root) const {
    if (driver == nullptr || driver->getMaterialRendererManager() == nullptr) {
        return nullptr;
    }
    const char* fileName = getFileName() != nullptr ? getFileName() : "";
    CColladaFactory* factory = m_factory != nullptr ? m_factory : CColladaFactory::getDefault();
    const char* name = record ? record.get(SEffect::id) : nullptr;
    return factory->createMaterialRenderer(*this, driver, record, name != nullptr ? name : "", fileName, root);
}

Ptr<video::ITexture> CColladaDatabase::constructTexture(video::IVideoDriver* driver,
                                                        const TResRef<SImage>& record) const {
    if (!record || m_factory == nullptr) {
        return nullptr;
    }
    return m_factory->getTexture(*this, driver, record);
}

void CColladaDatabase::loadImages(video::IVideoDriver* driver, std::vector<Ptr<video::ITexture>>* textures) const {
    // One entry is appended per image record, null ones included, so with a vector that starts
    // empty textures[i] belongs to images[i]. Skipping failed textures would break that match.
    const TResTableRef<SImage> images = getRoot().get(SResRoot::images);
    for (int32_t i = 0; i < images.size(); ++i) {
        Ptr<video::ITexture> texture = constructTexture(driver, images[i]);
        if (textures != nullptr) {
            textures->push_back(std::move(texture));
        }
    }
}

} // namespace vantor::collada

namespace vantor::collada {

Ptr<video::CMaterial> CColladaDatabase::constructMaterial(video::IVideoDriver* driver, const char* name) const {
    if (!m_file || m_factory == nullptr || name == nullptr) {
        return nullptr;
    }
    const TResRef<SMaterial> record = findMaterial(name);
    // The null root keeps the factory from looking for an instance that a scene already has, so
    // two calls with one name do not share a material through a scene.
    return record ? m_factory->createMaterial(*this, driver, record, nullptr) : nullptr;
}

} // namespace vantor::collada

// The once-per-file work after a database is read: the version check and the resolution of what the
// image stores as indices (track classes, images of samplers, effects of materials, morph targets,
// the nodes of particle systems). Results live beside the image (CResFile::getResolved); an index
// outside its table resolves to nothing and is logged.
#include "vantor/collada/CResFileManager.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace vantor::collada {

namespace {

// The message shows the last valid index: index 7 in a table of 5 reads "outside 0 to 4", and an
// empty table reads "outside 0 to -1".
void logBadIndex(const CResFile& file, const char* what, int32_t index, int32_t count) {
    os::Printer::logf(ELL_ERROR, "database %s: %s index %d is outside 0 to %d", file.getName(), what, index, count - 1);
}

// An image index of a sampler value: -1 names no image.
template <class Table> CResRef imageAt(const CResFile& file, const Table& images, int32_t index) {
    if (index == -1) {
        return {};
    }
    // A negative index other than -1 is a fault, and so is one equal to the size. Both are logged
    // and answered with an empty reference, so the sampler stays without an image and loading goes
    // on.
    if (index < 0 || index >= images.size()) {
        logBadIndex(file, "image", index, images.size());
        return {};
    }
    return images[index];
}

// Both ends of the range count, so the sampler types have to stay consecutive. The callers test
// this before they take the first value word for an image index; in a parameter of another type
// that word is an ordinary value.
bool isSampler(int32_t valueType) {
    return valueType >= kFirstSamplerValueType && valueType <= kLastSamplerValueType;
}

} // namespace

// A second call returns at once because of the flag set at the end. A file that is not loaded
// returns without setting the flag, so it can still be processed later. The opened stream may be
// null, since it is asked only for its name.
void CResFileManager::postLoadProcess(CResFile& file, io::IReadFile* opened) {
    if (file.m_postProcessed || !file.isLoaded()) {
        return;
    }
    const CColladaDatabase database{Ptr<CResFile>(&file)};
    checkVersion(file);
    if (file.getImage().trailingSectionSize > 0) {
        file.m_streamFileName = opened != nullptr ? opened->getFileName() : file.getName();
    }
    resolveAnimationTracks(file);
    resolveMaterials(file, database);
    resolveEffectSamplers(file);
    resolveMorphTargets(file);
    resolveParticleNodes(file, database);
    file.m_postProcessed = true;
}

// The whole version text has to match. The outcome is not returned, so a missing or different
// version produces warnings but cannot stop the steps that follow.
void CResFileManager::checkVersion(const CResFile& file) {
    const char* version = file.getRoot().get(SResRoot::version);
    if (version != nullptr && std::strcmp(version, kDatabaseVersion) == 0) {
        return;
    }
    os::Printer::log("- Error - Collada binary version check failed -----", ELL_WARNING);
    os::Printer::logf(ELL_WARNING, "- Expected versions : %s", kDatabaseVersion);
    os::Printer::log(file.getName(), ELL_WARNING);
    os::Printer::log(version != nullptr ? version : "", ELL_WARNING);
    os::Printer::log("- The file will be loaded                         -", ELL_WARNING);
}

void CResFileManager::resolveAnimationTracks(CResFile& file) {
    file.m_animationTracks.build(file.getRoot(), file.getName());
}

// Resolves two things for each material: the images of its sampler parameters, then its effect.
// The effect comes from this file's table by index, from this file by name, or from another file
// by name, tried in that order.
void CResFileManager::resolveMaterials(CResFile& file, const CColladaDatabase& database) {
    const TResRef<SResRoot> root = file.getRoot();
    const TResTableRef<SEffect> effects = root.get(SResRoot::effects);
    const TResTableRef<SImage> images = root.get(SResRoot::images);
    const TResTableRef<SMaterial> materials = root.get(SResRoot::materials);
    // The result is stored under the record and the offset of its effectIndex field, so a lookup
    // has to use the same pair.
    constexpr uint32_t kEffectWord = SMaterial::effectIndex.kOffset;
    for (int32_t m = 0; m < materials.size(); ++m) {
        const TResRef<SMaterial> material = materials[m];
        const int32_t effectIndex = material.get(SMaterial::effectIndex);
        // -1 passes, because it sends the material on to the external reference below. With 3
        // effects, -1 to 2 are accepted, while -2 and 3 are logged and skip the whole material,
        // its sampler parameters included.
        if (effectIndex < -1 || effectIndex >= effects.size()) {
            logBadIndex(file, "effect", effectIndex, effects.size());
            continue;
        }
        const TResTableRef<SMaterialParameter> parameters = material.get(SMaterial::parameters);
        for (int32_t p = 0; p < parameters.size(); ++p) {
            const TResRef<SMaterialParameter> parameter = parameters[p];
            const TResRef<SInt32Value> value = parameter.get(SMaterialParameter::values);
            if (value && isSampler(parameter.get(SMaterialParameter::valueType))) {
                file.setResolved(value, 0, imageAt(file, images, value.get(SInt32Value::value)));
            }
        }
        // A valid index wins: the external file name of such a material is not looked at.
        if (effectIndex >= 0) {
            file.setResolved(material, kEffectWord, effects[effectIndex]);
            continue;
        }
        // Without an index and without a file name the material just has no resolved effect, which
        // is not logged as an error.
        const char* externalFile = material.get(SMaterial::externalEffectFile);
        if (externalFile == nullptr) {
            continue;
        }
        const char* effectName = skipReferenceMark(material.get(SMaterial::effectReference));
        // The written path is normalized before the comparison, so another spelling of this file's
        // name is still recognised. This relies on getName being in the same normalized form.
        if (normalizeName(externalFile) == file.getName()) {
            // The file names itself: its own effect, without a dependency on itself.
            file.setResolved(material, kEffectWord, database.findEffect(effectName));
            continue;
        }
        const CColladaDatabase external(externalFile);
        if (external.getFile() == nullptr) {
            os::Printer::logf(ELL_ERROR, "File : [%s] not found", externalFile);
            continue;
        }
        // The resolved effect is a reference into the other file, while the database object ends
        // with this pass. The entry among the dependencies records that this file needs the other
        // one. Two materials naming the same file add two entries.
        file.m_dependencies.emplace_back(external.getFile());
        file.setResolved(material, kEffectWord, external.findEffect(effectName));
    }
}

void CResFileManager::resolveEffectSamplers(CResFile& file) {
    const TResRef<SResRoot> root = file.getRoot();
    const TResTableRef<SImage> images = root.get(SResRoot::images);
    const TResTableRef<SEffect> effects = root.get(SResRoot::effects);
    for (int32_t e = 0; e < effects.size(); ++e) {
        const TResRef<SEffect> effect = effects[e];
        // The five lists are treated alike, so a further profile has to be added here as well as
        // to the table checks made on reading.
        const TResTableRef<SEffectParameter> lists[] = {
            effect.get(SEffect::fixedFunctionParameters), effect.get(SEffect::programmableParameters),
            effect.get(SEffect::thirdProfileParameters), effect.get(SEffect::fourthProfileParameters),
            effect.get(SEffect::fifthProfileParameters)};
        for (const TResTableRef<SEffectParameter>& parameters : lists) {
            for (int32_t p = 0; p < parameters.size(); ++p) {
                const TResRef<SEffectParameter> parameter = parameters[p];
                const TResRef<SInt32Value> value = parameter.get(SEffectParameter::values);
                if (value && isSampler(parameter.get(SEffectParameter::valueType))) {
                    file.setResolved(value, 0, imageAt(file, images, value.get(SInt32Value::value)));
                }
            }
        }
    }
}

void CResFileManager::resolveMorphTargets(CResFile& file) {
    const TResRef<SResRoot> root = file.getRoot();
    const TResTableRef<SGeometry> geometries = root.get(SResRoot::geometries);
    const TResTableRef<SController> controllers = root.get(SResRoot::controllers);
    for (int32_t c = 0; c < controllers.size(); ++c) {
        const TResRef<SController> controller = controllers[c];
        // The kind has to be tested before the data is viewed as SMorph, since the data of other
        // controllers need not have that layout.
        if (controller.get(SController::kind) != kMorphController) {
            continue;
        }
        const TResTableRef<SInt32Value> targets = controller.get(SController::data).as<SMorph>().get(SMorph::targets);
        for (int32_t t = 0; t < targets.size(); ++t) {
            const int32_t index = targets[t].get(SInt32Value::value);
            // Unlike an image index, -1 has no special meaning here and is logged like any other
            // bad index. Only the faulty target is skipped; the rest of the controller's targets
            // are still resolved.
            if (index < 0 || index >= geometries.size()) {
                logBadIndex(file, "morph target geometry", index, geometries.size());
                continue;
            }
            file.setResolved(targets[t], 0, geometries[index]);
        }
    }
}

void CResFileManager::resolveParticleNodes(CResFile& file, const CColladaDatabase& database) {
    // The nodes by id, the first of each id in findNode's order: one walk for all the systems.
    std::unordered_map<std::string_view, TResRef<SNode>> nodes;
    // The walk waits for the first system that needs a node, so a file without one never pays for
    // it. A flag is used because an empty map could also mean a walk that found no ids.
    bool walked = false;
    // The instance data of the first instance of the node a particle system names.
    const auto instanceData = [&](const char* reference) -> CResRef {
        if (!walked) {
            database.visitNodes([&nodes](const TResRef<SNode>& node) {
                if (const char* id = node.get(SNode::id)) {
                    // emplace leaves an existing entry alone, which keeps the first node of a
                    // repeated id. The keys are views of the characters in the image, not copies,
                    // so the map must not outlive the image.
                    nodes.emplace(id, node);
                }
                return false;
            });
            walked = true;
        }
        const char* id = skipReferenceMark(reference);
        // A null id must not reach find, because a string_view cannot be made from a null pointer.
        const auto found = id != nullptr ? nodes.find(id) : nodes.end();
        const TResRef<SNode> node = found != nodes.end() ? found->second : TResRef<SNode>();
        if (!node) {
            os::Printer::logf(ELL_ERROR, "database %s: particle system node \"%s\" not found", file.getName(),
                              reference != nullptr ? reference : "");
            return {};
        }
        return node.get(SNode::instances)[0].get(SInstance::data);
    };
    const TResRef<SResRoot> root = file.getRoot();
    const TResTableRef<SParticleSystem> systems = root.get(SResRoot::particleSystems);
    for (int32_t i = 0; i < systems.size(); ++i) {
        const TResRef<SParticleNodeReference> reference = systems[i].get(SParticleSystem::nodeReference);
        // Here the kind is compared as a whole, so only 2 passes. The second table below tests a
        // single bit, so there 1, 3 and 5 pass and 2 does not.
        if (systems[i].get(SParticleSystem::kind) == 2 && reference) {
            file.setResolved(reference, SParticleNodeReference::kInstanceDataWord,
                             instanceData(reference.get(SParticleNodeReference::node)));
        }
    }
    const TResTableRef<SParticleSystem2> systems2 = root.get(SResRoot::particleSystems2);
    for (int32_t i = 0; i < systems2.size(); ++i) {
        const TResRef<SParticleNodeReference2> reference = systems2[i].get(SParticleSystem2::nodeReference);
        // Bit 0 of the flags: mesh particles, copies of the geometry of the node the block names.
        if ((systems2[i].get(SParticleSystem2::kind) & 1) != 0 && reference) {
            file.setResolved(reference, SParticleNodeReference2::kInstanceDataWord,
                             instanceData(reference.get(SParticleNodeReference2::node)));
        }
    }
}

} // namespace vantor::collada

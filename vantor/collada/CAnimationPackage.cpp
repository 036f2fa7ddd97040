/*
 * Turns a packed animation package record into its run-time form. The constructor first has the
 * database build the animation set, then resolves every packed clip reference against it, and then
 * makes the controllers from those resolved pairs, so these steps depend on their order. Names
 * that do not resolve fall back to index 0, and controllers that cannot be made are left out, so
 * damaged data still gives a usable object. Lookups afterwards only read what construction stored.
 */
#include "vantor/collada/CAnimationPackage.h"

#include "bkf/Fs.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <cstring>

namespace vantor::collada {

namespace ap = anim_pack;

CAnimationPackage::CAnimationPackage(const CColladaDatabase& database, const TResRef<ap::SAnimationPackage>& record)
    : IObject(database), m_record(record) {
    setId(record.get(ap::SAnimationPackage::name));
    m_animationSet = m_database.constructAnimationSet(getId());
    const TResTableRef<ap::SClipReference> references = record.get(ap::SAnimationPackage::clipReferences);
    m_clipReferences.reserve(static_cast<size_t>(references.size()));
    for (int32_t k = 0; k < references.size(); ++k) {
        // Every reference adds a pair, resolved or not, so that positions here match the positions
        // in the record.
        m_clipReferences.push_back(resolve(references[k]));
    }
    const TResTableRef<ap::SController> controllers = record.get(ap::SAnimationPackage::controllers);
    for (int32_t i = 0; i < controllers.size(); ++i) {
        // A controller that cannot be made is skipped, so an index into m_controllers can be lower
        // than the controller's index in the record.
        if (Ptr<IParametricController> controller = IParametricController::create(controllers[i], m_clipReferences)) {
            m_controllers.push_back(std::move(controller));
        }
    }
    // The count has no table behind it to check it against: one no package could use is refused.
    const uint32_t graphCount = record.get(ap::SAnimationPackage::graphCount);
    if (graphCount > kMaxGraphs) {
        os::Printer::logf(ELL_WARNING, "CAnimationPackage \"%s\": %u animation graphs refused", getId(), graphCount);
    } else {
        // The new slots are null pointers; a refused count leaves the list empty.
        m_graphs.resize(graphCount);
    }
}

SClipReference CAnimationPackage::resolve(const TResRef<ap::SClipReference>& reference) const {
    SClipReference resolved;
    if (m_animationSet == nullptr) {
        return resolved;
    }
    const char* libraryName = reference.get(ap::SClipReference::library);
    const TResTableRef<ap::SLibrary> libraries = m_record.get(ap::SAnimationPackage::libraries);
    const TResRef<ap::SLibrary> library =
        libraryName != nullptr ? libraries.findByName(ap::SLibrary::name, libraryName) : TResRef<ap::SLibrary>();
    if (library) {
        // Library paths are relative to the folder of the package's database.
        const char* fileName = m_database.getFileName();
        const char* relative = library.get(ap::SLibrary::path);
        char joined[kPathBufferSize];
        char path[kPathBufferSize];
        const int joinedSize = bkf::JoinPath(joined, sizeof joined, {fileName, "..", relative});
        // Both buffers have the same size, so a join that did not fit carries its size into the
        // one test below: 1100 bytes needed skips the normalizing and fails against 1024.
        const int pathSize = joinedSize <= static_cast<int>(sizeof joined)
                                 ? bkf::Fs::NormalizePath(path, sizeof path, joined)
                                 : joinedSize;
        if (fileName == nullptr || relative == nullptr || pathSize > static_cast<int>(sizeof path)) {
            // A cut path could name another library.
            os::Printer::logf(ELL_WARNING, "CAnimationPackage \"%s\": the path of library \"%s\" does not fit",
                              getId(), libraryName);
        } else {
            for (uint32_t i = 0; i < m_animationSet->getLibraryCount(); ++i) {
                const char* name = m_animationSet->getLibrary(i).getFileName();
                // The comparison is exact, so a library matches only if the set knows it by the
                // same normalized path: "packs/hero.x" with "../" and "run.x" gives "packs/run.x".
                if (name != nullptr && std::strcmp(name, path) == 0) {
                    resolved.libraryIndex = static_cast<int32_t>(i);
                    break;
                }
            }
        }
    }
    const char* clipName = reference.get(ap::SClipReference::clip);
    // Without a matched library the index is still 0, so the clip is looked up in the first
    // library. The count test keeps an empty set from being indexed.
    if (clipName != nullptr && resolved.libraryIndex < static_cast<int32_t>(m_animationSet->getLibraryCount())) {
        const TResTableRef<SAnimationClip> clips =
            m_animationSet->getLibrary(static_cast<uint32_t>(resolved.libraryIndex)).getAnimationClips();
        const int32_t clip = clips.indexOf(clips.findByName(SAnimationClip::name, clipName));
        resolved.clipIndex = clip >= 0 ? clip : 0;
    }
    return resolved;
}

IParametricController* CAnimationPackage::findController(const char* name) const {
    for (const Ptr<IParametricController>& controller : m_controllers) {
        // A null name finds nothing.
        if (name != nullptr && controller->getName() == name) {
            return controller.get();
        }
    }
    return nullptr;
}

} // namespace vantor::collada

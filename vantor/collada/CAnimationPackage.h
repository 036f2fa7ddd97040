#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/CAnimationGraph.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/IObject.h"
#include "vantor/collada/IParametricController.h"

#include <vector>

namespace vantor::collada {

// The run-time form of a packed animation package: the animation set of the libraries it draws on, its named
// clip references resolved to (library, clip) pairs of that set, and its parametric controllers over those pairs.
class CAnimationPackage : public IReferenceCounted, public IObject {
public:
    // The size of the buffer a library's path is built in.
    static constexpr size_t kPathBufferSize = 1024;
    // The most graph slots a package keeps.
    static constexpr uint32_t kMaxGraphs = 4096;

    CAnimationPackage(const CColladaDatabase& database, const TResRef<anim_pack::SAnimationPackage>& record);

    const TResRef<anim_pack::SAnimationPackage>& getRecord() const { return m_record; }
    const Ptr<CAnimationSet>& getAnimationSet() const { return m_animationSet; }
    // One pair per packed clip reference, in record order; (0, 0) for a name that does not resolve.
    const std::vector<SClipReference>& getClipReferences() const { return m_clipReferences; }
    const std::vector<Ptr<CAnimationGraph>>& getGraphs() const { return m_graphs; }
    // The controllers of types 0 to 3 that could be made, in record order.
    const std::vector<Ptr<IParametricController>>& getControllers() const { return m_controllers; }
    // The first controller of that name, or null.
    IParametricController* findController(const char* name) const;

private:
    // The set's library holding the library the package names, and the clip in it.
    SClipReference resolve(const TResRef<anim_pack::SClipReference>& reference) const;

    TResRef<anim_pack::SAnimationPackage> m_record;
    Ptr<CAnimationSet> m_animationSet;
    std::vector<SClipReference> m_clipReferences;
    std::vector<Ptr<CAnimationGraph>> m_graphs;
    std::vector<Ptr<IParametricController>> m_controllers;
};

} // namespace vantor::collada

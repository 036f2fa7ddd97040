/*
 * Saves and restores which module each named category of a modular skinned mesh has selected.
 * Writing builds a choice list per category with moduleChoices and stores the index of the
 * selected entry; reading goes by the chosen name and passes the module to the mesh. Both
 * directions run the base class first and stop there when the node's mesh is not a modular one.
 */
#include "vantor/collada/CModularSkinnedMeshSceneNode.h"

#include "vantor/collada/CModularSkinnedMesh.h"
#include "vantor/io/IAttributes.h"

#include <cstring>
#include <vector>

namespace vantor::collada {

namespace {

// The module names of a category followed by the "not used" choice; null-terminated.
std::vector<const char*> moduleChoices(const CModularSkinnedMesh& mesh, uint32_t category) {
    std::vector<const char*> choices;
    const TResTableRef<SModularModule> modules = mesh.getCategoryRecord(category).get(SModularCategory::modules);
    for (int32_t m = 0; m < modules.size(); ++m) {
        // An unnamed module still takes an entry: a null here would end the list early, and
        // leaving it out would shift the later choices off their module indices.
        const char* name =
            skipReferenceMark(modules[m].get(SModularModule::instance).get(SGeometryInstance::reference));
        choices.push_back(name != nullptr ? name : "");
    }
    choices.push_back(CModularSkinnedMeshSceneNode::kNotUsed);
    choices.push_back(nullptr);
    return choices;
}

} // namespace

CModularSkinnedMeshSceneNode::CModularSkinnedMeshSceneNode(const Ptr<IMesh>& mesh, const TResRef<SNode>& record,
                                                           int32_t id)
    : CSkinnedMeshSceneNode(mesh, record, id) {}

CModularSkinnedMesh* CModularSkinnedMeshSceneNode::getModularMesh() const {
    // Null when the node has no mesh or one of another type, so callers test the result.
    return dynamic_cast<CModularSkinnedMesh*>(getColladaMesh().get());
}

void CModularSkinnedMeshSceneNode::serializeAttributes(io::IAttributes* out,
                                                       io::SAttributeReadWriteOptions* options) const {
    CSkinnedMeshSceneNode::serializeAttributes(out, options);
    const CModularSkinnedMesh* mesh = getModularMesh();
    if (mesh == nullptr || out == nullptr) {
        return;
    }
    for (uint32_t c = 0; c < mesh->getNamedCategoryCount(); ++c) {
        const std::vector<const char*> choices = moduleChoices(*mesh, c);
        const int32_t selected = mesh->getCategory(c).selectedModule;
        const char* name = mesh->getCategoryRecord(c).get(SModularCategory::name);
        // The list ends with "not used" and the null, so size() - 2 is the index of "not used":
        // three modules give five entries and index 3.
        out->addEnumByIndex(name != nullptr ? name : "",
                            selected >= 0 ? selected : static_cast<int32_t>(choices.size() - 2), choices.data());
    }
}

void CModularSkinnedMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    CSkinnedMeshSceneNode::deserializeAttributes(in, options);
    CModularSkinnedMesh* mesh = getModularMesh();
    if (mesh == nullptr || in == nullptr) {
        return;
    }
    for (uint32_t c = 0; c < mesh->getNamedCategoryCount(); ++c) {
        const char* name = mesh->getCategoryRecord(c).get(SModularCategory::name);
        const char* chosen = in->getEnum(name != nullptr ? name : "");
        // Without a stored choice the category keeps its present module.
        if (chosen == nullptr) {
            continue;
        }
        mesh->selectModule(c, std::strcmp(chosen, kNotUsed) == 0 ? -1 : mesh->findModuleIndex(chosen), true);
    }
}

} // namespace vantor::collada

/*
 * Registers material renderers by id and name and builds new ones step by step. A build runs from
 * beginMaterialRenderer through beginTechnique, addRenderPass and endTechnique, with parameters
 * declared and bound along the way, to endMaterialRenderer, which deduces what was left open,
 * flattens everything into index tables and registers the result. The unfinished build is kept per
 * thread, so the calls of one build must come from the same thread. All bindings, explicit or
 * automatic, pass through one checking routine. The registry also keeps one shared material per
 * renderer and loads the built-in renderers on first request.
 */
#include "vantor/video/CMaterialRendererManager.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/core/detail/createUniqueName.h"
#include "vantor/core/numberedSuffix.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/memory/SThreadContext.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/IShader.h"
#include "vantor/video/IShaderManager.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/shaderParameterProperties.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace vantor::video {

namespace {

using SCreationState = CMaterialRendererManager::SCreationState;
using SParameterDef = SCreationState::SParameterDef;
using SBindingEntry = SCreationState::SBindingEntry;

// The position in this list is the index getDefaultRendererID takes and the slot in the id table,
// so a new name in the middle would shift the indices of all that follow. The closing null lets
// callers of getBuiltInNames walk the list without a count.
const char* const kBuiltInNames[CMaterialRendererManager::kBuiltInCount + 1] = {
    "Unlit Non Textured",
    "Unlit Non Textured Blend",
    "Unlit Non Textured Blend Material Color",
    "Unlit Non Textured No Depth",
    "Unlit Non Textured Blend No Depth",
    "Unlit Textured",
    "Unlit Textured Blend",
    "Unlit Textured Blend No Depth",
    "Unlit Textured Additive Blend No Depth No Culling",
    "Unlit Textured Blend Texture Alpha No Culling",
    "Unlit Textured Blend Texture Alpha No Culling No Depth",
    "Unlit Textured No Depth",
    "Unlit Textured On Far",
    "Unlit Cube Map On Far",
    "Unlit Textured Blend Color Filter",
    "Unlit Multi Textured Blend",
    "Unlit Two Texture Lerp No Matrices",
    "Force Commit Texture",
    nullptr,
};

// Used both where addPinkWireFramePass declares the parameter and where endMaterialRenderer looks
// it up, so the two must share this text.
constexpr const char* kPinkParameterName = "invalid pink stuff";
// Name of the technique that endMaterialRenderer puts into a renderer that was given none.
constexpr const char* kInvalidTechniqueName = "**invalid**";

// The pass description of the pink wire-frame pass.
constexpr uint32_t kPinkPassDescription[15] = {0xFF000101, 0xFFFF00FF, 0x1C0F00, 0x1C2B007,  0,
                                               0,          0,          0,        0x3F800000, 0x3F800000,
                                               0x3F800000, 0x3F800000, 0,        0x3F800000, 0x3F800000};

// Both ends are included. The semantic tests built on this rely on the order of the enumeration,
// so inserting a value there can change what they match.
bool inRange(uint32_t value, uint32_t first, uint32_t last) {
    return value >= first && value <= last;
}
// The light itself together with the values taken from it, such as its position.
bool isLightFamily(uint32_t semantic) {
    return inRange(semantic, ESPS_LIGHT, ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE);
}
// These shader parameters are not bound by the caller; endMaterialRenderer gives them the source
// of the texture with the same sub id.
bool isTextureDerived(uint32_t semantic) {
    return inRange(semantic, ESPS_TEXTURE_BIAS, ESPS_TEXTURE_SCALE_OFFSET);
}
bool isTexture(uint32_t semantic) {
    return CMaterialRenderer::isTextureSemantic(semantic);
}
// Semantics come from callers and shaders, so one beyond the name table is caught before it
// indexes it.
const char* semanticName(uint32_t semantic) {
    return semantic < ESPS_COUNT ? getShaderParameterSemanticNames()[semantic] : "unknown";
}
// Never null, so the result can go into a format string or a string view.
const char* nameOf(const SShaderParameterDef& parameter) {
    return parameter.getName() != nullptr ? parameter.getName() : "";
}

// A thread that the framework never attached keeps its creation state here.
thread_local core::SThreadContext t_fallbackContext{nullptr, nullptr, 0xFFFF};

// The creation state and the existing id both live in this context, which is why threads do not
// see each other's builds.
core::SThreadContext& threadContext() {
    core::SThreadContext* context = core::getThreadContext();
    return context != nullptr ? *context : t_fallbackContext;
}

// Sets the process-buffer fallback for the life of a scope.
class SScopedFallback {
public:
    // Remembers the earlier setting instead of assuming it was off, so scopes can be nested.
    SScopedFallback() : m_previous(core::getProcessBufferFallback()) { core::setProcessBufferFallback(true); }
    ~SScopedFallback() { core::setProcessBufferFallback(m_previous); }

private:
    bool m_previous;
};

} // namespace

const char* const* CMaterialRendererManager::getBuiltInNames() {
    return kBuiltInNames;
}

// A text missing from the string pool cannot be the name of a technique. Only finished techniques
// are in the list; the one still open is not compared.
bool CMaterialRendererManager::SCreationState::hasTechniqueName(const char* name) const {
    const core::SSharedString pooled(name, false);
    if (pooled.isNull()) {
        return false;
    }
    return std::any_of(techniques.begin(), techniques.end(),
                       [&](const STechnique& technique) { return technique.name == pooled; });
}

CMaterialRendererManager::CMaterialRendererManager(IVideoDriver* driver) : m_driver(driver) {
    std::fill(std::begin(m_builtInIds), std::end(m_builtInIds), kNoId);
}

// The build of the calling thread is dropped first. Renderers may outlive the manager through
// outside references, so they lose their driver pointer before the registry is emptied. The shared
// materials go before the renderers, because each of them holds a reference to its renderer.
CMaterialRendererManager::~CMaterialRendererManager() {
    freeCreationState();
    for (const Collection::SEntry& entry : m_renderers.byId()) {
        if (entry.occupied && entry.value != nullptr) {
            entry.value->clearDriver();
        }
    }
    for (auto& [name, node] : m_renderers.byName()) {
        const_cast<Properties&>(node.properties).instance = nullptr;
    }
    m_renderers.removeAll(true);
}

// The state belongs to the thread and not to the manager: while one manager has a build under way,
// no other can begin one on the same thread.
SCreationState* CMaterialRendererManager::getCreationState() const {
    return static_cast<SCreationState*>(threadContext().creationState);
}

void CMaterialRendererManager::setCreationState(SCreationState* state) const {
    threadContext().creationState = state;
}

// Carries the id of an already registered renderer from a refused beginMaterialRenderer to the
// endMaterialRenderer that follows.
uint16_t& CMaterialRendererManager::existingIdSlot() const {
    return threadContext().existingId;
}

// Clearing the slot is what allows the next build to begin. With no build under way this does
// nothing.
void CMaterialRendererManager::freeCreationState() {
    delete getCreationState();
    setCreationState(nullptr);
}

// Registry.

uint16_t CMaterialRendererManager::getMaterialRendererID(const char* name) const {
    return name != nullptr ? m_renderers.getId(name) : kNoId;
}

Ptr<CMaterialRenderer> CMaterialRendererManager::getMaterialRenderer(uint16_t id) const {
    return m_renderers.getValue(id);
}

// The properties are set afresh after the insertion, so nothing an entry of that name held before,
// such as a shared material, is carried over to the new renderer.
uint16_t CMaterialRendererManager::addMaterialRenderer(const Ptr<CMaterialRenderer>& renderer, bool ownsName) {
    if (renderer == nullptr) {
        return kNoId;
    }
    const uint16_t id = m_renderers.insert(renderer->getName(), renderer, ownsName);
    if (Collection::SIdValue* node = m_renderers.find(renderer->getName())) {
        node->properties = Properties{};
    }
    return id;
}

// Unforced removal needs the registry's reference to be the only one left. The shared material
// counts as a user, so releaseUnusedInstance has to drop it first.
bool CMaterialRendererManager::removeMaterialRenderer(uint16_t id, bool force) {
    const Collection::SEntry& entry = m_renderers.get(id);
    if (!entry.occupied || entry.value == nullptr) {
        return false;
    }
    if (!force && entry.value->getReferenceCount() != 1) {
        return false;
    }
    Properties& properties = const_cast<Properties&>(entry.node->second.properties);
    // Moved out before the entry goes, since the properties may not be touched once the removal
    // succeeds. If the registry refuses, the material is put back; otherwise it is released on
    // return.
    Ptr<CMaterial> instance = std::move(properties.instance);
    if (!m_renderers.remove(id, force)) {
        properties.instance = std::move(instance);
        return false;
    }
    // Built-ins whose effects were missing share the fallback renderer: every slot of the id goes.
    std::replace(std::begin(m_builtInIds), std::end(m_builtInIds), id, kNoId);
    return true;
}

uint32_t CMaterialRendererManager::removeAllMaterialRenderers(bool force) {
    uint32_t removed = 0;
    // The size is read once and the ids run downwards, so size 3 visits 2, 1, 0, and the ids still
    // to come lie below those already removed.
    for (std::size_t id = m_renderers.getSize(); id-- > 0;) {
        removed += removeMaterialRenderer(static_cast<uint16_t>(id), force) ? 1 : 0;
    }
    return removed;
}

void CMaterialRendererManager::releaseUnusedInstance(uint16_t id) {
    const Collection::SEntry& entry = m_renderers.get(id);
    if (!entry.occupied || entry.value == nullptr) {
        return;
    }
    Properties& properties = const_cast<Properties&>(entry.node->second.properties);
    // Two references to the renderer are the registry's and the material's own; one reference to
    // the material is the registry's. Any higher count means that someone outside still uses one
    // of them.
    if (properties.instance != nullptr && entry.value->getReferenceCount() == 2 &&
        properties.instance->getReferenceCount() == 1) {
        properties.instance = nullptr;
    }
}

void CMaterialRendererManager::releaseUnusedInstances() {
    for (std::size_t id = 0; id < m_renderers.getSize(); ++id) {
        releaseUnusedInstance(static_cast<uint16_t>(id));
    }
}

// Creates the material on the first request and hands the same object to every caller, so a value
// one caller sets is seen by the others. The reset flag matters only for a material that exists
// already.
Ptr<CMaterial> CMaterialRendererManager::getMaterialInstance(uint16_t id, bool reset) {
    const Collection::SEntry& entry = m_renderers.get(id);
    if (id == kNoId || !entry.occupied || entry.value == nullptr) {
        return nullptr;
    }
    Properties& properties = const_cast<Properties&>(entry.node->second.properties);
    if (properties.instance == nullptr) {
        properties.instance = CMaterial::allocate(entry.value, "");
    } else if (reset) {
        properties.instance->reset();
    }
    return properties.instance;
}

// Draws a new suffix until no entry has the name. Nothing reserves the result, so it stays unique
// only until another renderer is added under it. A null base gives an underscore and the suffix.
core::stringc CMaterialRendererManager::makeUniqueName(const char* base) const {
    core::stringc name;
    do {
        name = base != nullptr ? base : "";
        name += "_";
        name += core::numberedSuffix(10);
    } while (m_renderers.find(name.c_str()) != nullptr);
    return name;
}

const uint8_t* CMaterialRendererManager::getTechniqueRemap(uint16_t id) const {
    const Collection::SEntry& entry = m_renderers.get(id);
    return entry.occupied ? entry.node->second.properties.techniqueRemap : nullptr;
}

bool CMaterialRendererManager::isNameTaken(const char* name) const {
    const Collection::SIdValue* node = m_renderers.find(name);
    // An entry can hold a name without a valid id; such a name counts as free.
    return node != nullptr && node->id != kNoId;
}

// Building.

bool CMaterialRendererManager::beginMaterialRenderer(const char* name, bool explicitName) {
    // Cleared first, so an id left by an earlier refused call cannot end up as the result of this
    // build.
    existingIdSlot() = kNoId;
    if (getCreationState() != nullptr) {
        os::Printer::log("Trying to create a newly material renderer while already creating one", ELL_ERROR);
        return false;
    }
    std::string chosen;
    if (explicitName) {
        if (name != nullptr && isNameTaken(name)) {
            // The call fails, but the id is kept: the caller may go on to endMaterialRenderer and
            // receives the renderer that already has the name. createPinkWireFrameRenderer and
            // createSingleTechniqueRenderer depend on this.
            existingIdSlot() = m_renderers.getId(name);
            os::Printer::logHint("Material renderer name exists already", name, ELL_INFORMATION);
            return false;
        }
        chosen = name != nullptr ? name : "";
    } else {
        // The result lies in a process buffer, which has to be released after the text has been
        // copied.
        char* unique =
            core::detail::createUniqueName(name != nullptr ? name : "MaterialRenderer", kMaxNameLength,
                                           [this](const char* candidate) { return !isNameTaken(candidate); });
        if (unique == nullptr) {
            os::Printer::log("Could not generate a unique material name", ELL_ERROR);
            return false;
        }
        chosen = unique;
        core::releaseProcessBuffer(unique);
    }
    // Owned by the thread's slot from the next lines on and deleted by freeCreationState, at the
    // end of the build or with the manager.
    auto* state = new SCreationState();
    state->name = std::move(chosen);
    setCreationState(state);
    return true;
}

// Checks everything before it touches the state, so a refused call leaves the build as it was.
bool CMaterialRendererManager::beginTechnique(const char* name, bool explicitName) {
    SCreationState* state = getCreationState();
    if (state == nullptr) {
        os::Printer::log("Trying to create a technique with no renderer in construction", ELL_ERROR);
        return false;
    }
    if (state->isTechniqueOpen()) {
        os::Printer::log("Trying to create a technique while already creating one", ELL_ERROR);
        return false;
    }
    // Refusing here keeps the limit visible to the caller; CMaterialRenderer::allocate would drop
    // the surplus silently.
    if (state->techniques.size() >= CMaterialRenderer::kMaxTechniques) {
        os::Printer::logf(ELL_ERROR,
                          "creating material renderer %s: can not add technique %s, maximum number of techniques "
                          "reached (%d)",
                          state->name.c_str(), name != nullptr ? name : "", CMaterialRenderer::kMaxTechniques);
        return false;
    }
    if (name != nullptr && name[0] == '\0') {
        os::Printer::log("Empty technique name", ELL_ERROR);
        return false;
    }
    if (explicitName) {
        if (state->hasTechniqueName(name)) {
            os::Printer::log("Technique name exists already in material renderer under construction", ELL_ERROR);
            return false;
        }
        state->techniqueName = core::SSharedString(name != nullptr ? name : "Technique");
    } else {
        char* unique = core::detail::createUniqueName(
            name != nullptr ? name : "Technique", kMaxNameLength,
            [state](const char* candidate) { return !state->hasTechniqueName(candidate); });
        if (unique == nullptr) {
            os::Printer::log("Could not generate a unique technique name within material renderer under construction",
                             ELL_ERROR);
            return false;
        }
        // Setting the name opens the technique, and endTechnique clears it again to close it. The
        // shared string takes its own entry, so the buffer can be released right after.
        state->techniqueName = core::SSharedString(unique);
        core::releaseProcessBuffer(unique);
    }
    state->openPasses.clear();
    return true;
}

// A false result does not mean that the technique stayed empty: without a shader the pink pass may
// have been added in its place. That pass comes back through here with a real shader, so the
// detour is taken once only.
bool CMaterialRendererManager::addRenderPass(IShader* shader, const detail::renderpass::SRenderState& renderState) {
    SCreationState* state = getCreationState();
    if (state == nullptr) {
        return false;
    }
    if (!state->isTechniqueOpen()) {
        os::Printer::log("Adding a renderpass outside of technique definition", ELL_ERROR);
        return false;
    }
    if (shader == nullptr) {
        os::Printer::log("Could not find shader, using pink wireframe...", ELL_ERROR);
        addPinkWireFramePass();
        return false;
    }
    SCreationState::SPass pass;
    pass.renderState = renderState;
    pass.shader = shader;
    // One empty entry per bindable shader parameter, those of stage 0 before those of stage 1.
    // bindCommon and endMaterialRenderer compute their indices from this layout.
    pass.entries.resize(SRenderPass::getBindableCount(shader, 0) + SRenderPass::getBindableCount(shader, 1));
    // Total over all passes, used to reserve the final binding array.
    state->bindableCount += static_cast<uint32_t>(pass.entries.size());
    state->openPasses.push_back(std::move(pass));
    return true;
}

CMaterialRendererManager::STechniqueHandle* CMaterialRendererManager::endTechnique(bool autoBind,
                                                                                   uint8_t materialLightCount) {
    SCreationState* state = getCreationState();
    if (state == nullptr) {
        return nullptr;
    }
    if (!state->isTechniqueOpen()) {
        os::Printer::log("Ending a technique when none is begun", ELL_ERROR);
        return nullptr;
    }
    // A technique without passes is thrown away and not reported as an error; the caller sees it
    // only by the null handle.
    if (state->openPasses.empty()) {
        state->techniqueName = core::SSharedString();
        return nullptr;
    }
    STechniqueHandle& technique = state->techniques.emplace_back();
    technique.name = std::move(state->techniqueName);
    technique.passes = std::move(state->openPasses);
    // Closes the technique, so the next beginTechnique is accepted.
    state->techniqueName = core::SSharedString();
    state->openPasses.clear();

    if (autoBind) {
        // Counts over all passes and both stages, so the light limit holds for the technique as a
        // whole and not for each pass.
        uint8_t lights = 0;
        for (std::size_t p = 0; p < technique.passes.size(); ++p) {
            for (uint32_t stage = 0; stage < 2; ++stage) {
                const IShader* shader = technique.passes[p].shader.get();
                const SShaderParameterDef* parameters = shader->getParameters(stage);
                // Starts at the first bindable parameter; those before it are computed by the
                // driver and have no entry.
                for (uint16_t k = shader->getAutomaticParameterCount(stage); k < shader->getParameterCount(stage);
                     ++k) {
                    // The same range that bindCommon refuses as not bindable, left out here so
                    // that no errors are logged for it.
                    if (!inRange(parameters[k].semantic, ESPS_TEXTURE_BIAS, ESPS_IRRADIANCE_SPECULAR_INTENSITY)) {
                        bindAutomatically(*state, technique, static_cast<uint8_t>(p), k, stage, lights,
                                          materialLightCount);
                    }
                }
            }
        }
    }
    replayDeferredBindings(*state, technique);
    return &technique;
}

void CMaterialRendererManager::replayDeferredBindings(SCreationState& state, STechniqueHandle& technique) {
    // The replay position is kept in the state between techniques. Each queued binding is
    // therefore tried once, with the technique that closes next after it was queued, and its pass
    // index counts within that technique.
    for (; state.replayed < state.deferred.size(); ++state.replayed) {
        // A queued binding always refers to stage 0, which is where addPinkWireFramePass looks up
        // its shader parameter.
        const SCreationState::SDeferredBinding binding = state.deferred[state.replayed];
        if (binding.pass >= technique.passes.size()) {
            os::Printer::log("invalid pass", ELL_ERROR);
            continue;
        }
        const IShader* shader = technique.passes[binding.pass].shader.get();
        const uint8_t semantic = shader->getParameters(0)[binding.shaderParameter].semantic;
        bindCommon(state, binding.parameter, semantic, technique, binding.pass, binding.shaderParameter, 0, kNoId);
    }
}

CMaterialRendererManager::SParameterHandle*
CMaterialRendererManager::addParameter(const char* name, uint8_t semantic, E_SHADER_PARAMETER_VALUE_TYPE valueType,
                                       uint16_t arraySize, bool unique) {
    // Declares a material parameter or returns the one that already has the name. Semantics a
    // material cannot supply are refused before the name is looked at.
    SCreationState* state = getCreationState();
    if (state == nullptr || name == nullptr) {
        return nullptr;
    }
    // Texture semantics and sampler types must go together. The test is skipped while the value
    // type is open, since there is nothing to compare yet.
    if (valueType != ESPVT_NONE && (isTexture(semantic) != isShaderParameterValueTypeSampler(valueType))) {
        os::Printer::log("texture parameter type and value type mismatch", ELL_ERROR);
        return nullptr;
    }
    // A material declares the light as a whole; its position, colours and the like are bound to
    // that one parameter.
    if (inRange(semantic, ESPS_LIGHT_POSITION, ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE)) {
        os::Printer::log("Light parameter subtypes not allowed in materials, only in shaders.", ELL_ERROR);
        return nullptr;
    }
    if (inRange(semantic, ESPS_POINT_SIZE, ESPS_IRRADIANCE_SPECULAR_INTENSITY)) {
        os::Printer::log("Can not add automatic parameters to materials.", ELL_ERROR);
        return nullptr;
    }
    if (isTextureDerived(semantic)) {
        os::Printer::log("Can not add automatically bound parameters to materials.", ELL_ERROR);
        return nullptr;
    }
    const auto found = state->parametersByName.find(std::string_view(name));
    // Without the unique flag the existing handle is returned as it is, and the semantic, type and
    // array size of this call are ignored.
    if (found != state->parametersByName.end()) {
        if (unique) {
            os::Printer::logf(ELL_ERROR, "Duplicate parameter name : %s", name);
            return nullptr;
        }
        return found->second;
    }
    // The name map and the binding entries point at this element, so the container has to keep its
    // elements in place while it grows.
    SParameterDef& parameter = state->parameters.emplace_back();
    parameter.definition = SShaderParameterDef(name, semantic, valueType, arraySize, 0xFFFFFFFF, 0xFF, 0xFFFF);
    // Noted now because endMaterialRenderer fills the open fields in; afterwards the definition
    // alone no longer tells a declared value from a deduced one.
    parameter.deduceSemantic = semantic == ESPS_NONE;
    parameter.deduceValueType = valueType == ESPVT_NONE;
    parameter.deduceArraySize = arraySize == 0xFFFF;
    state->parametersByName.emplace(name, &parameter);
    return &parameter;
}

// The shader parameter is numbered within its stage with the automatic ones included, so the first
// index that can be bound is the stage's automatic count. The remaining checks are made in
// bindCommon.
bool CMaterialRendererManager::bindParameter(SParameterHandle* parameter, uint8_t semantic, STechniqueHandle* technique,
                                             uint8_t pass, uint16_t shaderParameter, uint32_t stage) {
    SCreationState* state = getCreationState();
    if (state == nullptr || parameter == nullptr || technique == nullptr) {
        return false;
    }
    if (pass >= technique->passes.size()) {
        os::Printer::log("invalid pass", ELL_ERROR);
        return false;
    }
    return bindCommon(*state, parameter, semantic, *technique, pass, shaderParameter, stage, kNoId);
}

bool CMaterialRendererManager::bindGlobalParameter(uint16_t globalId, STechniqueHandle* technique, uint8_t pass,
                                                   uint16_t shaderParameter, uint32_t stage) {
    SCreationState* state = getCreationState();
    if (state == nullptr) {
        return false;
    }
    const CGlobalMaterialParameterManager* globals =
        m_driver != nullptr ? m_driver->getGlobalMaterialParameterManager() : nullptr;
    const SShaderParameterDef* global = globals != nullptr ? globals->findParameterDefinition(globalId) : nullptr;
    if (global == nullptr) {
        os::Printer::log("invalid global parameter", ELL_ERROR);
        return false;
    }
    // A global light can feed a position, a colour or any other light value, so the semantic is
    // taken from the shader parameter. That read needs a valid technique, pass, stage and index,
    // hence the earlier checks in this branch. For any other global its own semantic is used.
    uint8_t semantic = global->semantic;
    if (semantic == ESPS_LIGHT) {
        if (technique == nullptr) {
            os::Printer::log("invalid technique", ELL_ERROR);
            return false;
        }
        const IShader* shader = pass < technique->passes.size() ? technique->passes[pass].shader.get() : nullptr;
        if (shader == nullptr || stage > 1 || shaderParameter >= shader->getParameterCount(stage)) {
            os::Printer::log("invalid global bind parameters", ELL_ERROR);
            return false;
        }
        semantic = shader->getParameters(stage)[shaderParameter].semantic;
    }
    if (technique == nullptr) {
        os::Printer::log("invalid technique", ELL_ERROR);
        return false;
    }
    if (pass >= technique->passes.size()) {
        os::Printer::log("invalid pass", ELL_ERROR);
        return false;
    }
    if (technique->passes[pass].shader == nullptr) {
        os::Printer::log("no shader in render pass", ELL_ERROR);
        return false;
    }
    // The global's definition stands in for a renderer parameter in the checks; it is never changed.
    SParameterDef standIn;
    // A copy, so nothing bindCommon does can reach the shared definition. It ends with this call,
    // which is fine because a global binding stores the id and not a pointer.
    standIn.definition = *global;
    return bindCommon(*state, &standIn, semantic, *technique, pass, shaderParameter, stage, globalId);
}

bool CMaterialRendererManager::bindCommon(SCreationState& state, SParameterHandle* parameter, uint8_t semantic,
                                          STechniqueHandle& technique, uint8_t pass, uint16_t k, uint32_t stage,
                                          uint16_t globalId) {
    // The one place where a binding is made. Rules 1 to 7 decide whether it is allowed and log the
    // reason for a refusal; rule 8 enters it and keeps the use counts right. A refused binding
    // leaves the entry at that place as it was.
    SCreationState::SPass& target = technique.passes[pass];
    IShader& shader = *target.shader;
    SShaderParameterDef& P = parameter->definition;
    const char* renderer = state.name.c_str();
    const char* techniqueName = technique.name.c_str() != nullptr ? technique.name.c_str() : "";
    const char* parameterName = nameOf(P);
    // Reduces any stage number to the two that exist: 2 becomes 0 and 3 becomes 1.
    stage &= 1;
    // Rule 1; a parameter the driver computes (before the stage's first bindable one) has no entry either.
    if (k >= shader.getParameterCount(stage) || k < shader.getAutomaticParameterCount(stage)) {
        os::Printer::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": invalid shader parameter id (%u)", renderer,
                          techniqueName, parameterName, static_cast<unsigned>(k));
        return false;
    }
    // A reference into the shader itself, not a copy. What rule 5 writes through it is seen by
    // every other pass that uses the same shader.
    SShaderParameterDef& S = shader.getParameters(stage)[k];
    // Rule 2.
    if (isTexture(S.semantic) && !isTexture(P.semantic) && P.semantic != ESPS_NONE) {
        os::Printer::logf(ELL_ERROR,
                          "%s/%s: binding parameter \"%s\": texture parameter type mismatch with shader "
                          "parameter \"%s\"",
                          renderer, techniqueName, parameterName, nameOf(S));
        return false;
    }
    // Rule 3.
    const bool subtype =
        semantic == P.semantic ||
        (P.semantic == ESPS_LIGHT && inRange(semantic, ESPS_LIGHT_POSITION, ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE)) ||
        (isTexture(semantic) && isTexture(P.semantic));
    // The semantic named by the caller must be the parameter's own, a light value for a light
    // parameter, or a texture semantic for another texture semantic.
    if (!subtype) {
        os::Printer::logf(ELL_ERROR, "%s/%s: binding parameter \"%s\": type '%s' is not a subtype of '%s'", renderer,
                          techniqueName, parameterName, semanticName(semantic), semanticName(P.semantic));
        return false;
    }
    // Rule 4.
    const uint8_t bindingSemantic = semantic != ESPS_NONE ? semantic : S.semantic;
    // These are either computed by the driver or follow a texture, so a binding of their own would
    // have no meaning.
    if (inRange(bindingSemantic, ESPS_TEXTURE_BIAS, ESPS_IRRADIANCE_SPECULAR_INTENSITY)) {
        os::Printer::logf(ELL_ERROR,
                          "%s/%s: binding parameter \"%s\": shader parameter \"%s\" is not bindable (type "
                          "is '%s')",
                          renderer, techniqueName, parameterName, nameOf(S), semanticName(bindingSemantic));
        return false;
    }
    // Rule 5: a binding may narrow the shader parameter's semantic only where its name leaves it open.
    if (semantic != ESPS_NONE && semantic != S.semantic && !(isTexture(semantic) && isTexture(S.semantic))) {
        // The shader's semantic may be replaced only when it is just what the parameter's name
        // implies, or when both are texture semantics. One that differs from the name was set in
        // another way and stands, so the binding is refused.
        const uint8_t implied = getShaderParameterSemanticFromName(S.getName(), false);
        if (implied != S.semantic && !(isTexture(implied) && isTexture(S.semantic))) {
            os::Printer::logf(ELL_ERROR,
                              "%s/%s: binding parameter \"%s\": subtype '%s' mismatches shader parameter "
                              "\"%s\"'s type ('%s')",
                              renderer, techniqueName, parameterName, semanticName(semantic), nameOf(S),
                              semanticName(S.semantic));
            return false;
        }
        S.semantic = semantic;
        S.extra = 0xFFFF;
    }
    // Rule 6.
    const bool typeFits =
        P.valueType == ESPVT_NONE || (P.valueType == ESPVT_LIGHT && isLightFamily(S.semantic)) ||
        (S.valueType < ESPVT_COUNT && (getShaderParameterValueTypeCompatibility(P.valueType) & (1u << S.valueType))) ||
        (P.valueType == ESPVT_FLOAT3 && (S.valueType == ESPVT_FLOAT2 || S.valueType == ESPVT_FLOAT3));
    // A type fits when it is still open, when a light feeds a light value, when the compatibility
    // mask has the shader type's bit, or when a float3 feeds a float2 or float3. The range test
    // before the mask keeps the shift within the known types.
    if (!typeFits) {
        os::Printer::logf(ELL_ERROR,
                          "%s/%s: binding parameter \"%s\": value type '%s' mismatches shader parameter "
                          "\"%s\"'s value type ('%s')",
                          renderer, techniqueName, parameterName, getShaderParameterValueTypeName(P.valueType),
                          nameOf(S), getShaderParameterValueTypeName(S.valueType));
        return false;
    }
    // Rule 7.
    if (P.arraySize != 0xFFFF && P.arraySize != S.arraySize) {
        os::Printer::logf(ELL_ERROR,
                          "%s/%s: binding parameter \"%s\": array size %u mismatches shader parameter "
                          "\"%s\"'s array size (%u)",
                          renderer, techniqueName, parameterName, static_cast<unsigned>(P.arraySize), nameOf(S),
                          static_cast<unsigned>(S.arraySize));
        return false;
    }
    // Rule 8.
    const std::size_t index =
        (stage != 0 ? SRenderPass::getBindableCount(&shader, 0) : 0) + k - shader.getAutomaticParameterCount(stage);
    // Stage 1 follows all bindable parameters of stage 0. With four of those, parameter 3 of stage
    // 1 after one automatic parameter is entry 4 + 3 - 1 = 6.
    SBindingEntry& entry = target.entries[index];
    // Binding again replaces the old source, which loses a use and, when none is left, its sub id.
    // Binding the same parameter a second time goes from 1 to 0 and back to 1, and the sub id is
    // set again below.
    if (entry.parameter != nullptr && --entry.parameter->useCount == 0) {
        entry.parameter->definition.subId = 0xFF;
    }
    if (globalId != kNoId) {
        entry = SBindingEntry{true, globalId, nullptr};
    } else {
        entry = SBindingEntry{false, kNoId, parameter};
        // endMaterialRenderer leaves out parameters whose count is 0, so the count must match the
        // number of entries that point here.
        ++parameter->useCount;
        // Taken from the shader parameter bound last, so a parameter used in several places
        // carries the values of its latest binding.
        P.subId = S.subId;
        P.extra = S.extra;
    }
    return true;
}

void CMaterialRendererManager::bindAutomatically(SCreationState& state, STechniqueHandle& technique, uint8_t pass,
                                                 uint16_t k, uint32_t stage, uint8_t& lightCount,
                                                 uint8_t allowedLights) {
    // Tries the sources in a fixed order: a light of the material, a global parameter chosen by
    // the driver, the driver itself, and last a material parameter named after the shader
    // parameter. The light count is shared with the caller and grows as lights are added.
    IShader& shader = *technique.passes[pass].shader;
    const SShaderParameterDef& S = shader.getParameters(stage)[k];
    const uint8_t semantic = S.semantic;
    if (isLightFamily(semantic)) {
        // A light the material already declared is taken even when no further light may be added: its other
        // parameters (position, colours) all feed from the same material light.
        const core::SSharedString lightName = getLightParameterName(S.getName());
        // When no light name can be derived, the shader parameter's own name serves as the name of
        // the light.
        const char* name = lightName.isNull() ? nameOf(S) : lightName.c_str();
        const auto known = state.parametersByName.find(std::string_view(name));
        SParameterHandle* parameter = nullptr;
        // A parameter that has the name but is no light is not taken, and it also stops a new
        // light from being declared under that name.
        if (known != state.parametersByName.end() && known->second->definition.semantic == ESPS_LIGHT) {
            parameter = known->second;
        } else if (lightCount < allowedLights && known == state.parametersByName.end()) {
            parameter = addParameter(name, ESPS_LIGHT, ESPVT_LIGHT, 0xFFFF, false);
            // Only newly declared lights count. With one light allowed, the position of light A
            // declares it, the colour of A finds it again, and the position of light B falls
            // through to the global lookup.
            lightCount += parameter != nullptr ? 1 : 0;
        }
        if (parameter != nullptr) {
            bindCommon(state, parameter, semantic, technique, pass, k, stage, kNoId);
            // Ends the search even if bindCommon refused the binding; no other source is tried
            // after a light parameter was found.
            return;
        }
    }
    const uint16_t global =
        m_driver != nullptr ? m_driver->resolveGlobalParameter(&shader, k, stage, lightCount) : kNoId;
    if (global != kNoId) {
        const CGlobalMaterialParameterManager* globals = m_driver->getGlobalMaterialParameterManager();
        const SShaderParameterDef* definition = globals->findParameterDefinition(global);
        // An id without a definition is not bound; the search goes on with the cases below.
        if (definition != nullptr) {
            SParameterDef standIn;
            standIn.definition = *definition;
            // A light value keeps the shader's semantic, since one global light feeds several of
            // them; otherwise the global's own semantic makes rule 3 hold.
            bindCommon(state, &standIn, isLightFamily(semantic) ? semantic : definition->semantic, technique, pass, k,
                       stage, global);
            return;
        }
    }
    // endMaterialRenderer tests the same range to decide whether an unbound parameter deserves a
    // warning; the two must stay alike.
    if (inRange(semantic, ESPS_LIGHT, ESPS_CLIP_PLANE)) {
        // Left open: the driver supplies it.
        return;
    }
    // Everything is left open for the deduction in endMaterialRenderer. As the name need not be
    // unique, shader parameters of the same name in other stages and passes share one material
    // parameter.
    SParameterHandle* parameter = addParameter(nameOf(S), ESPS_NONE, ESPVT_NONE, 0xFFFF, false);
    if (parameter != nullptr) {
        // Passing the parameter's own semantic satisfies rule 3 for a new parameter as well as for
        // one declared earlier.
        bindCommon(state, parameter, parameter->definition.semantic, technique, pass, k, stage, kNoId);
    }
}

// Handles point into the creation state and mean nothing once the build has ended. This checks
// only that a build is under way on the thread, not that the handle belongs to it.
CMaterialRendererManager::SParameterHandle*
CMaterialRendererManager::checkParameter(SParameterHandle* parameter) const {
    return getCreationState() != nullptr ? parameter : nullptr;
}

CMaterialRendererManager::STechniqueHandle*
CMaterialRendererManager::checkTechnique(STechniqueHandle* technique) const {
    return getCreationState() != nullptr ? technique : nullptr;
}

CMaterialRendererManager::SParameterHandle* CMaterialRendererManager::findParameter(const char* name) const {
    SCreationState* state = getCreationState();
    if (state == nullptr || name == nullptr) {
        return nullptr;
    }
    const auto found = state->parametersByName.find(std::string_view(name));
    return found != state->parametersByName.end() ? found->second : nullptr;
}

// Finds finished techniques only. The handle points into the creation state and is valid until the
// build ends.
CMaterialRendererManager::STechniqueHandle* CMaterialRendererManager::findTechnique(const char* name) const {
    SCreationState* state = getCreationState();
    const core::SSharedString pooled(name, false);
    if (state == nullptr || pooled.isNull()) {
        return nullptr;
    }
    const auto found =
        std::find_if(state->techniques.begin(), state->techniques.end(),
                     [&](const SCreationState::STechnique& technique) { return technique.name == pooled; });
    return found != state->techniques.end() ? &*found : nullptr;
}

uint16_t CMaterialRendererManager::endMaterialRenderer() {
    // Reading the slot also clears it, so the id is handed out once. It is checked against the
    // registry because the renderer may have been removed since it was noted.
    const uint16_t existing = std::exchange(existingIdSlot(), kNoId);
    if (existing != kNoId && getMaterialRenderer(existing) != nullptr) {
        return existing;
    }
    SCreationState* state = getCreationState();
    if (state == nullptr) {
        return kNoId;
    }
    const char* rendererName = state->name.c_str();
    // A renderer should have something to draw, so an empty list gets one technique with the pink
    // pass, opened by setting its name directly. Where no pink shader is available the pass is not
    // added, endTechnique drops the technique and the renderer is built without any.
    if (state->techniques.empty()) {
        os::Printer::logf(ELL_ERROR, "finalizing renderer %s: empty technique list", rendererName);
        state->techniqueName = core::SSharedString(kInvalidTechniqueName);
        state->openPasses.clear();
        addPinkWireFramePass();
        endTechnique(false, 0);
    }
    // Stays in force until the function returns, for the deduction, its messages and the
    // construction alike.
    const SScopedFallback fallback;

    // Checking and deduction.
    for (STechniqueHandle& technique : state->techniques) {
        const char* techniqueName = technique.name.c_str() != nullptr ? technique.name.c_str() : "";
        for (std::size_t p = 0; p < technique.passes.size(); ++p) {
            SCreationState::SPass& pass = technique.passes[p];
            IShader& shader = *pass.shader;
            // Runs on through both stages without a reset, matching the layout of the entries made
            // in addRenderPass.
            std::size_t index = 0;
            for (uint32_t stage = 0; stage < 2; ++stage) {
                for (uint16_t k = shader.getAutomaticParameterCount(stage); k < shader.getParameterCount(stage);
                     ++k, ++index) {
                    const SShaderParameterDef& S = shader.getParameters(stage)[k];
                    // Texture-derived entries are filled in later from their texture, and a global
                    // brings a complete definition, so neither takes part in the deduction.
                    if (isTextureDerived(S.semantic) || pass.entries[index].global) {
                        continue;
                    }
                    if (pass.entries[index].isEmpty()) {
                        if (!inRange(S.semantic, ESPS_LIGHT, ESPS_CLIP_PLANE)) {
                            os::Printer::logf(ELL_WARNING,
                                              "finalizing renderer %s: unbound parameter \"%s\" for shader \"%s\" in "
                                              "technique \"%s\"",
                                              rendererName, nameOf(S), shader.getName().c_str(), techniqueName);
                        }
                        uint8_t lights = 0;
                        // With no lights allowed, this last attempt declares no new light but
                        // still uses one the material already has.
                        bindAutomatically(*state, technique, static_cast<uint8_t>(p), k, stage, lights, 0);
                    }
                    // Read only now because the attempt above may have filled it; it can still be
                    // empty when the driver is to supply the value.
                    const SBindingEntry& entry = pass.entries[index];
                    if (entry.isEmpty() || entry.global) {
                        continue;
                    }
                    SParameterDef& P = *entry.parameter;
                    SShaderParameterDef& definition = P.definition;
                    // The first shader parameter met, in order of technique, pass and stage,
                    // settles an open semantic. Later ones that disagree only cause a warning and
                    // change nothing, and two texture semantics count as agreeing.
                    if (P.deduceSemantic) {
                        if (definition.semantic == ESPS_NONE) {
                            definition.semantic = S.semantic;
                        } else if (definition.semantic != S.semantic &&
                                   !(isTexture(definition.semantic) && isTexture(S.semantic))) {
                            os::Printer::logf(ELL_WARNING,
                                              "finalizing renderer %s: type deduction ambiguous for parameter \"%s\" "
                                              "(was assigned '%s', now want '%s')",
                                              rendererName, nameOf(definition), semanticName(definition.semantic),
                                              semanticName(S.semantic));
                        }
                    }
                    // A light has just one possible value type, so this overrides whatever was
                    // declared and needs no deduction.
                    if (definition.semantic == ESPS_LIGHT) {
                        definition.valueType = ESPVT_LIGHT;
                    } else if (P.deduceValueType) {
                        // Works like the semantic: bound first to a float4 and then to another
                        // type, the parameter stays float4 and a warning is logged.
                        if (definition.valueType == ESPVT_NONE) {
                            definition.valueType = S.valueType;
                        } else if (definition.valueType != S.valueType) {
                            os::Printer::logf(ELL_WARNING,
                                              "finalizing renderer %s: value type deduction ambiguous for parameter "
                                              "\"%s\" (was assigned '%s', now want '%s')",
                                              rendererName, nameOf(definition),
                                              getShaderParameterValueTypeName(definition.valueType),
                                              getShaderParameterValueTypeName(S.valueType));
                        }
                    }
                    // The mark for an open size is 0xFFFF, so the first real size replaces it and
                    // later different ones are only reported.
                    if (P.deduceArraySize) {
                        if (definition.arraySize == 0xFFFF) {
                            definition.arraySize = S.arraySize;
                        } else if (definition.arraySize != S.arraySize) {
                            os::Printer::logf(ELL_WARNING,
                                              "finalizing renderer %s: parameter %s array size deduction ambiguous "
                                              "(was assigned %u, now want %u)",
                                              rendererName, nameOf(definition),
                                              static_cast<unsigned>(definition.arraySize),
                                              static_cast<unsigned>(S.arraySize));
                        }
                    }
                }
            }
        }
    }

    // Final indices in declaration order; unused parameters are left out.
    std::vector<SShaderParameterDef> parameters;
    // Runs after the deduction because the last automatic bindings above can still declare
    // parameters or add uses.
    for (SParameterDef& parameter : state->parameters) {
        if (parameter.useCount == 0) {
            os::Printer::logf(ELL_WARNING, "finalizing renderer %s: unused parameter: %s", rendererName,
                              nameOf(parameter.definition));
            continue;
        }
        // Counts only the parameters that are kept: of A, B and C with B unused, A gets 0 and C
        // gets 1.
        parameter.finalIndex = static_cast<uint16_t>(parameters.size());
        parameters.push_back(parameter.definition);
        // The mark for an open size must not leave the build as a count of 65535 elements.
        if (parameters.back().arraySize == 0xFFFF) {
            parameters.back().arraySize = 0;
        }
    }

    // The binding array, pass by pass; texture-derived shader parameters follow the texture of their sub id.
    std::vector<uint16_t> bindings;
    bindings.reserve(state->bindableCount);
    std::vector<CMaterialRenderer::SPassSource> passSources;
    std::vector<CMaterialRenderer::STechniqueSource> techniqueSources;
    for (const STechniqueHandle& technique : state->techniques) {
        for (const SCreationState::SPass& pass : technique.passes) {
            const IShader& shader = *pass.shader;
            // Where this pass starts in the flat array; the second walk below uses it to find its
            // entries again.
            const std::size_t first = bindings.size();
            std::map<uint8_t, uint16_t> textureEntries;
            std::size_t index = 0;
            for (uint32_t stage = 0; stage < 2; ++stage) {
                for (uint16_t k = shader.getAutomaticParameterCount(stage); k < shader.getParameterCount(stage);
                     ++k, ++index) {
                    const SBindingEntry& entry = pass.entries[index];
                    // A global id with its flag, the parameter's final index, or the unbound mark.
                    // Final indices exist only after the loop above, so the array cannot be filled
                    // any earlier.
                    const uint16_t value = entry.global                 ? SRenderPass::kGlobalFlag | entry.globalId
                                           : entry.parameter != nullptr ? entry.parameter->finalIndex
                                                                        : SRenderPass::kUnbound;
                    bindings.push_back(value);
                    const SShaderParameterDef& S = shader.getParameters(stage)[k];
                    if (isTexture(S.semantic)) {
                        // Keyed by sub id over both stages; when two textures share one, the later
                        // takes its place.
                        textureEntries[S.subId] = value;
                    }
                }
            }
            // A second walk is needed because a derived parameter may come before its texture or
            // sit in the other stage. If the texture with sub id 2 is bound to parameter 5, its
            // scale and offset with sub id 2 also get 5.
            index = 0;
            for (uint32_t stage = 0; stage < 2; ++stage) {
                for (uint16_t k = shader.getAutomaticParameterCount(stage); k < shader.getParameterCount(stage);
                     ++k, ++index) {
                    const SShaderParameterDef& S = shader.getParameters(stage)[k];
                    if (isTextureDerived(S.semantic)) {
                        const auto found = textureEntries.find(S.subId);
                        // Without a texture of that sub id the entry becomes unbound, which leaves
                        // the value to the driver.
                        bindings[first + index] = found != textureEntries.end() ? found->second : SRenderPass::kUnbound;
                    }
                }
            }
            passSources.push_back({pass.renderState, pass.shader});
        }
    }
    // Taken only once the vector is complete, since adding passes may move its storage and leave
    // earlier pointers dangling.
    const CMaterialRenderer::SPassSource* passCursor = passSources.data();
    for (const STechniqueHandle& technique : state->techniques) {
        techniqueSources.push_back({technique.name, passCursor, static_cast<uint8_t>(technique.passes.size())});
        // The passes were added technique by technique, so each technique's run starts where the
        // one before it ended.
        passCursor += technique.passes.size();
    }

    // The id is not known until the renderer has been registered, so it is built without one and
    // receives it below.
    Ptr<CMaterialRenderer> renderer = CMaterialRenderer::allocate(
        m_driver, kNoId, rendererName, techniqueSources.data(), static_cast<uint8_t>(techniqueSources.size()),
        parameters.data(), static_cast<uint16_t>(parameters.size()), bindings.data());
    const uint16_t id = addMaterialRenderer(renderer, false);
    renderer->setID(id);
    // Comes after the construction because the renderer name still points into the state; the
    // renderer has copied it by now.
    freeCreationState();

    const uint16_t pink = renderer->getParameterID(kPinkParameterName);
    if (pink != CMaterialRenderer::kNoParameter) {
        renderer->setParameterCvtColor(pink, 0, SColor(204, 76, 127, 255));
    }
    return id;
}

Ptr<CMaterialRenderer> CMaterialRendererManager::createPinkWireFrameRenderer(const char* name) {
    // If the name is taken, the build does not start and endMaterialRenderer returns the renderer
    // registered under it.
    if (beginMaterialRenderer(name, true)) {
        if (beginTechnique("invalid", true)) {
            addPinkWireFramePass();
            endTechnique(false, 0);
        }
    }
    return getMaterialRenderer(endMaterialRenderer());
}

uint16_t CMaterialRendererManager::createSingleTechniqueRenderer(const Ptr<CMaterialRenderer>& renderer,
                                                                 uint8_t technique, const char* name) {
    const SRenderPass* pass = renderer != nullptr ? renderer->getPass(technique, 0) : nullptr;
    // A missing source pass starts no build. A name already in use is answered by
    // endMaterialRenderer with the id of its owner.
    if (pass == nullptr || !beginMaterialRenderer(name, true)) {
        return endMaterialRenderer();
    }
    beginTechnique("ZeTechnique", true);
    addRenderPass(pass->shader.get(), pass->renderState);
    // The technique is closed before anything is bound, because binding needs its handle.
    // Automatic binding is off, so that the source's bindings are copied and not guessed anew.
    // Only the first pass of the source technique is carried over.
    bindLikePass(*renderer, *pass, endTechnique(false, 0), 0);
    const uint16_t id = endMaterialRenderer();
    // The technique stands for the source one in the scene too: transparent stays transparent.
    if (const Ptr<CMaterialRenderer> made = getMaterialRenderer(id)) {
        made->setTechniqueFlags(0, renderer->getTechniqueFlags(technique));
    }
    return id;
}

void CMaterialRendererManager::bindLikePass(const CMaterialRenderer& source, const SRenderPass& sourcePass,
                                            STechniqueHandle* technique, uint8_t pass) {
    // Needs a build under way. First declares the parameters the source pass uses, then repeats
    // its bindings one at a time.
    if (getCreationState() == nullptr || technique == nullptr || pass >= technique->passes.size()) {
        return;
    }
    // Every renderer parameter the source pass binds is declared again.
    std::map<uint16_t, SParameterHandle*> declared;
    const uint16_t bindable = sourcePass.getBindableCount();
    for (uint16_t i = 0; i < bindable; ++i) {
        const uint16_t entry = sourcePass.bindingTable[i];
        // A parameter bound at several places is declared once; the map turns its index in the
        // source renderer into the new handle.
        if (entry == SRenderPass::kUnbound || (entry & SRenderPass::kGlobalFlag) != 0 || declared.count(entry) != 0) {
            continue;
        }
        const SShaderParameterDef& parameter = source.getParameter(entry);
        declared[entry] =
            addParameter(parameter.getName(), parameter.semantic, parameter.valueType, parameter.arraySize, false);
    }
    const IShader* from = sourcePass.shader.get();
    const IShader* to = technique->passes[pass].shader.get();
    const uint16_t total = sourcePass.getBindingCount();
    for (uint16_t i = 0; i < total && to != nullptr; ++i) {
        const SShaderParameterBinding binding = sourcePass.bindings[i];
        const uint32_t stage = binding.getStage();
        const uint16_t k = binding.getShaderParameterIndex();
        const SShaderParameterDef& shaderParameter = from->getParameters(stage)[k];
        // Left out here because endMaterialRenderer derives them from the texture once more.
        if (isTextureDerived(shaderParameter.semantic)) {
            continue;
        }
        // Another shader takes the binding at its parameter of the same name, when it has one.
        const uint16_t target = to == from ? k : to->getParameterIndex(shaderParameter.getName(), stage);
        // Parameters only the other shader has are not touched here either; endMaterialRenderer
        // tries to bind whatever is still empty.
        if (target == IShader::kNone) {
            continue;
        }
        const uint8_t semantic = to->getParameters(stage)[target].semantic;
        // The list is sorted into material, resource and global bindings. With two material and
        // one resource binding, positions 0 to 2 hold parameter indices and position 3 onwards
        // holds global ids. A parameter that could not be declared has a null handle, which
        // bindParameter turns down.
        if (i < sourcePass.materialBindingCount + sourcePass.resourceBindingCount) {
            bindParameter(declared[binding.getSource()], semantic, technique, pass, target, stage);
        } else {
            bindGlobalParameter(binding.getSource(), technique, pass, target, stage);
        }
    }
}

detail::renderpass::SRenderState CMaterialRendererManager::makeRenderState(const uint32_t (&description)[15]) {
    detail::renderpass::SRenderState state;
    state.words[0] = description[0];
    // Gathers three bit fields into one word. For the pink description, 3 << 6 gives 0xC0, 7 << 9
    // gives 0xE00 and 0x185 << 23 gives 0xC2800000, together 0xC2800EC0.
    state.words[1] = ((description[3] >> 12) & 0x7) << 6 | ((description[2] >> 18) & 0x3FFF) << 9 |
                     ((description[3] >> 15) & 0x1FF) << 23;
    state.words[2] = ((description[3] >> 25) & 0x3F) | (description[4] & 1) << 6;
    state.words[3] = description[5];
    // Copies the bits from word 10 onwards unchanged. Words 1 and 6 to 9 of the description are
    // not used.
    std::memcpy(state.values, description + 10, sizeof state.values);
    return state;
}

Ptr<IShader> CMaterialRendererManager::getPinkShader() {
    IShaderManager* shaders = m_driver != nullptr ? m_driver->getShaderManager() : nullptr;
    if (shaders == nullptr) {
        return nullptr;
    }
    // On a programmable profile the shader must come from the GLSL manager; with any other kind of
    // manager the cast gives null and no pink pass can be added.
    if ((m_driver->getProfileMask() & EDP_PROGRAMMABLE_MASK) != 0) {
        auto* glsl = dynamic_cast<CGLSLShaderManager*>(shaders);
        return glsl != nullptr ? glsl->getPinkShader() : nullptr;
    }
    // The null driver's placeholder; the fixed-function driver's shader manager answers the same name.
    return shaders->getOrCreateShader("Pink Bad Shader");
}

bool CMaterialRendererManager::addPinkWireFramePass() {
    SCreationState* state = getCreationState();
    if (state == nullptr || !state->isTechniqueOpen()) {
        return false;
    }
    // Held here while the pass is added, after which the pass keeps its own reference.
    const Ptr<IShader> shader = getPinkShader();
    if (shader == nullptr) {
        return false;
    }
    if (!addRenderPass(shader.get(), makeRenderState(kPinkPassDescription))) {
        return false;
    }
    const uint16_t diffuse = shader->getParameterIndexBySemantic(ESPS_DIFFUSE_COLOR, 0);
    // An index below the automatic count belongs to the driver and has no entry to bind.
    if (diffuse != IShader::kNone && diffuse >= shader->getAutomaticParameterCount(0)) {
        // Several pink passes in one renderer share the parameter, so it is declared only if an
        // earlier pass has not done so.
        const auto known = state->parametersByName.find(std::string_view(kPinkParameterName));
        SParameterHandle* parameter = known != state->parametersByName.end()
                                          ? known->second
                                          : addParameter(kPinkParameterName, ESPS_NONE, ESPVT_NONE, 0xFFFF, true);
        if (parameter != nullptr) {
            // The technique has no handle until endTechnique creates it, so the binding is queued
            // with the index of the pass just added.
            state->deferred.push_back({parameter, static_cast<uint8_t>(state->openPasses.size() - 1), diffuse});
        }
    }
    return true;
}

uint16_t CMaterialRendererManager::getDefaultRendererID(uint16_t index, collada::CColladaFactory* factory) {
    if (index >= kBuiltInCount) {
        return kNoId;
    }
    // The first request for a missing built-in opens the effects file and tries to construct all
    // missing ones in one go, so later requests are mostly answered from the table. One that could
    // not be constructed keeps kNoId, and the next request for it tries again.
    if (m_builtInIds[index] == kNoId) {
        const collada::CColladaDatabase database(kDefaultEffectsFileName, factory);
        for (uint16_t builtIn = 0; builtIn < kBuiltInCount; ++builtIn) {
            if (m_builtInIds[builtIn] != kNoId) {
                continue;
            }
            const Ptr<CMaterialRenderer> renderer = database.constructEffect(m_driver, kBuiltInNames[builtIn]);
            if (renderer == nullptr) {
                continue;
            }
            // The id comes from the renderer itself, so several slots may end up with the same
            // one; the entry then remembers the last of their indices.
            m_builtInIds[builtIn] = renderer->getID();
            const Collection::SEntry& entry = m_renderers.get(renderer->getID());
            if (entry.occupied) {
                const_cast<Properties&>(entry.node->second.properties).builtInIndex = builtIn;
            }
        }
    }
    return m_builtInIds[index];
}

// Allocates a new material on each call, unlike getMaterialInstance, so the caller can change it
// without affecting others.
Ptr<CMaterial> CMaterialRendererManager::createDefaultMaterial(uint16_t index, collada::CColladaFactory* factory) {
    const Ptr<CMaterialRenderer> renderer = getMaterialRenderer(getDefaultRendererID(index, factory));
    return renderer != nullptr ? CMaterial::allocate(renderer, "") : nullptr;
}

void withdrawMaterialRenderer(Ptr<CMaterialRenderer> renderer) {
    if (renderer == nullptr) {
        return;
    }
    // Everything needed later is read before the reference is given up.
    IVideoDriver* driver = renderer->getDriver();
    CMaterialRendererManager* manager = driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
    const uint16_t id = renderer->getID();
    // Kept for comparing addresses only; the object may be gone after the next line, so it must
    // not be dereferenced.
    const CMaterialRenderer* withdrawn = renderer.get();
    // Unforced removal succeeds only when the registry holds the last reference, so this
    // function's own one has to go first. A caller that keeps a reference of its own keeps the
    // renderer registered.
    renderer = nullptr;
    // The id may belong to another renderer by now, so the entry is removed only if it is still
    // the same object. The reference returned by the lookup ends with the condition and does not
    // count in the removal.
    if (manager != nullptr && manager->getMaterialRenderer(id).get() == withdrawn) {
        manager->removeMaterialRenderer(id, false);
    }
}

} // namespace vantor::video

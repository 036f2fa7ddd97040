/*
 * Holds a renderer's tables in a single zero-filled block and answers lookups on them. The static
 * builder first counts what every pass needs, then lays out the block, then constructs parameters,
 * techniques and passes in it, in that order, because sorting a pass's bindings reads the
 * parameters already placed. The setters write only into the default value block and the passes'
 * render states. One state word per technique is shared by the state hash in its low half and the
 * flags in its high half. The destructor undoes the construction by hand, since freeing the block
 * runs no destructors.
 */
#include "vantor/video/CMaterialRenderer.h"

#include "vantor/memory/VantorAlloc.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CLight.h"
#include "vantor/video/IShader.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/materialParameterValues.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vantor::video {

namespace {

// Offsets of the tables inside the renderer's block, each aligned for its type.
class SBlockLayout {
public:
    // Rounds the running size up to T's alignment, returns that as the table's offset and then
    // reserves the table. With 10 bytes used, three uint32_t start at (10 + 3) / 4 * 4 = 12 and
    // leave the size at 24. A count of 0 only aligns and reserves nothing.
    template <class T> std::size_t add(std::size_t count) {
        m_size = (m_size + alignof(T) - 1) / alignof(T) * alignof(T);
        const std::size_t offset = m_size;
        m_size += sizeof(T) * count;
        return offset;
    }
    std::size_t size() const { return m_size; }

private:
    // Bytes laid out so far, padding included; after the last add this is the size to allocate.
    std::size_t m_size = 0;
};

} // namespace

// Gives back the bytes only. The objects constructed in the block must be destroyed before this
// runs, which holds because the member is destroyed after the renderer's destructor body.
void CMaterialRenderer::SBlockDeleter::operator()(std::byte* block) const {
    VantorFree(block);
}

// Decides the group a binding joins in buildPass. Textures, lights and the texture-derived range
// count as resources whatever the sub id is.
bool CMaterialRenderer::isResourceSemantic(uint32_t semantic, uint8_t shaderParameterSubId) {
    if (isTextureSemantic(semantic) || semantic == ESPS_LIGHT ||
        (semantic >= ESPS_TEXTURE_BIAS && semantic <= ESPS_TEXTURE_SCALE_OFFSET)) {
        return true;
    }
    // A coordinate transform is a resource only when the shader parameter carries a sub id, that
    // is, anything but 0xFF. The same renderer parameter can therefore be a material binding at
    // one shader parameter and a resource binding at another.
    const bool coordinateTransform = semantic == ESPS_TEXTURE_MATRIX || semantic == ESPS_TEXCOORD_SCALE_OFFSET ||
                                     semantic == ESPS_TEXCOORD_SCALE || semantic == ESPS_TEXCOORD_OFFSET;
    return coordinateTransform && shaderParameterSubId != 0xFF;
}

// Works in two steps: the add calls fix every offset, then one allocation is made and the pointers
// are derived from it. The order of the add calls is the order in memory. It reads the technique,
// parameter and pass counts and the value block size from the members.
CMaterialRenderer::SPassArrays CMaterialRenderer::layOut(uint32_t bindableCount, uint32_t bindingCount,
                                                         uint32_t automaticCount, const char* name) {
    const std::size_t nameLength = std::strlen(name != nullptr ? name : "");
    SBlockLayout layout;
    const std::size_t techniques = layout.add<STechnique>(m_techniqueCount);
    // One word per technique, see updateTechniqueStateHash and setTechniqueFlags.
    const std::size_t states = layout.add<uint32_t>(m_techniqueCount);
    const std::size_t parameters = layout.add<SShaderParameterDef>(m_parameterCount);
    const std::size_t passes = layout.add<SRenderPass>(m_passCount);
    const std::size_t tables = layout.add<uint16_t>(bindableCount);
    const std::size_t bindings = layout.add<SShaderParameterBinding>(bindingCount);
    const std::size_t automatics = layout.add<SAutomaticParameterID>(automaticCount);
    // The empty add aligns the value block for every scalar type; the byte table added next needs
    // no padding, so it starts exactly at this offset.
    const std::size_t defaults = layout.add<std::max_align_t>(0);
    layout.add<uint8_t>(m_valueBlockSize);
    // The same trick puts the name on a multiple of four: a value block ending at 109 puts the
    // name at 112.
    const std::size_t nameOffset = layout.add<uint32_t>(0);
    layout.add<char>(nameLength + 1);

    // Zero-filled, so the defaults, counts and arrays start cleared.
    auto* block = static_cast<std::byte*>(VantorAlloc(layout.size(), memory::EMH_SHADER));
    // The block is owned from here on; all the table pointers below are plain views into it.
    m_block.reset(block);
    m_techniques = reinterpret_cast<STechnique*>(block + techniques);
    m_techniqueState = reinterpret_cast<uint32_t*>(block + states);
    m_parameters = reinterpret_cast<SShaderParameterDef*>(block + parameters);
    m_passes = reinterpret_cast<SRenderPass*>(block + passes);
    m_defaults = reinterpret_cast<uint8_t*>(block + defaults);
    auto* nameCopy = reinterpret_cast<char*>(block + nameOffset);
    // The extra byte copies the terminator. The renderer keeps its own copy of the text, and a
    // null name becomes the empty string.
    std::memcpy(nameCopy, name != nullptr ? name : "", nameLength + 1);
    m_name = nameCopy;
    // Cursors at the start of the three pass arrays; buildPass moves them on from pass to pass.
    return {reinterpret_cast<uint16_t*>(block + tables), reinterpret_cast<SShaderParameterBinding*>(block + bindings),
            reinterpret_cast<SAutomaticParameterID*>(block + automatics)};
}

// Walks the source tables twice, since the block's size must be known before anything can be
// constructed in it. Both walks must visit techniques, passes, stages and binding entries in the
// same order, or the entries would be matched to the wrong shader parameters.
Ptr<CMaterialRenderer> CMaterialRenderer::allocate(IVideoDriver* driver, uint16_t id, const char* name,
                                                   const STechniqueSource* techniques, uint8_t techniqueCount,
                                                   const SShaderParameterDef* parameters, uint16_t parameterCount,
                                                   const uint16_t* bindings) {
    Ptr<CMaterialRenderer> renderer(new CMaterialRenderer());
    CMaterialRenderer& self = *renderer;
    self.m_driver = driver;
    self.m_id = id;
    // Techniques past the 64th are dropped. Both loops below run to this limited count, so the
    // counts and the built passes agree.
    self.m_techniqueCount = std::min(techniqueCount, kMaxTechniques);
    self.m_parameterCount = parameterCount;
    // Tells the destructor that the passes live in this block and hold uses of global parameters.
    self.m_ownsPasses = true;

    // Counts of the pass arrays.
    uint32_t bindable = 0;
    uint32_t bound = 0;
    uint32_t automatic = 0;
    const uint16_t* entry = bindings;
    for (uint8_t t = 0; t < self.m_techniqueCount; ++t) {
        for (uint8_t p = 0; p < techniques[t].passCount; ++p) {
            const IShader* shader = techniques[t].passes[p].shader.get();
            ++self.m_passCount;
            // The entries of stage 0 come first, then those of stage 1; the entry cursor runs on
            // through both.
            for (uint32_t stage = 0; stage < 2; ++stage) {
                const uint16_t count = SRenderPass::getBindableCount(shader, stage);
                automatic += shader->getAutomaticParameterCount(stage);
                for (uint16_t i = 0; i < count; ++i, ++entry) {
                    // An entry without a source is left to the driver and so counts as automatic.
                    // A stage with two leading automatic parameters and the entries 0, 0xFFFF, 1
                    // adds 3 bindable, 2 bound and 2 + 1 = 3 automatic.
                    ++(*entry == SRenderPass::kUnbound ? automatic : bound);
                }
                bindable += count;
            }
        }
    }
    uint32_t valueBlockSize = 0;
    for (uint16_t i = 0; i < parameterCount; ++i) {
        valueBlockSize += parameters[i].getByteSize();
    }
    // Has to be set before layOut, which reserves the default values from it.
    self.m_valueBlockSize = valueBlockSize;
    SPassArrays arrays = self.layOut(bindable, bound, automatic, name);

    uint32_t offset = 0;
    for (uint16_t i = 0; i < parameterCount; ++i) {
        // The block is raw memory, so each definition is copy-constructed in place and later
        // destroyed explicitly.
        SShaderParameterDef* parameter = new (self.m_parameters + i) SShaderParameterDef(parameters[i]);
        // Replaces whatever offset the source carried. Parameters of 16, 64 and 4 bytes land at 0,
        // 16 and 80 in a block of 84, without padding between them.
        parameter->offset = offset;
        offset += parameter->getByteSize();
    }

    SRenderPass* pass = self.m_passes;
    entry = bindings;
    for (uint8_t t = 0; t < self.m_techniqueCount; ++t) {
        const STechniqueSource& technique = techniques[t];
        // Stores only the address of the technique's first pass, so it may be set before that pass
        // is constructed just below.
        new (self.m_techniques + t) STechnique(technique.name, technique.passCount, pass);
        for (uint8_t p = 0; p < technique.passCount; ++p, ++pass) {
            new (pass) SRenderPass();
            self.buildPass(*pass, technique.passes[p], entry, arrays);
            // Must follow buildPass: the bindable count depends on the shader, which the pass has
            // only after that call.
            entry += pass->getBindableCount();
        }
    }
    return renderer;
}

// Fills one pass and advances the shared cursors past what it used, so the arrays of successive
// passes lie one after the other. The references below are aliases into the caller's cursors;
// copies would make the next pass overwrite this one's entries.
void CMaterialRenderer::buildPass(SRenderPass& pass, const SPassSource& source, const uint16_t* bindings,
                                  SPassArrays& arrays) {
    uint16_t*& bindingTable = arrays.tables;
    SShaderParameterBinding*& bindingList = arrays.bindings;
    SAutomaticParameterID*& automaticList = arrays.automatics;
    pass.renderState = source.renderState;
    pass.shader = source.shader;
    const IShader& shader = *pass.shader;
    const uint16_t bindable = pass.getBindableCount();
    pass.bindingTable = bindingTable;
    // The table keeps every entry in shader order, unbound ones too, for lookups such as
    // findParameterBinding that step through it by stage. The list filled further down holds only
    // the bound ones, sorted.
    std::copy(bindings, bindings + bindable, bindingTable);
    bindingTable += bindable;

    CGlobalMaterialParameterManager* globals =
        m_driver != nullptr ? m_driver->getGlobalMaterialParameterManager() : nullptr;
    // Bound entries sorted into their groups: material, resource, global; each group keeps shader order.
    std::vector<SShaderParameterBinding> groups[3];
    pass.automaticParameters = automaticList;
    const uint16_t* entry = bindings;
    for (uint32_t stage = 0; stage < 2; ++stage) {
        const uint16_t stageFlag = stage != 0 ? kAutomaticParameterStage1 : 0;
        // The parameters before the first bindable one have no binding entry and go straight to
        // the automatic list, marked with their stage.
        const uint16_t first = shader.getAutomaticParameterCount(stage);
        for (uint16_t i = 0; i < first; ++i) {
            *automaticList++ = static_cast<SAutomaticParameterID>(stageFlag | i);
        }
        const SShaderParameterDef* stageParameters = shader.getParameters(stage);
        for (uint16_t i = first; i < shader.getParameterCount(stage); ++i, ++entry) {
            // This test has to come before the one for the global flag: 0xFFFF has that bit set as
            // well and would be taken for a global parameter.
            if (*entry == SRenderPass::kUnbound) {
                *automaticList++ = static_cast<SAutomaticParameterID>(stageFlag | i);
                continue;
            }
            if ((*entry & SRenderPass::kGlobalFlag) != 0) {
                const auto id = static_cast<uint16_t>(*entry & ~SRenderPass::kGlobalFlag);
                if (globals != nullptr) {
                    // One use is taken per binding, not per distinct id: two shader parameters fed
                    // by the same global take two. The destructor gives back one for each global
                    // binding.
                    globals->addParameterReference(id);
                }
                groups[2].push_back(SShaderParameterBinding::make(i, stage, id));
                continue;
            }
            // Depends on both sides of the binding, and reads the renderer's parameters, which
            // must already be in place.
            const bool resource = isResourceSemantic(m_parameters[*entry].semantic, stageParameters[i].subId);
            groups[resource ? 1 : 0].push_back(SShaderParameterBinding::make(i, stage, *entry));
        }
    }
    pass.bindings = bindingList;
    // Joins the groups into one list. Bindings met as global, resource, material, material are
    // stored as material, material, resource, global, with counts 2 and 1; the globals are what
    // follows those two groups.
    for (const std::vector<SShaderParameterBinding>& group : groups) {
        bindingList = std::copy(group.begin(), group.end(), bindingList);
    }
    pass.materialBindingCount = static_cast<uint16_t>(groups[0].size());
    pass.resourceBindingCount = static_cast<uint16_t>(groups[1].size());
    // The cursor has moved only for this pass, so the distance is its own automatic count over
    // both stages.
    pass.automaticCount = static_cast<uint16_t>(automaticList - pass.automaticParameters);
    // No state hash has been computed for a new pass yet, so it starts as changed and stale.
    pass.stateChanged = 1;
    pass.stateHashStale = 1;
}

// With no passes of its own, the pass count stays 0 and the pass arrays in the block are empty.
// The sizes are summed before the definitions are moved out of the vector.
CMaterialRenderer::CMaterialRenderer(const char* name, std::vector<SShaderParameterDef> parameters,
                                     std::vector<STechnique> techniques) {
    m_techniqueCount = static_cast<uint8_t>(std::min<std::size_t>(techniques.size(), kMaxTechniques));
    m_parameterCount = static_cast<uint16_t>(parameters.size());
    for (const SShaderParameterDef& parameter : parameters) {
        m_valueBlockSize += parameter.getByteSize();
    }
    layOut(0, 0, 0, name);
    uint32_t offset = 0;
    for (uint16_t i = 0; i < m_parameterCount; ++i) {
        SShaderParameterDef* parameter = new (m_parameters + i) SShaderParameterDef(std::move(parameters[i]));
        parameter->offset = offset;
        offset += parameter->getByteSize();
    }
    for (uint8_t t = 0; t < m_techniqueCount; ++t) {
        // The copy keeps pointing at the caller's passes, which must outlive this renderer; the
        // destructor leaves them alone.
        new (m_techniques + t) STechnique(techniques[t]);
    }
}

// Releases in an order that keeps everything readable while it is needed: the default values while
// their definitions still exist, then the passes, techniques and parameters. The block itself goes
// last, with its member.
CMaterialRenderer::~CMaterialRenderer() {
    for (uint16_t i = 0; i < m_parameterCount; ++i) {
        detail::releaseParameterValues(m_parameters[i], m_defaults);
    }
    CGlobalMaterialParameterManager* globals =
        m_driver != nullptr ? m_driver->getGlobalMaterialParameterManager() : nullptr;
    // Gives back the uses buildPass took, then destroys the pass. Without a driver there is no
    // manager to give them back to.
    if (m_ownsPasses) {
        for (uint32_t p = 0; p < m_passCount; ++p) {
            SRenderPass& pass = m_passes[p];
            if (globals != nullptr) {
                const SShaderParameterBinding* global = pass.getGlobalBindings();
                for (uint16_t i = 0; i < pass.getGlobalBindingCount(); ++i) {
                    globals->releaseParameterReference(global[i].getSource());
                }
            }
            pass.~SRenderPass();
        }
    }
    for (uint8_t t = 0; t < m_techniqueCount; ++t) {
        m_techniques[t].~STechnique();
    }
    for (uint16_t i = 0; i < m_parameterCount; ++i) {
        m_parameters[i].~SShaderParameterDef();
    }
}

// Looks the text up in the string pool once and then compares handles. A start at or past the
// count finds nothing.
uint16_t CMaterialRenderer::getParameterID(const char* name, uint16_t start) const {
    if (name == nullptr) {
        return kNoParameter;
    }
    const core::SSharedString pooled(name, false);
    if (pooled.isNull()) {
        return kNoParameter;
    }
    for (uint16_t i = start; i < m_parameterCount; ++i) {
        if (m_parameters[i].name == pooled) {
            return i;
        }
    }
    return kNoParameter;
}

// Calling again with the last result plus one walks through all matches.
uint16_t CMaterialRenderer::getParameterIDBySemantic(uint8_t semantic, uint16_t start, bool textureFamily) const {
    const bool anyTexture = textureFamily && isTextureSemantic(semantic);
    for (uint16_t i = start; i < m_parameterCount; ++i) {
        const uint8_t own = m_parameters[i].semantic;
        if (own == semantic || (anyTexture && isTextureSemantic(own))) {
            return i;
        }
    }
    return kNoParameter;
}

uint8_t CMaterialRenderer::getTechniqueID(const core::SSharedString& name) const {
    for (uint8_t t = 0; t < m_techniqueCount; ++t) {
        if (m_techniques[t].name == name) {
            return t;
        }
    }
    return kNoTechnique;
}

// Technique names are pool entries themselves, so a text the pool lacks cannot name one.
uint8_t CMaterialRenderer::getTechniqueID(const char* name) const {
    const core::SSharedString pooled(name, false);
    return pooled.isNull() ? kNoTechnique : getTechniqueID(pooled);
}

SRenderPass* CMaterialRenderer::getPass(uint8_t technique, uint8_t pass) const {
    // The technique is tested first, so the pass count is read only from an existing record.
    if (technique >= m_techniqueCount || pass >= m_techniques[technique].passCount) {
        return nullptr;
    }
    return m_techniques[technique].passes + pass;
}

// Unchecked: the technique must exist and its passes must lie in this renderer's own table, as
// allocate arranges. If technique 0 has two passes, pass 1 of technique 1 is at 2 + 1 = 3.
uint32_t CMaterialRenderer::getPassIndex(uint8_t technique, uint8_t pass) const {
    return static_cast<uint32_t>(m_techniques[technique].passes - m_passes) + pass;
}

const SShaderParameterDef* CMaterialRenderer::getBindingSource(uint16_t binding) const {
    if ((binding & kGlobalBinding) == 0) {
        return binding < m_parameterCount ? m_parameters + binding : nullptr;
    }
    const CGlobalMaterialParameterManager* globals =
        m_driver != nullptr ? m_driver->getGlobalMaterialParameterManager() : nullptr;
    // Without a manager a global id cannot be resolved and reads as a missing definition, which
    // predicates must accept.
    if (globals == nullptr) {
        return nullptr;
    }
    return globals->findParameterDefinition(static_cast<uint16_t>(binding & ~kGlobalBinding));
}

uint16_t CMaterialRenderer::findParameterBindingBySemantic(uint8_t technique, uint8_t pass, uint32_t firstStage,
                                                           uint32_t endStage, uint8_t semantic,
                                                           bool textureFamily) const {
    return findParameterBinding(technique, pass, firstStage, endStage, [&](const SShaderParameterDef* definition) {
        return definition != nullptr &&
               (definition->semantic == semantic ||
                (textureFamily && isTextureSemantic(semantic) && isTextureSemantic(definition->semantic)));
    });
}

// Several shader parameters, such as a light's position and colour, can be bound to one light
// parameter, so entries are counted once each: 3, 3, 5, all lights, give 2.
uint32_t CMaterialRenderer::getPassLightCount(uint8_t technique, uint8_t pass) const {
    const SRenderPass* found = getPass(technique, pass);
    if (found == nullptr || found->bindingTable == nullptr) {
        return 0;
    }
    std::vector<uint16_t> lights;
    const uint16_t count = found->getBindableCount();
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t entry = found->bindingTable[i];
        // The first test drops globals and unbound entries together, since 0xFFFF has the global
        // bit set too.
        if ((entry & kGlobalBinding) == 0 && entry < m_parameterCount && m_parameters[entry].semantic == ESPS_LIGHT &&
            std::find(lights.begin(), lights.end(), entry) == lights.end()) {
            lights.push_back(entry);
        }
    }
    return static_cast<uint32_t>(lights.size());
}

// Gate for the setters. A parameter with array size 0 refuses even element 0, so the whole-array
// setters, which ask for element 0, need at least one element.
SShaderParameterDef* CMaterialRenderer::checkedParameter(uint16_t index, uint32_t element) {
    if (index >= m_parameterCount || element >= m_parameters[index].arraySize) {
        return nullptr;
    }
    return m_parameters + index;
}

// The compatibility mask has one bit per value type; the parameter's own type selects the bit to
// test.
bool CMaterialRenderer::setParameterCvtColor(uint16_t index, uint32_t element, SColor color) {
    const SShaderParameterDef* parameter = checkedParameter(index, element);
    if (parameter == nullptr ||
        (getShaderParameterValueTypeCompatibility(ESPVT_COLOR) & (1u << parameter->valueType)) == 0) {
        return false;
    }
    detail::setColorElement(parameter->valueType, detail::getElement(m_defaults, *parameter, element), color);
    return true;
}

// The sampler type is compared only for a real texture, so null clears an element of any sampler
// kind.
bool CMaterialRenderer::setParameterTexture(uint16_t index, uint32_t element, ITexture* texture) {
    const SShaderParameterDef* parameter = checkedParameter(index, element);
    if (parameter == nullptr || !detail::isSamplerType(parameter->valueType) ||
        (texture != nullptr && detail::getSamplerTypeOf(*texture) != parameter->valueType)) {
        return false;
    }
    detail::setTextureElement(detail::getElement(m_defaults, *parameter, element), texture);
    return true;
}

bool CMaterialRenderer::setParameterLight(uint16_t index, uint32_t element, CLight* light) {
    const SShaderParameterDef* parameter = checkedParameter(index, element);
    if (parameter == nullptr || parameter->valueType != ESPVT_LIGHT) {
        return false;
    }
    detail::setLightElement(detail::getElement(m_defaults, *parameter, element), light);
    return true;
}

// Checks the source pointer here, before handing the array over; the stride is passed on
// unchanged.
bool CMaterialRenderer::setParameterLightArray(uint16_t index, CLight* const* lights, uint32_t stride) {
    const SShaderParameterDef* parameter = checkedParameter(index, 0);
    if (parameter == nullptr || parameter->valueType != ESPVT_LIGHT || lights == nullptr) {
        return false;
    }
    return detail::setParameterArray(*parameter, m_defaults, ESPVT_LIGHT, lights, stride);
}

bool CMaterialRenderer::setParameterMatrix(uint16_t index, uint32_t element, const core::matrix4& matrix) {
    const SShaderParameterDef* parameter = checkedParameter(index, element);
    if (parameter == nullptr || parameter->valueType != ESPVT_FLOAT4X4) {
        return false;
    }
    detail::setMatrixElement(detail::getElement(m_defaults, *parameter, element), matrix.M);
    return true;
}

// Only the index is checked here; whether the source type fits is left to setParameterArray, whose
// answer is returned.
bool CMaterialRenderer::setParameterArrayCvt(uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE sourceType,
                                             const void* source, uint32_t stride) {
    const SShaderParameterDef* parameter = checkedParameter(index, 0);
    return parameter != nullptr && detail::setParameterArray(*parameter, m_defaults, sourceType, source, stride);
}

void CMaterialRenderer::initDefaultParameterValues() {
    for (uint16_t i = 0; i < m_parameterCount; ++i) {
        detail::initDefaultParameterValue(m_parameters[i], m_defaults);
    }
}

// Compares the raw bytes first, so setting the same state again neither marks the pass changed nor
// makes its hash stale.
void CMaterialRenderer::setRenderState(uint8_t technique, uint8_t pass, const detail::renderpass::SRenderState& state) {
    SRenderPass* found = getPass(technique, pass);
    if (found == nullptr || std::memcmp(&found->renderState, &state, sizeof state) == 0) {
        return;
    }
    found->renderState = state;
    found->stateChanged = 1;
    found->stateHashStale = 1;
}

// Covers only the first pass of the technique; the stale flags of later passes stay as they are,
// and a technique without passes is left untouched.
void CMaterialRenderer::updateTechniqueStateHash(uint8_t technique) {
    SRenderPass* first = getPass(technique, 0);
    if (first == nullptr) {
        return;
    }
    uint16_t hash = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&first->renderState);
    for (std::size_t i = 0; i < sizeof first->renderState; ++i) {
        // Cut to 16 bits at every step. The bytes 1, 2, 3 give 1, then 2 + 13 = 15, then 3 + 195 =
        // 198.
        hash = static_cast<uint16_t>(bytes[i] + hash * 13);
    }
    // Replaces the low half only, so the flags in the high half survive a new hash.
    m_techniqueState[technique] = (m_techniqueState[technique] & 0xFFFF0000u) | hash;
    first->stateHashStale = 0;
}

void CMaterialRenderer::setTechniqueFlags(uint8_t technique, uint32_t flags) {
    if (technique < m_techniqueCount) {
        // The mirror case: the hash is kept and the low half of the argument is ignored, so
        // 0x08000001 stores 0x08000000.
        m_techniqueState[technique] = (m_techniqueState[technique] & 0xFFFFu) | (flags & 0xFFFF0000u);
    }
}

uint32_t CMaterialRenderer::getTechniqueFlags(uint8_t technique) const {
    if (technique >= m_techniqueCount) {
        return 0;
    }
    // Transparency from blending is worked out on each read and not stored, so a later
    // setRenderState on the first pass shows up at once.
    uint32_t flags = m_techniqueState[technique] & 0xFFFF0000u;
    // A technique whose first pass blends is drawn with the transparent ones, after everything opaque: drawn
    // among the solids it would blend with whatever happened to be drawn before it and hide what came after.
    const SRenderPass* first = getPass(technique, 0);
    if (first != nullptr && first->renderState.is(detail::renderpass::SRenderState::kBlendEnable)) {
        flags |= ETF_TRANSPARENT;
    }
    return flags;
}

} // namespace vantor::video

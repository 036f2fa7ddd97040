#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/SSharedString.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SRenderPass.h"
#include "vantor/video/SShaderParameterDef.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::video {

class CLight;
class ITexture;
class IShader;
class IVideoDriver;

// A compiled effect: a named, immutable description of how geometry is drawn. It lists the parameters its
// materials carry (laid out back to back in a value block, with a block of default values) and up to 64
// techniques, each an ordered list of render passes that pair a shader with a render state and bind every
// bindable shader parameter to a renderer parameter, a global parameter or the driver. Renderers are built by
// the renderer manager's building interface; afterwards only the defaults, the passes' render states and two
// small caches change. All tables live in one block.
//
// The class reaches its counted base along one path only, so the base is not virtual: the count then sits at the
// start of the object and releasing the last reference frees the object's own address.
class CMaterialRenderer final : public IReferenceCounted {
public:
    // One way of drawing with the effect: a name and the passes that draw it.
    struct STechnique {
        // Keeps the low 8 bits of the pass count.
        STechnique(const core::SSharedString& techniqueName, uint32_t techniquePassCount, SRenderPass* firstPass)
            : name(techniqueName), passes(firstPass), passCount(static_cast<uint8_t>(techniquePassCount)) {}

        // Techniques are found by this handle: equal texts share one pooled entry.
        core::SSharedString name;
        SRenderPass* passes;
        uint8_t passCount;
        // 1 for every record built.
        uint8_t flag = 1;
    };

    // What the building hands over for one pass and one technique.
    struct SPassSource {
        detail::renderpass::SRenderState renderState;
        Ptr<IShader> shader;
    };
    struct STechniqueSource {
        core::SSharedString name;
        const SPassSource* passes = nullptr;
        uint8_t passCount = 0;
    };

    static constexpr uint8_t kNoTechnique = 255;
    static constexpr uint8_t kMaxTechniques = 64;
    static constexpr uint16_t kNoParameter = 0xFFFF;
    static constexpr uint16_t kNoId = 0xFFFF;
    // A binding found by findParameterBinding with this bit set names a global parameter.
    static constexpr uint16_t kGlobalBinding = SRenderPass::kGlobalFlag;

    // Builds a renderer from the building's tables: the parameters (placed here, back to back in order), the
    // techniques with their passes, and for every pass, technique by technique, one binding entry per bindable
    // shader parameter (a parameter index, kGlobalBinding plus a global parameter id, or 0xFFFF). Every global
    // binding takes one use of its global parameter. The defaults start zeroed.
    static Ptr<CMaterialRenderer> allocate(IVideoDriver* driver, uint16_t id, const char* name,
                                           const STechniqueSource* techniques, uint8_t techniqueCount,
                                           const SShaderParameterDef* parameters, uint16_t parameterCount,
                                           const uint16_t* bindings);

    // A renderer without passes of its own, for code that lays out materials without drawing them: the
    // parameters are placed in order, the techniques (at most 64) point at passes the caller keeps.
    CMaterialRenderer(const char* name, std::vector<SShaderParameterDef> parameters,
                      std::vector<STechnique> techniques = {});
    ~CMaterialRenderer() override;

    const char* getName() const { return m_name; }
    uint16_t getID() const { return m_id; }
    void setID(uint16_t id) { m_id = id; }
    // The driver of the manager that built the renderer; null once that manager is gone.
    IVideoDriver* getDriver() const { return m_driver; }
    void clearDriver() { m_driver = nullptr; }

    // Index of the first parameter at or after start whose name is the given one, else 0xFFFF. A name that
    // the string pool does not hold matches nothing (and is not added).
    uint16_t getParameterID(const char* name, uint16_t start = 0) const;
    // Index of the first parameter at or after start with the semantic, else 0xFFFF; with textureFamily,
    // texture, frame-buffer colour and frame-buffer depth parameters all match each other.
    uint16_t getParameterIDBySemantic(uint8_t semantic, uint16_t start = 0, bool textureFamily = false) const;
    uint16_t getParameterCount() const { return m_parameterCount; }
    const SShaderParameterDef& getParameter(uint16_t index) const { return m_parameters[index]; }
    const SShaderParameterDef* getParameters() const { return m_parameters; }

    uint32_t getValueBlockSize() const { return m_valueBlockSize; }
    const uint8_t* getDefaultValues() const { return m_defaults; }

    uint8_t getTechniqueCount() const { return m_techniqueCount; }
    const STechnique& getTechnique(uint8_t index) const { return m_techniques[index]; }
    // Index of the technique of that name (compared by its pooled entry), else kNoTechnique.
    uint8_t getTechniqueID(const core::SSharedString& name) const;
    uint8_t getTechniqueID(const char* name) const;

    // Pass p of technique t; null outside the tables.
    SRenderPass* getPass(uint8_t technique, uint8_t pass) const;
    // Passes of all techniques, technique by technique.
    SRenderPass* getPasses() const { return m_passes; }
    uint32_t getTotalPassCount() const { return m_passCount; }
    // The pass's position in the pass table.
    uint32_t getPassIndex(uint8_t technique, uint8_t pass) const;

    // The binding (a renderer parameter index, or kGlobalBinding plus a global parameter id) of the first bound
    // shader parameter in stages first to end (exclusive) of the pass whose source definition satisfies the
    // predicate (given the renderer's or global parameter's definition, or null for a global id that names
    // none); 0xFFFF when none does.
    template <class Predicate>
    uint16_t findParameterBinding(uint8_t technique, uint8_t pass, uint32_t firstStage, uint32_t endStage,
                                  Predicate predicate) const;
    uint16_t findParameterBindingBySemantic(uint8_t technique, uint8_t pass, uint32_t firstStage, uint32_t endStage,
                                            uint8_t semantic, bool textureFamily) const;
    // Distinct renderer parameters of semantic "Light" the pass binds, over both stages.
    uint32_t getPassLightCount(uint8_t technique, uint8_t pass) const;

    // Defaults; false (nothing changed) for an index or element out of range or a type that does not fit.
    // A colour goes to float4, colorf (× 1/255) or color parameters.
    bool setParameterCvtColor(uint16_t index, uint32_t element, SColor color);
    // The texture's kind must be the sampler's (null fits every sampler).
    bool setParameterTexture(uint16_t index, uint32_t element, ITexture* texture);
    bool setParameterLight(uint16_t index, uint32_t element, CLight* light);
    // Every element from light pointers stride bytes apart (0: packed).
    bool setParameterLightArray(uint16_t index, CLight* const* lights, uint32_t stride);
    bool setParameterMatrix(uint16_t index, uint32_t element, const core::matrix4& matrix);
    // Every element from a strided source of the given value type (stride 0: packed), converting colours.
    bool setParameterArrayCvt(uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE sourceType, const void* source,
                              uint32_t stride);
    // The first element of every parameter back to its default (see detail::initDefaultParameterValue).
    void initDefaultParameterValues();

    // Copies the state into the pass when it differs, marking the pass changed and its hash stale.
    void setRenderState(uint8_t technique, uint8_t pass, const detail::renderpass::SRenderState& state);
    // Hashes the render state of the technique's first pass (h = byte + h × 13, 16 bits) into the technique's
    // state entry and clears the pass's stale flag.
    void updateTechniqueStateHash(uint8_t technique);
    uint16_t getTechniqueStateHash(uint8_t technique) const {
        return static_cast<uint16_t>(m_techniqueState[technique] & 0xFFFF);
    }

    // Flags the scene's registration reads per technique, kept in the upper half of the technique's state
    // entry: a transparent technique is drawn back to front after the solid ones, a second-solid one joins the
    // second solid list. 0 for a technique given none; nothing happens for a technique the renderer lacks. A
    // technique whose first pass blends always reads as transparent.
    static constexpr uint32_t ETF_SECOND_SOLID = 0x4000000;
    static constexpr uint32_t ETF_TRANSPARENT = 0x8000000;
    void setTechniqueFlags(uint8_t technique, uint32_t flags);
    uint32_t getTechniqueFlags(uint8_t technique) const;

    static bool isTextureSemantic(uint32_t semantic) {
        return semantic == ESPS_TEXTURE || semantic == ESPS_FRAMEBUFFER_COLOR || semantic == ESPS_FRAMEBUFFER_DEPTH;
    }
    // Whether a renderer parameter of the semantic, bound to a shader parameter of that sub id, belongs to the
    // resource bindings of a pass (committed per draw) rather than the material bindings.
    static bool isResourceSemantic(uint32_t semantic, uint8_t shaderParameterSubId);

private:
    CMaterialRenderer() = default;

    struct SBlockDeleter {
        void operator()(std::byte* block) const;
    };

    // Cursors into the pass arrays of the block.
    struct SPassArrays {
        uint16_t* tables;
        SShaderParameterBinding* bindings;
        SAutomaticParameterID* automatics;
    };

    // Allocates the block and places the tables; the counts must be set before.
    SPassArrays layOut(uint32_t bindableCount, uint32_t bindingCount, uint32_t automaticCount, const char* name);
    void buildPass(SRenderPass& pass, const SPassSource& source, const uint16_t* bindings, SPassArrays& arrays);
    const SShaderParameterDef* getBindingSource(uint16_t binding) const;
    SShaderParameterDef* checkedParameter(uint16_t index, uint32_t element);

    IVideoDriver* m_driver = nullptr;
    const char* m_name = "";
    uint16_t m_id = kNoId;
    uint16_t m_parameterCount = 0;
    uint8_t m_techniqueCount = 0;
    bool m_ownsPasses = false;
    uint32_t m_valueBlockSize = 0;
    uint32_t m_passCount = 0;
    STechnique* m_techniques = nullptr;
    SRenderPass* m_passes = nullptr;
    SShaderParameterDef* m_parameters = nullptr;
    uint8_t* m_defaults = nullptr;
    uint32_t* m_techniqueState = nullptr;
    std::unique_ptr<std::byte, SBlockDeleter> m_block;
};

template <class Predicate>
uint16_t CMaterialRenderer::findParameterBinding(uint8_t technique, uint8_t pass, uint32_t firstStage,
                                                 uint32_t endStage, Predicate predicate) const {
    const SRenderPass* found = getPass(technique, pass);
    if (found == nullptr || found->bindingTable == nullptr) {
        return kNoParameter;
    }
    const uint16_t* entry = found->bindingTable;
    for (uint32_t stage = 0; stage < firstStage && stage < 2; ++stage) {
        entry += SRenderPass::getBindableCount(found->shader.get(), stage);
    }
    for (uint32_t stage = firstStage; stage < endStage && stage < 2; ++stage) {
        const uint16_t count = SRenderPass::getBindableCount(found->shader.get(), stage);
        for (uint16_t i = 0; i < count; ++i, ++entry) {
            if (*entry == SRenderPass::kUnbound) {
                continue;
            }
            if (predicate(getBindingSource(*entry))) {
                return *entry;
            }
        }
    }
    return kNoParameter;
}

} // namespace vantor::video

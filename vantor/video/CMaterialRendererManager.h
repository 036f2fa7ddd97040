#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/SSharedString.h"
#include "vantor/core/detail/SIDedCollection.h"
#include "vantor/core/stringc.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vantor::collada {
class CColladaFactory;
}

namespace vantor::video {

class IShader;
class IVideoDriver;

namespace detail::materialrenderermanager {

// What the registry keeps beside each renderer's name.
struct SProperties {
    // The renderer's shared material instance; null until asked for.
    Ptr<CMaterial> instance;
    // The technique remap bytes; null when the renderer has none.
    const uint8_t* techniqueRemap = nullptr;
    // Which built-in renderer this is; kNotBuiltIn for the others.
    uint16_t builtInIndex = 18;
};

} // namespace detail::materialrenderermanager

// The driver's registry of material renderers and the only way to build one. Renderers get 16-bit ids (lowest
// free first) and are found by name. The building interface (begin a renderer, add techniques with passes,
// declare parameters, bind them to shader parameters, finish) checks every step with a logged message, deduces
// what was left open and lays the result out as a renderer. It also loads the engine's 18 built-in renderers
// and supplies the pink fallback used wherever an effect or a shader is missing.
//
// Building is per thread: each thread has its own creation state, so several threads may build renderers at once,
// one renderer at a time each. The registry is guarded by the collection's spin lock.
class CMaterialRendererManager {
public:
    using Properties = detail::materialrenderermanager::SProperties;
    using Collection = core::detail::SIDedCollection<Ptr<CMaterialRenderer>, uint16_t, Properties>;

    static constexpr uint16_t kNoId = 0xFFFF;
    static constexpr uint16_t kBuiltInCount = 18;
    static constexpr uint16_t kNotBuiltIn = kBuiltInCount;
    static constexpr std::size_t kMaxNameLength = 1015;
    static constexpr const char* kDefaultEffectsFileName = "./DefaultEffects.bdae";

    // The effect names of the built-in renderers, by index.
    static const char* const* getBuiltInNames();

    // A renderer under construction on one thread.
    struct SCreationState {
        // A declared renderer parameter.
        struct SParameterDef {
            SShaderParameterDef definition;
            uint16_t finalIndex = kNoId;
            // Binding entries pointing at this parameter.
            uint32_t useCount = 0;
            bool deduceSemantic = false;
            bool deduceValueType = false;
            bool deduceArraySize = false;
        };
        // Where one bindable shader parameter of a pass takes its value from; empty while unbound.
        struct SBindingEntry {
            bool global = false;
            uint16_t globalId = kNoId;
            SParameterDef* parameter = nullptr;

            bool isEmpty() const { return !global && parameter == nullptr; }
        };
        struct SPass {
            detail::renderpass::SRenderState renderState;
            Ptr<IShader> shader;
            // One per bindable shader parameter, stage 0's then stage 1's.
            std::vector<SBindingEntry> entries;
        };
        struct STechnique {
            core::SSharedString name;
            std::vector<SPass> passes;
            uint8_t flag = 1;
        };
        struct SDeferredBinding {
            SParameterDef* parameter;
            uint8_t pass;
            uint16_t shaderParameter;
        };

        std::string name;
        // Empty while no technique is open.
        core::SSharedString techniqueName;
        std::vector<SPass> openPasses;
        // Finished techniques; a deque keeps the handles stable.
        std::deque<STechnique> techniques;
        std::vector<SDeferredBinding> deferred;
        std::size_t replayed = 0;
        std::map<std::string, SParameterDef*, std::less<>> parametersByName;
        std::deque<SParameterDef> parameters;
        uint32_t bindableCount = 0;

        bool isTechniqueOpen() const { return !techniqueName.isNull(); }
        bool hasTechniqueName(const char* name) const;
    };
    using SParameterHandle = SCreationState::SParameterDef;
    using STechniqueHandle = SCreationState::STechnique;

    // The driver is not counted.
    explicit CMaterialRendererManager(IVideoDriver* driver);
    // Frees the calling thread's open creation state, detaches every renderer from the driver and releases them.
    ~CMaterialRendererManager();
    CMaterialRendererManager(const CMaterialRendererManager&) = delete;
    CMaterialRendererManager& operator=(const CMaterialRendererManager&) = delete;

    IVideoDriver* getDriver() const { return m_driver; }

    // Registry.
    uint16_t getMaterialRendererID(const char* name) const;
    Ptr<CMaterialRenderer> getMaterialRenderer(uint16_t id) const;
    uint16_t getMaterialRendererCount() const { return m_renderers.getCount(); }
    // Registers the renderer under its own name (or a copy the map owns) with the lowest free id.
    uint16_t addMaterialRenderer(const Ptr<CMaterialRenderer>& renderer, bool ownsName);
    // A renderer that someone else still holds is removed only with force.
    bool removeMaterialRenderer(uint16_t id, bool force);
    uint32_t removeAllMaterialRenderers(bool force);
    // Drops the cached material of a renderer when the two hold only each other.
    void releaseUnusedInstance(uint16_t id);
    void releaseUnusedInstances();
    // The renderer's shared material (made on first use), reset first when asked; null for 0xFFFF.
    Ptr<CMaterial> getMaterialInstance(uint16_t id, bool reset);
    // The base, "_" and the next ten-digit numbered suffix (core::numberedSuffix), until no renderer has the name.
    core::stringc makeUniqueName(const char* base) const;
    // The remap bytes of a renderer; null when it has none.
    const uint8_t* getTechniqueRemap(uint16_t id) const;

    // Building; every misuse is logged and answered with false or null, leaving the creation state as it was.
    bool beginMaterialRenderer(const char* name, bool explicitName);
    bool beginTechnique(const char* name, bool explicitName);
    // A null shader adds the pink pass instead and answers false.
    bool addRenderPass(IShader* shader, const detail::renderpass::SRenderState& renderState);
    // With autoBind every shader parameter of every pass that a material can feed is bound automatically (the
    // material keeps at most materialLightCount lights of its own). Replays the bindings the pink pass queued.
    STechniqueHandle* endTechnique(bool autoBind, uint8_t materialLightCount);
    // An existing name answers its definition (or, with unique, null after a message). Semantic 255, value
    // type 255 and array size 0xFFFF are deduced from the shader parameters the parameter is bound to.
    SParameterHandle* addParameter(const char* name, uint8_t semantic, E_SHADER_PARAMETER_VALUE_TYPE valueType,
                                   uint16_t arraySize, bool unique);
    bool bindParameter(SParameterHandle* parameter, uint8_t semantic, STechniqueHandle* technique, uint8_t pass,
                       uint16_t shaderParameter, uint32_t stage);
    bool bindGlobalParameter(uint16_t globalId, STechniqueHandle* technique, uint8_t pass, uint16_t shaderParameter,
                             uint32_t stage);
    // The handle while a creation state is open on the thread, else null.
    SParameterHandle* checkParameter(SParameterHandle* parameter) const;
    STechniqueHandle* checkTechnique(STechniqueHandle* technique) const;
    // The declared parameter or finished technique of that name in the calling thread's renderer under
    // construction; null when there is none.
    SParameterHandle* findParameter(const char* name) const;
    STechniqueHandle* findTechnique(const char* name) const;
    // Finishes the renderer and answers its id (the existing renderer's after a begin refused a taken name).
    uint16_t endMaterialRenderer();

    Ptr<CMaterialRenderer> createPinkWireFrameRenderer(const char* name);
    // A renderer of one technique "ZeTechnique" copying the first pass and the scene's flags of the given
    // technique.
    uint16_t createSingleTechniqueRenderer(const Ptr<CMaterialRenderer>& renderer, uint8_t technique, const char* name);
    // While a renderer is built: declares again every renderer parameter the source pass binds, and binds the
    // technique's pass like the source pass (a shader of the pass other than the source's is bound by parameter
    // name; its parameters the source's shader lacks stay open).
    void bindLikePass(const CMaterialRenderer& source, const SRenderPass& sourcePass, STechniqueHandle* technique,
                      uint8_t pass);
    // The render state of an effect file's pass description (15 words).
    static detail::renderpass::SRenderState makeRenderState(const uint32_t (&description)[15]);

    // The built-in renderer's id, loading every built-in from "./DefaultEffects.bdae" on first use.
    uint16_t getDefaultRendererID(uint16_t index, collada::CColladaFactory* factory);
    Ptr<CMaterial> createDefaultMaterial(uint16_t index, collada::CColladaFactory* factory);

    // The "Pink Bad Shader" of the driver's kind.
    Ptr<IShader> getPinkShader();
    // Adds the pink pass to the open technique.
    bool addPinkWireFramePass();

private:
    // The calling thread's creation state; null while none is open.
    SCreationState* getCreationState() const;
    void setCreationState(SCreationState* state) const;
    uint16_t& existingIdSlot() const;
    void freeCreationState();

    bool bindCommon(SCreationState& state, SParameterHandle* parameter, uint8_t semantic, STechniqueHandle& technique,
                    uint8_t pass, uint16_t shaderParameter, uint32_t stage, uint16_t globalId);
    void bindAutomatically(SCreationState& state, STechniqueHandle& technique, uint8_t pass, uint16_t shaderParameter,
                           uint32_t stage, uint8_t& lightCount, uint8_t allowedLights);
    void replayDeferredBindings(SCreationState& state, STechniqueHandle& technique);
    bool isNameTaken(const char* name) const;

    Collection m_renderers;
    IVideoDriver* m_driver;
    uint16_t m_builtInIds[kBuiltInCount];
};

// Lets go of a renderer made for one owner (a batch's own renderer) and, when the registry of its driver's
// manager then holds the last reference, removes it from the registry. Nothing more once that manager is gone
// or when the registry holds another renderer under the id.
void withdrawMaterialRenderer(Ptr<CMaterialRenderer> renderer);

} // namespace vantor::video

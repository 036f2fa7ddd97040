/*
 * Turns compiled effects into a material renderer and stored material records into materials. One
 * template builds for three driver profiles, and the traits specialisations supply what differs:
 * which profile block is read, how a shader is made and how a binding finds its shader parameter.
 * A build runs in a fixed order: techniques with their passes, then parameters, then the bindings
 * that join them, and after the renderer is finished its default values. Several effects may feed
 * one renderer, with later ones reusing techniques and parameters of the same name. Defaults and
 * materials write their values through the same setter template, so both follow the same size and
 * type rules.
 */
#include "vantor/collada/createMaterialRendererForProfile.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/EffectParameterTypes.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CFixedGLShaderManager.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/IShader.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vantor::collada {

using video::CMaterialRendererManager;
using video::IShader;
using RenderState = video::detail::renderpass::SRenderState;

namespace {

// Stored strings may be null, while %s formatting and std::string need a real pointer, so names
// pass through here before they are logged or joined.
const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// The bound is checked before the name table is indexed, since the semantic comes straight from
// stored data.
const char* semanticName(uint32_t semantic) {
    return semantic < video::ESPS_COUNT ? video::getShaderParameterSemanticNames()[semantic] : "unknown";
}

// Tests an inclusive range, so it relies on every light semantic being numbered between these two
// enumerators; one added outside the range would not be treated as a light.
bool isLightSemantic(uint32_t semantic) {
    return semantic >= video::ESPS_LIGHT && semantic <= video::ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE;
}

// The n-th (0 the first) shader parameter of a semantic in a stage.
uint16_t findBySemantic(const IShader& shader, uint32_t semantic, uint32_t stage, uint32_t occurrence) {
    // The narrowing to uint8_t below would turn an oversized value into a different, valid one
    // (256 would become 0), so the range is checked first.
    if (semantic >= video::ESPS_COUNT) {
        return IShader::kNone;
    }
    uint16_t index = shader.getParameterIndexBySemantic(static_cast<uint8_t>(semantic), stage, 0);
    // Each round resumes one past the last match. With occurrence 2 the first lookup is followed
    // by two more, giving the third match; running out of matches ends the loop early with kNone.
    for (uint32_t skipped = 0; skipped < occurrence && index != IShader::kNone; ++skipped) {
        index = shader.getParameterIndexBySemantic(static_cast<uint8_t>(semantic), stage, index + 1);
    }
    return index;
}

// The number of elements an effect parameter declares: its first dimension; 0xFFFF (taken from the shader
// parameters it is bound to) when it has none.
uint16_t elementCount(const TResRef<SEffectParameter>& parameter) {
    if (parameter.get(SEffectParameter::dimensionCount) < 1) {
        return 0xFFFF;
    }
    const TResRef<SInt32Value> first = parameter.get(SEffectParameter::dimensions);
    const int32_t count = first.get(SInt32Value::value);
    // Counts of 0 or less, and of 0xFFFF or more, also fall back to 0xFFFF, so the cast to 16 bits
    // cannot cut a count short or produce the marker by accident.
    return first && count > 0 && count < 0xFFFF ? static_cast<uint16_t>(count) : 0xFFFF;
}

// Byte size of one stored sampler: an image word, one wrap word per axis and two further words.
// One axis gives 4 + 4 + 8 = 16, two give 20 and three give 24, which is also the answer for any
// type not named here.
uint32_t samplerElementSize(int32_t recordType) {
    switch (recordType) {
    case EEPT_SAMPLER1D:
        return 16;
    case EEPT_SAMPLER2D:
    case EEPT_SAMPLERRECT:
        return 20;
    default:
        return 24;
    }
}

bool isIdentity(const float (&m)[16]) {
    for (int i = 0; i < 16; ++i) {
        // In a 4x4 matrix stored as 16 floats the diagonal sits at 0, 5, 10 and 15, the multiples
        // of 5.
        const float expected = i % 5 == 0 ? 1.0f : 0.0f;
        if (std::fabs(m[i] - expected) > 1e-6f) {
            return false;
        }
    }
    return true;
}

// Hands each light element ("#" and a node's UID) to the root, which binds it once the scene is built; the list
// ends at the first empty name or lone "#".
template <class Target>
void addLightParameters(CRootSceneNode& root, Target& target, const video::SShaderParameterDef& parameter,
                        uint16_t index, const TResRef<SInt32Value>& values) {
    // Each element is one 4-byte string reference. The parameter's array size bounds the walk, and
    // a list that ends sooner leaves the remaining elements unbound.
    for (uint32_t element = 0; element < parameter.arraySize; ++element) {
        const char* reference = values.followString(4 * element);
        if (reference == nullptr || reference[0] == '\0' || std::strcmp(reference, "#") == 0) {
            return;
        }
        root.addLightParameter(Ptr<Target>(&target), index, element, reference);
    }
}

// Sets parameter `index` of a renderer's defaults or of a material from stored values of a record type that the
// parameter accepts, holding at least its array size of elements.
template <class Target>
void setParameterValues(const CColladaDatabase& database, video::IVideoDriver* driver, CColladaFactory& factory,
                        CRootSceneNode* root, Target& target, const video::SShaderParameterDef& parameter,
                        uint16_t index, int32_t recordType, const TResRef<SInt32Value>& values) {
    // A record without stored values leaves the target as it was, which for a material parameter
    // is no error.
    if (!values) {
        return;
    }
    // The branch is chosen by what the renderer's parameter wants; the record type only tells how
    // the stored bytes are laid out. Callers have already checked that the two fit together.
    switch (parameter.valueType) {
    // These two matrix types are not set from stored values; the target keeps what it has.
    case video::ESPVT_FLOAT2X2:
    case video::ESPVT_FLOAT3X3:
        return;
    case video::ESPVT_LIGHT:
        // Lights are nodes of the scene: without a scene there is nothing to bind.
        if (root != nullptr) {
            addLightParameters(*root, target, parameter, index, values);
        }
        return;
    case video::ESPVT_FLOAT4X4: {
        // A texture transform is stored as 5 floats (20 bytes), a full matrix as 16 floats (64
        // bytes).
        const uint32_t elementSize = recordType == EEPT_MATRIX_TEXTURE ? 20 : 64;
        // The product is formed in 64 bits so that it cannot wrap and pass the check with too
        // little data. An array of 3 full matrices needs 192 bytes; with fewer, no element is set
        // at all.
        if (values.bytesLeft() < uint64_t{elementSize} * parameter.arraySize) {
            return;
        }
        for (uint32_t element = 0; element < parameter.arraySize; ++element) {
            float matrix[16];
            const uint8_t* bytes = values.bytes() + element * elementSize;
            if (recordType == EEPT_MATRIX_TEXTURE) {
                float transform[5];
                for (int i = 0; i < 5; ++i) {
                    transform[i] = decodeLittleEndian<float>(bytes + 4 * i);
                }
                makeTextureMatrix(transform, matrix);
                // Only element 0 takes a texture transform; the walk ends at the second element
                // without writing it.
                if (element > 0) {
                    break;
                }
            } else {
                for (int i = 0; i < 16; ++i) {
                    matrix[i] = decodeLittleEndian<float>(bytes + 4 * i);
                }
                // An identity matrix is not written, so the element keeps the value the target
                // already holds.
                if (isIdentity(matrix)) {
                    continue;
                }
            }
            core::matrix4 value;
            std::memcpy(value.M, matrix, sizeof matrix);
            target.setParameterMatrix(index, element, value);
        }
        return;
    }
    case video::ESPVT_SAMPLER1D:
    case video::ESPVT_SAMPLER2D:
    case video::ESPVT_SAMPLER3D:
    case video::ESPVT_SAMPLERCUBE:
    case video::ESPVT_SAMPLERRECT: {
        const uint32_t elementSize = samplerElementSize(recordType);
        // Recovers the number of wrap words from the element size by taking off the image word and
        // the two trailing words: 16 / 4 - 3 = 1, 20 / 4 - 3 = 2, 24 / 4 - 3 = 3.
        const uint32_t wrapCount = elementSize / 4 - 3;
        if (values.bytesLeft() < uint64_t{elementSize} * parameter.arraySize) {
            return;
        }
        for (uint32_t element = 0; element < parameter.arraySize; ++element) {
            const TResRef<SInt32Value> first = values.advanced(element * elementSize).as<SInt32Value>();
            // An element that names no image is passed over and the elements after it are still
            // handled.
            const TResRef<SImage> image = database.getSamplerImage(first);
            if (!image) {
                continue;
            }
            const Ptr<video::ITexture> texture = factory.getTexture(database, driver, image);
            // The lookup's result is handed to the target even when it is null; only the sampler
            // settings below need a texture that exists.
            target.setParameterTexture(index, element, texture.get());
            if (texture == nullptr) {
                continue;
            }
            const uint8_t* words = first.bytes() + 4;
            // Widens the stored words to a fixed layout: wraps in slots 0 to 2, the two trailing
            // words in 3 and 4. A 2D sampler stores wrap, wrap, a, b and becomes wrap, wrap, 255,
            // a, b, so the trailing words land in the same slots for every sampler type.
            uint32_t samplerWords[5] = {255, 255, 255, 0, 0};
            for (uint32_t axis = 0; axis < wrapCount; ++axis) {
                samplerWords[axis] = decodeLittleEndian<uint32_t>(words + 4 * axis);
            }
            samplerWords[3] = decodeLittleEndian<uint32_t>(words + 4 * wrapCount);
            samplerWords[4] = decodeLittleEndian<uint32_t>(words + 4 * wrapCount + 4);
            factory.configureTexture(database, texture.get(), samplerWords);
            // The wraps are applied after the factory's call, so the stored modes are the last
            // ones written here. An axis still at 255 has no stored mode and is left alone. The
            // settings belong to the texture object itself, so everything that shares this texture
            // sees them.
            for (uint32_t axis = 0; axis < 3; ++axis) {
                if (samplerWords[axis] != 255) {
                    texture->setWrap(axis, static_cast<video::E_TEXTURE_WRAP>(samplerWords[axis]));
                }
            }
        }
        return;
    }
    default: {
        const video::E_SHADER_PARAMETER_VALUE_TYPE sourceType = getEffectParameterEngineType(recordType);
        const uint32_t stride = getEffectParameterStride(recordType);
        // A stride of 0 has to be refused explicitly: the size needed would come out as 0 bytes
        // and the length check would accept any input.
        if (sourceType == video::ESPVT_NONE || stride == 0 ||
            values.bytesLeft() < uint64_t{stride} * parameter.arraySize) {
            return;
        }
        // The target converts the whole array in one call, reading an element every stride bytes.
        // The length check above covers that read: a stride of 12 and an array of 4 need 48 bytes.
        target.setParameterArrayCvt(index, sourceType, values.bytes(), stride);
        return;
    }
    }
}

// Sets the default of renderer parameter `index` from an effect parameter's stored values.
void setDefaultValue(const CColladaDatabase& database, video::IVideoDriver* driver, CColladaFactory& factory,
                     CRootSceneNode* root, video::CMaterialRenderer& renderer, uint16_t index,
                     const TResRef<SEffectParameter>& record) {
    const video::SShaderParameterDef& parameter = renderer.getParameter(index);
    const int32_t recordType = record.get(SEffectParameter::valueType);
    // An effect parameter without a usable dimension counts as one element here, so it can fill a
    // parameter of array size 1 but not one of size 4. Storing more elements than needed is
    // accepted. Mismatches are skipped without a log line, unlike those of a material record.
    const uint16_t stored = elementCount(record);
    if (!isEffectParameterTypeAccepted(parameter.valueType, recordType) ||
        parameter.arraySize > (stored == 0xFFFF ? 1 : stored)) {
        return;
    }
    setParameterValues(database, driver, factory, root, renderer, parameter, index, recordType,
                       record.get(SEffectParameter::values));
}

// Walks the renderer's parameters in order, taking each one's default from the first entry's effect parameter of
// that name, searching on from the previous match; at the first parameter an entry lacks, the next entry goes on.
template <class Traits>
void setDefaultValues(video::IVideoDriver* driver, CColladaFactory& factory, CRootSceneNode* root,
                      const SEffectList& list, video::CMaterialRenderer& renderer) {
    // The index is kept across entries while the search position restarts for each. With renderer
    // parameters A, B, C, D, a first entry holding A, B and a second holding A, C, D: the first
    // sets A and B and stops at C, then the second goes on from C, passing over its own A. This
    // relies on the renderer keeping the order in which the build below adds parameters, entry by
    // entry and in table order.
    uint16_t index = 0;
    for (const SEffectList::SEntry& entry : list.entries) {
        const auto parameters = Traits::getProfile(entry.effect).get(TEffectProfile<typename Traits::Pass>::parameters);
        int32_t from = 0;
        while (index < renderer.getParameterCount()) {
            const char* name = renderer.getParameter(index).getName();
            int32_t found = -1;
            for (int32_t k = from; k < parameters.size() && found < 0; ++k) {
                const char* candidate = parameters[k].get(SEffectParameter::name);
                if (candidate != nullptr && name != nullptr && std::strcmp(candidate, name) == 0) {
                    found = k;
                }
            }
            if (found < 0) {
                break;
            }
            setDefaultValue(entry.database, driver, factory, root, renderer, index, parameters[found]);
            from = found + 1;
            ++index;
        }
    }
}

} // namespace

// Creates a material of the renderer and overlays the record's values on it, one named parameter
// at a time. A parameter that does not fit is logged and skipped, so a faulty entry costs only
// itself; null comes back only when there is no renderer or the allocation fails.
Ptr<video::CMaterial> applyMaterialRecord(const CColladaDatabase& database, video::IVideoDriver* driver,
                                          CColladaFactory& factory, const Ptr<video::CMaterialRenderer>& renderer,
                                          const TResRef<SMaterial>& record, CRootSceneNode* root) {
    if (renderer == nullptr) {
        return nullptr;
    }
    Ptr<video::CMaterial> material = video::CMaterial::allocate(renderer, nullptr);
    if (material == nullptr) {
        return nullptr;
    }
    const char* materialName = orEmpty(record.get(SMaterial::id));
    const TResTableRef<SMaterialParameter> parameters = record.get(SMaterial::parameters);
    for (int32_t i = 0; i < parameters.size(); ++i) {
        const TResRef<SMaterialParameter> value = parameters[i];
        const char* name = value.get(SMaterialParameter::name);
        const int32_t recordType = value.get(SMaterialParameter::valueType);
        const TResRef<SInt32Value> values = value.get(SMaterialParameter::values);
        const uint16_t index = name != nullptr ? renderer->getParameterID(name) : CMaterialRendererManager::kNoId;
        if (index == CMaterialRendererManager::kNoId || index >= renderer->getParameterCount()) {
            // A technique choice is stored among the parameters under a name the renderer does not
            // know as a parameter, so it is looked for only once the name lookup has failed. Other
            // unknown names are ignored without a message.
            if (recordType == EEPT_TECHNIQUE) {
                const uint8_t technique = renderer->getTechniqueID(values.followString(4));
                // Comparing with the technique count also rejects whatever out-of-range id stands
                // for a name that was not found, leaving the material's technique unchanged.
                if (technique < renderer->getTechniqueCount()) {
                    material->setTechnique(technique);
                }
            }
            continue;
        }
        const video::SShaderParameterDef& parameter = renderer->getParameter(index);
        const TResRef<SInt32Value> dimensions = value.get(SMaterialParameter::dimensions);
        // A record without dimensions holds a single element.
        const int32_t stored = dimensions ? dimensions.get(SInt32Value::value) : 1;
        // The sign is tested before the cast, because -1 would become 4294967295 and satisfy any
        // array size.
        if (stored < 0 || parameter.arraySize > static_cast<uint32_t>(stored)) {
            os::Printer::logf(ELL_ERROR, "Not enough elements in parameter array \"%s/%s\"", materialName, name);
            continue;
        }
        // This must come before the values are set: the setter reads the stored bytes according to
        // the record type and does not compare it with the parameter's type again.
        if (!isEffectParameterTypeAccepted(parameter.valueType, recordType)) {
            os::Printer::logf(ELL_ERROR, "parameter type mismatch when setting \"%s/%s\": want %s, got %s",
                              materialName, name,
                              parameter.valueType < video::ESPVT_COUNT
                                  ? video::getShaderParameterValueTypeNames()[parameter.valueType]
                                  : "unknown",
                              getEffectParameterTypeName(recordType));
            continue;
        }
        setParameterValues(database, driver, factory, root, *material, parameter, index, recordType, values);
    }
    // The owner is set even when root is null, as happens when a material is made outside a scene.
    material->setOwner(root);
    return material;
}

// Unpacks the stored block into host-order words for the manager to interpret. An absent block
// gives a default-constructed state, not one built from zero words.
RenderState convertRenderStatesGLES(const TResRef<SRenderStatesGLES>& block) {
    uint32_t description[SRenderStatesGLES::kDescriptionWords] = {};
    if (const uint8_t* bytes = block.bytes()) {
        for (uint32_t i = 0; i < SRenderStatesGLES::kDescriptionWords; ++i) {
            description[i] = decodeLittleEndian<uint32_t>(bytes + 4 * i);
        }
    } else {
        return RenderState();
    }
    return CMaterialRendererManager::makeRenderState(description);
}

// --- Profiles ------------------------------------------------------------------------------------------

template <> TResRef<TEffectProfile<SEffectPassGLES>> SProfileGLESTraits::getProfile(const TResRef<SEffect>& effect) {
    return effect.get(SEffect::fixedFunctionProfile);
}

template <>
Ptr<IShader> SProfileGLESTraits::createShader(const CColladaDatabase& /*database*/, video::IVideoDriver* driver,
                                              const TResRef<SEffect>& /*effect*/,
                                              const TResRef<TEffectTechnique<Pass>>& /*technique*/,
                                              const TResRef<Pass>& pass) {
    // The cast gives null when the driver runs another kind of shader manager; the pass then gets
    // no shader and the caller logs it.
    auto* shaders = dynamic_cast<video::CFixedGLShaderManager*>(driver->getShaderManager());
    if (shaders == nullptr || !pass) {
        return nullptr;
    }
    video::SFixedGLShaderVertexState vertexState;
    vertexState.bits = pass.get(Pass::vertexState);
    video::SFixedGLShaderFragmentState fragmentState;
    // The block is stored as the engine lays the state out, word by word in little-endian order.
    static_assert(sizeof(fragmentState) == Pass::kFragmentStateSize);
    // The words are decoded into an array first and then copied over the state, which gives the
    // right values on a host of either byte order and needs no alignment of the stored block. The
    // assertion above ties the stored size to the state's size, so a change to either one stops
    // the build.
    uint32_t words[Pass::kFragmentStateSize / 4];
    for (uint32_t i = 0; i < Pass::kFragmentStateSize / 4; ++i) {
        words[i] = decodeLittleEndian<uint32_t>(pass.addressOf(Pass::fragmentState) + 4 * i);
    }
    std::memcpy(&fragmentState, words, sizeof words);
    return shaders->getShader("", vertexState, fragmentState);
}

// Fixed-function shaders have no symbol names to look up, so a binding carries a semantic and an
// occurrence number: occurrence 1 of a semantic means its second parameter in that stage.
template <>
uint16_t SProfileGLESTraits::findShaderParameter(const IShader& shader, const TResRef<SEffectBinding>& binding,
                                                 uint32_t stage) {
    return findBySemantic(shader, binding.get(SEffectBinding::semantic), stage,
                          binding.get(SEffectBinding::occurrence));
}

template <> const char* SProfileGLESTraits::getSymbolName(const TResRef<SEffectBinding>& binding) {
    return semanticName(binding.get(SEffectBinding::semantic));
}

// The programmable profile has its own pass type, with program names and symbol bindings in place
// of state blocks. The shared builder handles both because it only names Traits::Pass.
template <> TResRef<TEffectProfile<SEffectPassGLES2>> SProfileGLES2Traits::getProfile(const TResRef<SEffect>& effect) {
    return effect.get(SEffect::programmableProfile);
}

template <>
Ptr<IShader> SProfileGLES2Traits::createShader(const CColladaDatabase& database, video::IVideoDriver* driver,
                                               const TResRef<SEffect>& effect,
                                               const TResRef<TEffectTechnique<Pass>>& technique,
                                               const TResRef<Pass>& pass) {
    // Both programs are required; with either one missing no shader is requested. The options are
    // optional and count as empty when null.
    auto* shaders = dynamic_cast<video::CGLSLShaderManager*>(driver->getShaderManager());
    const char* vertexProgram = pass.get(Pass::vertexProgram);
    const char* fragmentProgram = pass.get(Pass::fragmentProgram);
    if (shaders == nullptr || vertexProgram == nullptr || fragmentProgram == nullptr) {
        return nullptr;
    }
    const char* vertexOptions = nullptr;
    const char* fragmentOptions = nullptr;
    // The database's own factory is asked for the options, or the default one if it has none. The
    // factory given to the builder is not passed down to this function.
    CColladaFactory* factory = database.getFactory() != nullptr ? database.getFactory() : CColladaFactory::getDefault();
    factory->getShaderOptions(database, effect, technique, pass, vertexOptions, fragmentOptions);
    // The options are part of the key, so the same pair of programs compiled with different
    // options is kept as separate shaders.
    const std::string key =
        std::string(vertexProgram) + orEmpty(vertexOptions) + fragmentProgram + orEmpty(fragmentOptions);
    return shaders->loadShader(key.c_str(), vertexProgram, orEmpty(vertexOptions), fragmentProgram,
                               orEmpty(fragmentOptions));
}

// Symbols are matched by name within the given stage; a binding without a symbol yields kNone,
// which the builder reports as an invalid bind symbol.
template <>
uint16_t SProfileGLES2Traits::findShaderParameter(const IShader& shader, const TResRef<SEffectBinding>& binding,
                                                  uint32_t stage) {
    const char* symbol = binding.get(SEffectBinding::symbol);
    return symbol != nullptr ? shader.getParameterIndex(symbol, stage) : IShader::kNone;
}

template <> const char* SProfileGLES2Traits::getSymbolName(const TResRef<SEffectBinding>& binding) {
    return orEmpty(binding.get(SEffectBinding::symbol));
}

// The null profile reads the same fixed-function data as the GLES one, so its bindings are also
// found by semantic.
template <> TResRef<TEffectProfile<SEffectPassGLES>> SProfileNullTraits::getProfile(const TResRef<SEffect>& effect) {
    return effect.get(SEffect::fixedFunctionProfile);
}

template <>
Ptr<IShader> SProfileNullTraits::createShader(const CColladaDatabase& /*database*/, video::IVideoDriver* driver,
                                              const TResRef<SEffect>& /*effect*/,
                                              const TResRef<TEffectTechnique<Pass>>& /*technique*/,
                                              const TResRef<Pass>& /*pass*/) {
    // Every call takes the next number as its shader name, and the atomic counter keeps calls on
    // different threads from drawing the same one. The remainder limits the text to six digits, so
    // 999999 plus its terminator takes 7 of the 8 bytes; after a million calls the names start
    // again at 0.
    static std::atomic<uint32_t> counter{0};
    video::IShaderManager* shaders = driver->getShaderManager();
    if (shaders == nullptr) {
        return nullptr;
    }
    char name[8];
    std::snprintf(name, sizeof name, "%u", counter.fetch_add(1) % 1000000);
    return shaders->getOrCreateShader(name);
}

template <>
uint16_t SProfileNullTraits::findShaderParameter(const IShader& shader, const TResRef<SEffectBinding>& binding,
                                                 uint32_t stage) {
    // The occurrence is not used here: every binding of a semantic resolves to the first parameter
    // that has it.
    return findBySemantic(shader, binding.get(SEffectBinding::semantic), stage, 0);
}

template <> const char* SProfileNullTraits::getSymbolName(const TResRef<SEffectBinding>& binding) {
    return semanticName(binding.get(SEffectBinding::semantic));
}

// --- Building ------------------------------------------------------------------------------------------

template <class Traits>
Ptr<video::CMaterialRenderer>
createMaterialRendererForProfile(const CColladaDatabase& /*database*/, video::IVideoDriver* driver, const char* name,
                                 const SEffectList& list, CRootSceneNode* root, CColladaFactory& factory) {
    using Pass = typename Traits::Pass;
    using Profile = TEffectProfile<Pass>;
    using Technique = TEffectTechnique<Pass>;
    // With no driver, entries, manager or name the build ends before anything is begun, so there
    // is nothing to close and nothing is logged.
    CMaterialRendererManager* manager = driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
    if (list.entries.empty() || manager == nullptr || name == nullptr) {
        return nullptr;
    }

    // A sizing pass over the entries. It keeps each technique map for the build below and finds
    // the largest technique and parameter counts, so the handle tables can be shared: entries with
    // 2 and 5 techniques give 5 slots.
    std::vector<STechniqueMap> maps(list.entries.size());
    std::size_t parameterSlots = 0;
    std::size_t techniqueSlots = 0;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const SEffectList::SEntry& entry = list.entries[i];
        const TResRef<Profile> profile = Traits::getProfile(entry.effect);
        factory.getTechniqueMap(entry.database, entry.effect, profile.get(Profile::variants), maps[i]);
        const std::size_t techniqueCount =
            maps[i].count > 0 ? maps[i].count : static_cast<std::size_t>(profile.get(Profile::techniques).size());
        techniqueSlots = std::max(techniqueSlots, techniqueCount);
        parameterSlots = std::max(parameterSlots, static_cast<std::size_t>(profile.get(Profile::parameters).size()));
    }
    std::vector<CMaterialRendererManager::SParameterHandle*> parameters(parameterSlots);
    std::vector<CMaterialRendererManager::STechniqueHandle*> techniques(techniqueSlots);

    // When the begin is refused the loop does not run at all, so nothing is added to a renderer
    // this call did not start.
    const bool begun = manager->beginMaterialRenderer(name, true);
    for (std::size_t i = 0; begun && i < list.entries.size(); ++i) {
        const SEffectList::SEntry& entry = list.entries[i];
        const TResRef<Profile> profile = Traits::getProfile(entry.effect);
        const TResTableRef<Technique> effectTechniques = profile.get(Profile::techniques);
        const STechniqueMap& map = maps[i];
        const uint32_t techniqueCount = map.count > 0 ? map.count : static_cast<uint32_t>(effectTechniques.size());
        const char* effectName = orEmpty(entry.effect.get(SEffect::name));
        const char* fileName = orEmpty(entry.database.getFileName());

        // The source technique of each slot and its name in the renderer.
        std::vector<TResRef<Technique>> sources(techniqueCount);
        bool anyBindings = false;
        // Cleared for each entry: a handle left from the previous one would be paired with this
        // entry's source technique in the binding step.
        std::fill(techniques.begin(), techniques.end(), nullptr);
        for (uint32_t t = 0; t < techniqueCount; ++t) {
            const char* techniqueName = nullptr;
            if (map.count > 0) {
                // The map renames and reorders: slot t takes source technique row[t] under the
                // name names[t]. With rows 1 and 0, slot 0 is built from the second stored
                // technique.
                sources[t] = effectTechniques[map.row[t]];
                techniqueName = map.names[t];
            } else {
                sources[t] = effectTechniques[static_cast<int32_t>(t)];
                techniqueName = sources[t].get(Technique::name);
            }
            // A slot skipped here keeps a null handle, which the binding step passes over.
            if (!sources[t] || techniqueName == nullptr) {
                continue;
            }
            // A later entry that names an existing technique adds no passes to it. The handle is
            // still stored, so this entry's bindings are applied to that technique's passes.
            if (i > 0) {
                if (auto* existing = manager->findTechnique(techniqueName)) {
                    techniques[t] = existing;
                    continue;
                }
            }
            if (!manager->beginTechnique(techniqueName, true)) {
                continue;
            }
            const TResTableRef<Pass> passes = sources[t].get(Technique::passes);
            for (int32_t p = 0; p < passes.size(); ++p) {
                const TResRef<Pass> pass = passes[p];
                const Ptr<IShader> shader =
                    Traits::createShader(entry.database, driver, entry.effect, sources[t], pass);
                if (shader == nullptr) {
                    os::Printer::logf(ELL_ERROR, "%s/%s/%s/pass_%i: shader creation failed", fileName, effectName,
                                      techniqueName, p);
                }
                // The pass is added even when its shader is null, so that pass p of the technique
                // stays pass p of the source; the bindings below rely on this numbering and skip
                // passes without a shader.
                manager->addRenderPass(shader.get(), convertRenderStatesGLES(pass.get(Pass::renderStates)));
                anyBindings = anyBindings || !pass.get(Pass::bindings).empty();
            }
            techniques[t] = manager->endTechnique(false, 0);
        }

        const TResTableRef<SEffectParameter> effectParameters = profile.get(Profile::parameters);
        if (!effectParameters.empty() || anyBindings) {
            for (int32_t k = 0; k < effectParameters.size(); ++k) {
                const TResRef<SEffectParameter> parameter = effectParameters[k];
                const char* parameterName = parameter.get(SEffectParameter::name);
                if (parameter.get(SEffectParameter::dimensionCount) >= 2) {
                    os::Printer::logf(ELL_WARNING, "%s/%s: multidimensional parameters not supported yet", name,
                                      orEmpty(parameterName));
                }
                const int32_t semantic = parameter.get(SEffectParameter::semantic);
                // Entries after the first share a parameter of the same name, so one material
                // value feeds the bindings of all of them. The first entry always adds its own.
                CMaterialRendererManager::SParameterHandle* handle =
                    i > 0 ? manager->findParameter(parameterName) : nullptr;
                if (handle == nullptr) {
                    // A semantic outside 0 to 254 is passed as 255. The value type is left at
                    // NONE, because an effect parameter's record type is not used to define it at
                    // this point.
                    handle = manager->addParameter(
                        parameterName, semantic >= 0 && semantic < 255 ? static_cast<uint8_t>(semantic) : 255,
                        video::ESPVT_NONE, elementCount(parameter), true);
                }
                // Stored under the parameter's position in the effect, since that is the number a
                // binding refers to.
                parameters[static_cast<std::size_t>(k)] = handle;
            }
        }

        // Binding needs a second walk over the techniques: it joins finished techniques to
        // parameter handles, and those exist only after the two steps above.
        for (uint32_t t = 0; t < techniqueCount; ++t) {
            CMaterialRendererManager::STechniqueHandle* technique = techniques[t];
            if (technique == nullptr || !sources[t]) {
                continue;
            }
            const char* techniqueName = orEmpty(technique->name.c_str());
            const TResTableRef<Pass> passes = sources[t].get(Technique::passes);
            // Bounded by both pass lists, since a technique reused from an earlier entry may have
            // fewer passes than this entry's source.
            for (int32_t p = 0; p < passes.size() && static_cast<std::size_t>(p) < technique->passes.size(); ++p) {
                const IShader* shader = technique->passes[static_cast<std::size_t>(p)].shader.get();
                const TResTableRef<SEffectBinding> bindings = passes[p].get(Pass::bindings);
                for (int32_t b = 0; b < bindings.size() && shader != nullptr; ++b) {
                    const TResRef<SEffectBinding> binding = bindings[b];
                    const uint32_t stage = binding.get(SEffectBinding::stage);
                    const uint16_t index =
                        stage < 2 ? Traits::findShaderParameter(*shader, binding, stage) : IShader::kNone;
                    if (index == IShader::kNone) {
                        os::Printer::logf(ELL_ERROR, "%s/%s: invalid bind symbol: %s", name, techniqueName,
                                          Traits::getSymbolName(binding));
                        continue;
                    }
                    const video::SShaderParameterDef& shaderParameter = shader->getParameters(stage)[index];
                    const auto pass = static_cast<uint8_t>(p);
                    // Global parameters belong to the driver's manager and not to this renderer,
                    // so other renderers that bind the same name share the value.
                    if (binding.get(SEffectBinding::kind) == SEffectBinding::kGlobalKind) {
                        video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager();
                        const char* globalName = binding.get(SEffectBinding::globalName);
                        if (globals == nullptr || globalName == nullptr) {
                            continue;
                        }
                        uint16_t id = globals->getParameterID(globalName);
                        // The first binding of a global name defines it from the shader parameter
                        // it meets; later ones only reuse the id. If that shader parameter is one
                        // aspect of a light, the global is declared as a whole light, so the
                        // light's other aspects can bind to it as well.
                        if (id == CMaterialRendererManager::kNoId) {
                            const bool light = isLightSemantic(shaderParameter.semantic);
                            id = globals
                                     ->addParameter(globalName,
                                                    light ? static_cast<uint8_t>(video::ESPS_LIGHT)
                                                          : shaderParameter.semantic,
                                                    light ? video::ESPVT_LIGHT : shaderParameter.valueType,
                                                    shaderParameter.arraySize, shaderParameter.subId)
                                     .id;
                        }
                        manager->bindGlobalParameter(id, technique, pass, index, stage);
                        continue;
                    }
                    const int32_t parameterIndex = binding.get(SEffectBinding::parameterIndex);
                    CMaterialRendererManager::SParameterHandle* parameter =
                        parameterIndex >= 0 && static_cast<std::size_t>(parameterIndex) < parameters.size()
                            ? parameters[static_cast<std::size_t>(parameterIndex)]
                            : nullptr;
                    if (parameter == nullptr) {
                        os::Printer::logf(ELL_ERROR, "%s/%s: invalid bind symbol: %s", name, techniqueName,
                                          Traits::getSymbolName(binding));
                        continue;
                    }
                    // A light parameter stands for the whole light, so the shader parameter's own
                    // semantic is passed on to tell which aspect this binding wants. Any other
                    // parameter passes the semantic it was declared with.
                    const bool light = parameter->definition.semantic == video::ESPS_LIGHT ||
                                       parameter->definition.valueType == video::ESPVT_LIGHT;
                    manager->bindParameter(parameter, light ? shaderParameter.semantic : parameter->definition.semantic,
                                           technique, pass, index, stage);
                }
            }
        }
    }

    // A begin refused because the name is taken still answers that renderer; any other refusal leaves the
    // thread's renderer under construction (if any) alone.
    Ptr<video::CMaterialRenderer> renderer;
    if (begun || manager->getMaterialRendererID(name) != CMaterialRendererManager::kNoId) {
        renderer = manager->getMaterialRenderer(manager->endMaterialRenderer());
    }
    // Defaults are written only to a renderer built by this call. One found under a taken name
    // keeps the values it already has.
    if (begun && renderer != nullptr) {
        setDefaultValues<Traits>(driver, factory, root, list, *renderer);
    }
    if (renderer == nullptr) {
        os::Printer::logf(ELL_ERROR, "failed to create material renderer %s", name);
    }
    return renderer;
}

// The template is defined in this source file, so callers elsewhere can link only to the profiles
// instantiated here; a new traits type needs its own instantiation.
template Ptr<video::CMaterialRenderer>
createMaterialRendererForProfile<SProfileGLESTraits>(const CColladaDatabase&, video::IVideoDriver*, const char*,
                                                     const SEffectList&, CRootSceneNode*, CColladaFactory&);
template Ptr<video::CMaterialRenderer>
createMaterialRendererForProfile<SProfileGLES2Traits>(const CColladaDatabase&, video::IVideoDriver*, const char*,
                                                      const SEffectList&, CRootSceneNode*, CColladaFactory&);
template Ptr<video::CMaterialRenderer>
createMaterialRendererForProfile<SProfileNullTraits>(const CColladaDatabase&, video::IVideoDriver*, const char*,
                                                     const SEffectList&, CRootSceneNode*, CColladaFactory&);

// Picks the profile from the driver's mask. Fixed function is tested first, so a driver with bits
// of both kinds gets that one. A mask of exactly 0 selects the null profile, while a mask with
// only other bits gives null without a log line.
Ptr<video::CMaterialRenderer> createMaterialRendererForDriver(const CColladaDatabase& database,
                                                              video::IVideoDriver* driver, const char* name,
                                                              const SEffectList& list, CRootSceneNode* root,
                                                              CColladaFactory& factory) {
    if (driver == nullptr) {
        return nullptr;
    }
    const uint32_t mask = driver->getProfileMask();
    if ((mask & video::EDP_FIXED_FUNCTION_MASK) != 0) {
        return createMaterialRendererForProfile<SProfileGLESTraits>(database, driver, name, list, root, factory);
    }
    if ((mask & video::EDP_PROGRAMMABLE_MASK) != 0) {
        return createMaterialRendererForProfile<SProfileGLES2Traits>(database, driver, name, list, root, factory);
    }
    if (mask == 0) {
        return createMaterialRendererForProfile<SProfileNullTraits>(database, driver, name, list, root, factory);
    }
    return nullptr;
}

} // namespace vantor::collada

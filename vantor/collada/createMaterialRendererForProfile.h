#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SEffectList.h"
#include "vantor/collada/TResRef.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <cstdint>
#include <type_traits>

namespace vantor::video {
class CMaterial;
class CMaterialRenderer;
class IShader;
class IVideoDriver;
} // namespace vantor::video

namespace vantor::collada {

class CColladaFactory;
class CRootSceneNode;

// The driver profiles an effect record has a section for.
enum class EEffectProfile { FixedFunction, Programmable, Null };

// How a driver profile's effect data is read: which section of the effect holds it, how a pass's shader is made
// and how a binding finds its shader parameter.
template <EEffectProfile Profile> struct TProfileTraits {
    using Pass = std::conditional_t<Profile == EEffectProfile::Programmable, SEffectPassGLES2, SEffectPassGLES>;
    static TResRef<TEffectProfile<Pass>> getProfile(const TResRef<SEffect>& effect);
    static Ptr<video::IShader> createShader(const CColladaDatabase& database, video::IVideoDriver* driver,
                                            const TResRef<SEffect>& effect,
                                            const TResRef<TEffectTechnique<Pass>>& technique,
                                            const TResRef<Pass>& pass);
    // The shader parameter index of a binding in a stage, or IShader::kNone.
    static uint16_t findShaderParameter(const video::IShader& shader, const TResRef<SEffectBinding>& binding,
                                        uint32_t stage);
    // What a binding's messages call it.
    static const char* getSymbolName(const TResRef<SEffectBinding>& binding);
};

// Fixed-function: the shader of the pass's vertex-state word and fragment-state block; a binding takes the
// (occurrence + 1)-th shader parameter of its semantic in the stage.
using SProfileGLESTraits = TProfileTraits<EEffectProfile::FixedFunction>;
// Programmable: the program of the pass's two sources with the factory's options, keyed by the four texts; a
// binding takes the shader parameter of its symbol name.
using SProfileGLES2Traits = TProfileTraits<EEffectProfile::Programmable>;
// The null driver draws nothing: every pass gets an empty shader of its own, and bindings go to the first shader
// parameter of their semantic.
using SProfileNullTraits = TProfileTraits<EEffectProfile::Null>;

// Builds one material renderer named `name` from the effects of the list through the driver's renderer manager:
// their techniques (through the factory's technique maps), passes with the profile's shaders and render states,
// parameters and bindings, then the parameters' defaults from the effects' values. A name that is registered
// already answers that renderer. Null (logged) when no renderer could be made.
template <class Traits>
Ptr<video::CMaterialRenderer>
createMaterialRendererForProfile(const CColladaDatabase& database, video::IVideoDriver* driver, const char* name,
                                 const SEffectList& list, CRootSceneNode* root, CColladaFactory& factory);

// The builder of the driver's profile: fixed-function, programmable, or null for the null driver; null for a
// driver of another kind.
Ptr<video::CMaterialRenderer> createMaterialRendererForDriver(const CColladaDatabase& database,
                                                              video::IVideoDriver* driver, const char* name,
                                                              const SEffectList& list, CRootSceneNode* root,
                                                              CColladaFactory& factory);

// A new material of the renderer with the values, textures and technique of a material record, owned by the
// root. Parameters the renderer lacks are ignored; a record with too few elements or of a type the parameter
// does not take is logged and skipped. Light values name scene nodes: the root binds them once the scene is
// built (without a root they are left unset).
Ptr<video::CMaterial> applyMaterialRecord(const CColladaDatabase& database, video::IVideoDriver* driver,
                                          CColladaFactory& factory, const Ptr<video::CMaterialRenderer>& renderer,
                                          const TResRef<SMaterial>& record, CRootSceneNode* root);

// The engine's render state of an effect pass's render-state block.
video::detail::renderpass::SRenderState convertRenderStatesGLES(const TResRef<SRenderStatesGLES>& block);

} // namespace vantor::collada

/*
 * Builds engine objects from the records of a scene database: textures, renderers, materials,
 * meshes, nodes, animators, solvers, level-of-detail selectors and forces. Small methods answer
 * single questions, such as buffer settings, renderer names or the technique variant, and the
 * larger create methods ask them before they construct. A material goes from its record through
 * createMaterialRenderer, which reuses a renderer registered under the same name, to
 * createMaterialFromRenderer. What stays here between calls is the default factory and the lock
 * for attribute maps; the maps themselves are kept by the database's file. Many builders answer
 * null for a missing or unreadable record, so callers have to test the result.
 */
#include "vantor/collada/CColladaFactory.h"

#include "vantor/scene/CIKSolver.h"

#include "bkf/SpinLock.h"
#include "vantor/CDevice.h"
#include "vantor/collada/CAnimationPackage.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CBillboardSceneNode.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaLightSceneNode.h"
#include "vantor/collada/CColladaLookCameraSceneNode.h"
#include "vantor/collada/CMesh.h"
#include "vantor/collada/CMeshSceneNode.h"
#include "vantor/collada/CModularSkinnedMesh.h"
#include "vantor/collada/CModularSkinnedMeshSceneNode.h"
#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CRectangleSceneNode.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/collada/CSceneNodeAnimatorSet.h"
#include "vantor/collada/CSceneNodeAnimatorSnapShot.h"
#include "vantor/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "vantor/collada/CSceneNodeAnimatorTrackBlender.h"
#include "vantor/collada/CSkinnedMesh.h"
#include "vantor/collada/CSkinnedMeshSceneNode.h"
#include "vantor/collada/createMaterialRendererForProfile.h"
#include "vantor/collada/particle_system/CDeflectorForceSceneNode.h"
#include "vantor/collada/particle_system/CGravityForceSceneNode.h"
#include "vantor/collada/particle_system/CVortexForceSceneNode.h"
#include "vantor/collada/particle_system/CWindForceSceneNode.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CLODSelector.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IShaderManager.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vantor::collada {

namespace {

// The null driver draws nothing, so every effect shares one renderer of one pass with an empty shader.
Ptr<video::CMaterialRenderer> createNullMaterialRenderer(video::CMaterialRendererManager& manager) {
    constexpr const char* kName = "NULL";
    // A false answer has two meanings, told apart below by the ID: with an ID the name is already
    // registered and the code goes on to fetch it, without one the manager is busy with another
    // renderer.
    if (manager.beginMaterialRenderer(kName, true)) {
        if (manager.beginTechnique(kName, true)) {
            video::IVideoDriver* driver = manager.getDriver();
            video::IShaderManager* shaders = driver != nullptr ? driver->getShaderManager() : nullptr;
            // Without a shader manager the pass is still added, with a null shader, so that the
            // technique has its one pass.
            const Ptr<video::IShader> shader = shaders != nullptr ? shaders->getOrCreateShader(kName) : nullptr;
            // The render state of a new driver.
            manager.addRenderPass(shader.get(), video::detail::renderpass::SRenderState());
            manager.endTechnique(false, 0);
        }
    } else if (manager.getMaterialRendererID(kName) == video::CMaterialRendererManager::kNoId) {
        // Another renderer is being built on this thread; finishing here would finish that one.
        return nullptr;
    }
    return manager.getMaterialRenderer(manager.endMaterialRenderer());
}

} // namespace

namespace {

// Used for both the vertex and the index buffers of plain meshes, so the two answers stay equal
// unless one of the methods below is changed.
constexpr SBufferSettings kMeshBufferSettings{4, 0, 6};
// Used for controllers, modular skins and both kinds of particle system.
constexpr SBufferSettings kDynamicBufferSettings{2, 2, 0};

// Guards the attribute maps cached in material bindings.
bkf::SpinLock g_attributeMapLock;

// The light node of the device's scene that a light reference names.
Ptr<scene::CLightSceneNode> findLightByReference(const char* reference) {
    // The search starts from the file manager's device and not from the database, so a light is
    // found wherever it stands in the current scene, even when another file brought it in. A
    // missing manager, device or scene manager gives null.
    const CResFileManager* files = CResFileManager::getInstance();
    const CDevice* device = files != nullptr ? files->getDevice() : nullptr;
    const scene::CSceneManager* sceneManager = device != nullptr ? device->getSceneManager() : nullptr;
    if (reference == nullptr || sceneManager == nullptr) {
        return nullptr;
    }
    // Whatever stands before the first '#' is dropped: "lamps.dae#key" and "#key" both look for
    // the node "key", and a reference without the mark is taken whole as the name.
    const char* mark = std::strchr(reference, '#');
    const Ptr<scene::ISceneNode> node = sceneManager->getSceneNodeFromName(mark != nullptr ? mark + 1 : reference);
    // Names are not kept apart by node type, so a mesh or camera that bears the name is turned
    // away here before the cast.
    if (node == nullptr || node->getType() != scene::ESNT_LIGHT) {
        return nullptr;
    }
    return boost::dynamic_pointer_cast<scene::CLightSceneNode>(node);
}

// The attribute table of a binding that serves a driver of the profile mask, or null.
TResTableRef<SAttributeTable> attributeTableFor(const TResRef<SMaterialBinding>& binding, uint32_t profileMask) {
    // The groups are tested from top to bottom and the first one that shares a bit with the mask
    // wins. A mask of 0x44 takes the fixed-function table because of bit 0x4, although 0x40 alone
    // would take group 0. Together the groups cover bits 0 to 10; a mask with none of them gives
    // an empty table, and the caller then builds no attribute map.
    if ((profileMask & 0x7) != 0) {
        return binding.get(SMaterialBinding::attributesFixedFunction);
    }
    if ((profileMask & 0x18) != 0) {
        return binding.get(SMaterialBinding::attributesProgrammable);
    }
    if ((profileMask & 0x460) != 0) {
        return binding.get(SMaterialBinding::attributesProfileGroup0);
    }
    if ((profileMask & 0x300) != 0) {
        return binding.get(SMaterialBinding::attributesProfileGroup3);
    }
    if ((profileMask & 0x80) != 0) {
        return binding.get(SMaterialBinding::attributesProfileGroup4);
    }
    return {};
}

} // namespace

// Decides the second argument of the texture lookup in getTexture: false passes a null name, true
// passes the image record's id.
bool CColladaFactory::useImageIdAsTextureName(const CColladaDatabase& /*database*/, TResRef<SImage> /*image*/) {
    return false;
}

// Tries the image's file next to the database's file first and then under its name as written.
// Null comes back when the record has no file name, when there is no driver or texture manager, or
// when neither lookup finds a texture.
Ptr<video::ITexture> CColladaFactory::getTexture(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                 TResRef<SImage> image) {
    const char* fileName = image.get(SImage::fileName);
    video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
    if (fileName == nullptr || textures == nullptr) {
        return nullptr;
    }
    const char* name = useImageIdAsTextureName(database, image) ? image.get(SImage::id) : nullptr;
    const CDevice* device = driver->getDevice();
    io::IFileSystem* files = device != nullptr ? device->getFileSystem() : nullptr;
    if (files != nullptr && database.getFileName() != nullptr) {
        // With a directory part of "models" and an image file "wood.tga" the first lookup is for
        // "models/wood.tga". An empty directory adds no slash, since "/wood.tga" would name a file
        // at the root.
        core::stringc path = files->getDirectoryPart(database.getFileName());
        if (!path.empty()) {
            path += "/";
        }
        path += fileName;
        if (Ptr<video::ITexture> texture = textures->getTexture(path.c_str(), name)) {
            return texture;
        }
    }
    // Also the way taken when there is no file system or the database has no file name, since no
    // folder can be worked out then.
    return textures->getTexture(fileName, name);
}

// Called by createMaterialRenderer once the effect itself stands first in the list; further
// effects can be appended here. Each entry carries its own database, so an added effect may come
// from another file. The standard factory adds nothing.
void CColladaFactory::collectEffects(const CColladaDatabase& /*database*/, TResRef<SEffect> /*effect*/,
                                     SEffectList& /*list*/) {}

// The answer is the key under which a renderer is registered and found again. The file name is
// ignored here, so effects of the same name in two files share the renderer that was built first.
// A null answer makes the caller fall back to the effect's own name.
const char* CColladaFactory::getMaterialRendererName(const CColladaDatabase& /*database*/, const char* effectName,
                                                     const char* /*fileName*/) {
    return effectName;
}

void CColladaFactory::configureTexture(const CColladaDatabase& /*database*/, video::ITexture* /*texture*/,
                                       const uint32_t (&/*samplerWords*/)[5]) {}

// Answers the row that getTechniqueMap reads, which is the position of "LowEnd" among the variant
// names. With the names "HighEnd" and "LowEnd" that is 1; without such a name it is 0, the first
// row.
int32_t CColladaFactory::selectTechniqueVariant(const CColladaDatabase& /*database*/, TResRef<SEffect> /*effect*/,
                                                TResRef<SEffectTechniqueVariants> variants) {
    const TResTableRef<SStringEntry> names = variants.get(SEffectTechniqueVariants::variantNames);
    const TResRef<SStringEntry> lowEnd = names.findByName(SStringEntry::text, "LowEnd");
    return lowEnd ? names.indexOf(lowEnd) : 0;
}

// The rows form a byte table with one row per variant and one byte per technique name, and the map
// gets the names and the row of the chosen variant. The map is cleared first, so every early
// return leaves it empty and a caller can reuse one object for several effects.
void CColladaFactory::getTechniqueMap(const CColladaDatabase& database, TResRef<SEffect> effect,
                                      TResRef<SEffectTechniqueVariants> variants, STechniqueMap& map) {
    map = STechniqueMap();
    if (variants.get(SEffectTechniqueVariants::mapPresent) == 0) {
        return;
    }
    const TResTableRef<SStringEntry> names = variants.get(SEffectTechniqueVariants::techniqueNames);
    const int32_t variantCount = variants.get(SEffectTechniqueVariants::variantNames).size();
    const TResRef<SRawData> rows = variants.get(SEffectTechniqueVariants::rows);
    const int32_t variant = selectTechniqueVariant(database, effect, variants);
    // The selected row must lie inside the file; a map that does not is treated as absent.
    const uint64_t rowEnd = (static_cast<uint64_t>(variant) + 1) * static_cast<uint64_t>(names.size());
    // With 3 names and variant 1 the row ends at byte 6, so at least 6 bytes must be left. The
    // limit of at least 1 lets variant 0 through when no variant is named. A negative variant
    // makes rowEnd meaningless, but it is turned away by its own test before rowEnd is looked at.
    if (names.empty() || !rows || variant < 0 || variant >= std::max(variantCount, 1) || rowEnd > rows.bytesLeft()) {
        return;
    }
    map.names.reserve(static_cast<std::size_t>(names.size()));
    for (int32_t i = 0; i < names.size(); ++i) {
        map.names.push_back(names[i].get(SStringEntry::text));
    }
    // Variant 1 of a table with 3 names starts at byte 3. The row is not copied: it points into
    // the file's image, so the map must not be used after the file is unloaded.
    map.row = rows.bytes() + static_cast<std::size_t>(variant) * static_cast<std::size_t>(names.size());
    map.count = static_cast<uint32_t>(names.size());
}

// The order of the tests matters: the null driver is served before the effect is looked at, so a
// missing effect gets the shared "NULL" renderer there and the pink one on other drivers. After
// that a registered renderer is looked up by name, and a new one is built when there is none.
Ptr<video::CMaterialRenderer> CColladaFactory::createMaterialRenderer(const CColladaDatabase& database,
                                                                      video::IVideoDriver* driver,
                                                                      TResRef<SEffect> effect, const char* effectName,
                                                                      const char* fileName, CRootSceneNode* root) {
    video::CMaterialRendererManager* manager = driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
    if (manager == nullptr) {
        return nullptr;
    }
    // A profile mask of 0 marks the null driver.
    if (driver->getProfileMask() == 0) {
        return createNullMaterialRenderer(*manager);
    }
    if (!effect) {
        return manager->createPinkWireFrameRenderer("Material PinkWireFrame");
    }
    const char* name = getMaterialRendererName(database, effectName, fileName != nullptr ? fileName : "");
    // A material whose effect reference is empty arrives with a null effectName, which the
    // standard naming hands back as it is; the effect record's own id then serves as the name.
    if (name == nullptr) {
        name = effectName != nullptr ? effectName : effect.get(SEffect::id);
    }
    // The name alone decides. The effect record is not compared with the one the renderer was
    // built from, so a changed effect under an old name has no result while the old renderer stays
    // registered.
    const uint16_t existing = manager->getMaterialRendererID(name);
    if (existing != video::CMaterialRendererManager::kNoId) {
        return manager->getMaterialRenderer(existing);
    }
    SEffectList list;
    // The requested effect has to be the first entry, ahead of whatever collectEffects appends.
    list.entries.push_back({database, effect});
    collectEffects(database, effect, list);
    return createMaterialRendererForDriver(database, driver, name, list, root, *this);
}

// The answers are the option strings stored with the pass, handed out through the two references.
// They are views into the file's image, so they last as long as the file does.
void CColladaFactory::getShaderOptions(const CColladaDatabase& /*database*/, TResRef<SEffect> /*effect*/,
                                       TResRef<TEffectTechnique<SEffectPassGLES2>> /*technique*/,
                                       TResRef<SEffectPassGLES2> pass, const char*& vertexOptions,
                                       const char*& fragmentOptions) {
    vertexOptions = pass.get(SEffectPassGLES2::vertexOptions);
    fragmentOptions = pass.get(SEffectPassGLES2::fragmentOptions);
}

// Asked by createMesh before the mesh is constructed, separately from the index buffer settings,
// so the two kinds of buffer can be given different settings.
void CColladaFactory::getMeshVertexBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                  TResRef<SMesh> /*mesh*/) {
    out = kMeshBufferSettings;
}

void CColladaFactory::getMeshIndexBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                 TResRef<SMesh> /*mesh*/) {
    out = kMeshBufferSettings;
}

void CColladaFactory::getControllerBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                  TResRef<SController> /*controller*/) {
    out = kDynamicBufferSettings;
}

// createModularSkinnedMesh passes an empty controller reference, so an implementation that reads
// the controller has to test it first.
void CColladaFactory::getModularSkinBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                   TResRef<SController> /*controller*/) {
    out = kDynamicBufferSettings;
}

void CColladaFactory::getParticleSystemBufferSettings(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                      TResRef<SParticleSystem> /*particleSystem*/) {
    out = kDynamicBufferSettings;
}

void CColladaFactory::getParticleSystemBufferSettings2(SBufferSettings& out, const CColladaDatabase& /*database*/,
                                                       TResRef<SParticleSystem2> /*particleSystem*/) {
    out = kDynamicBufferSettings;
}

// The answer goes straight into the constructor of the CMesh that createMesh builds.
bool CColladaFactory::shareMeshBuffers(const CColladaDatabase& /*database*/, TResRef<SMesh> /*mesh*/) {
    return true;
}

uint32_t CColladaFactory::getControllerBufferFlag(const CColladaDatabase& /*database*/,
                                                  TResRef<SController> /*controller*/) {
    return 1;
}

// createModularSkinnedMesh tests this against 0 and hands the result on as its rebuild argument,
// so values other than 0 all mean the same there. The controller reference is empty in that call.
uint32_t CColladaFactory::getModularSkinBufferFlag(const CColladaDatabase& /*database*/,
                                                   TResRef<SController> /*controller*/) {
    return 1;
}

uint32_t CColladaFactory::getParticleSystemBufferFlag(const CColladaDatabase& /*database*/,
                                                      TResRef<SParticleSystem> /*particleSystem*/) {
    return 1;
}

uint32_t CColladaFactory::getParticleSystemBufferFlag2(const CColladaDatabase& /*database*/,
                                                       TResRef<SParticleSystem2> /*particleSystem*/) {
    return 1;
}

// Starts from the whole database, unlike createAnimator below, which starts from an animation set
// that was put together beforehand.
Ptr<scene::ISceneNodeAnimator> CColladaFactory::createAnimatorSet(const CColladaDatabase& database) {
    return Ptr<scene::ISceneNodeAnimator>(new CSceneNodeAnimatorSet(database));
}

// The set is used by the animator set, the snapshot and the synchronized blender. The plain
// blender and the track blender are constructed without it, so passing a set has no influence on
// them. An unknown kind gives null.
Ptr<ISceneNodeAnimator> CColladaFactory::createAnimator(const CColladaDatabase& /*database*/,
                                                        const Ptr<CAnimationSet>& animationSet, int32_t kind) {
    switch (kind) {
    case EAK_ANIMATOR_SET:
        return Ptr<ISceneNodeAnimator>(new CSceneNodeAnimatorSet(animationSet));
    case EAK_SNAPSHOT:
        return Ptr<ISceneNodeAnimator>(new CSceneNodeAnimatorSnapShot(animationSet));
    case EAK_BLENDER:
        return Ptr<ISceneNodeAnimator>(new CSceneNodeAnimatorBlender);
    case EAK_SYNCHRONIZED_BLENDER:
        return Ptr<ISceneNodeAnimator>(new CSceneNodeAnimatorSynchronizedBlender(animationSet));
    case EAK_TRACK_BLENDER:
        return Ptr<ISceneNodeAnimator>(new CSceneNodeAnimatorTrackBlender);
    default:
        return nullptr;
    }
}

// Asked when a node instance brings in a node from another file: true gives the instance's root
// the animator of that file as well.
bool CColladaFactory::shouldLoadNodeAnimations() {
    return true;
}

// Library names are taken relative to the folder of the database's file. For a database
// "anims/hero.dae" the library "walk.dae" is added as "anims/walk.dae".
Ptr<CAnimationSet> CColladaFactory::createAnimationSet(const CColladaDatabase& database,
                                                       const TResRef<SAnimationSetRecord>& record) {
    // The folder of the database's file, with its separator; none for a file at the top (the names then stand
    // as they are, never made absolute).
    std::string folder = database.getFileName() != nullptr ? database.getFileName() : "";
    // Both kinds of slash count, and the last one of either kind ends the folder.
    const std::size_t separator = folder.find_last_of("/\\");
    // Erasing from separator + 1 keeps the slash, so names can be appended directly. Without a
    // slash everything is erased from position 0; otherwise the database's own file name would be
    // put in front of each library.
    folder.erase(separator == std::string::npos ? 0 : separator + 1);
    const Ptr<CAnimationSet> set(new CAnimationSet);
    const TResTableRef<SStringEntry> libraries = record.get(SAnimationSetRecord::libraries);
    for (int32_t i = 0; i < libraries.size(); ++i) {
        if (const char* name = libraries[i].get(SStringEntry::text)) {
            set->addAnimationLibrary((folder + name).c_str());
        }
    }
    // Comes after the loop so that the set is compiled once, with all of its libraries present.
    set->compile();
    return set;
}

namespace {
// Null means that the built-in factory is the default. The pointer is not owned.
CColladaFactory* s_installedFactory = nullptr;
}

// The built-in factory is made on the first call and lives until the program ends. The installed
// pointer is read again on each call, so a handle without a factory follows a later setDefault,
// whereas a pointer kept from an earlier call does not.
CColladaFactory* CColladaFactory::getDefault() {
    static CColladaFactory s_factory;
    return s_installedFactory != nullptr ? s_installedFactory : &s_factory;
}

// The factory must outlive its time as the default, since nothing here keeps it alive. Passing
// null brings the built-in one back. The pointer is written without a lock, so install it before
// other threads build objects.
void CColladaFactory::setDefault(CColladaFactory* factory) {
    s_installedFactory = factory;
}

Ptr<CRootSceneNode> CColladaFactory::createRootSceneNode(const CColladaDatabase& database) {
    return Ptr<CRootSceneNode>(new CRootSceneNode(database));
}

Ptr<scene::ISceneNode> CColladaFactory::createNode(const CColladaDatabase& database, const TResRef<SNode>& record,
                                                   CRootSceneNode* /*root*/) {
    return Ptr<scene::ISceneNode>(new CColladaSceneNode(database, record));
}

Ptr<scene::ISceneNode> CColladaFactory::createBillboardSceneNode(const CColladaDatabase& database,
                                                                 const TResRef<SNode>& record,
                                                                 CRootSceneNode* /*root*/) {
    return Ptr<scene::ISceneNode>(new CBillboardSceneNode(database, record));
}

Ptr<CAnimationPackage> CColladaFactory::createAnimationPackage(const CColladaDatabase& database,
                                                               const TResRef<anim_pack::SAnimationPackage>& record) {
    return new CAnimationPackage(database, record);
}

// Builds a solver for setups that are enabled, have chain type 1 and hold exactly one chain;
// others give null. The solver starts with its default joints, and the constraints of the setup
// then replace single degrees of freedom.
Ptr<scene::CIKSolver> CColladaFactory::createIKSolver(const CColladaDatabase& database,
                                                      const TResRef<SIKSetup>& record) {
    const TResRef<SIKData> data = record.get(SIKSetup::data);
    if (!record || record.get(SIKSetup::disabled) != 0 || !data || data.get(SIKData::chainType) != 1) {
        return nullptr;
    }
    const TResRef<SIKChainList> chains = data.get(SIKData::chains);
    if (!chains || chains.get(SIKChainList::count) != 1) {
        return nullptr;
    }
    Ptr<scene::CIKSolver> solver(new scene::CIKSolver(chains.get(SIKChainList::name), 1));
    // A separate list of the default joints, against which the constraints are checked and from
    // which the outer limits are taken.
    std::vector<scene::SIKJoint> defaults;
    scene::CIKSolver::appendDefaultJoints(defaults, 1);
    const TResRef<SIKRecord> ikRecord = database.getIKRecord(data.get(SIKData::ikRecord));
    // The axes come from the IK record, so without it no constraint can be applied and the solver
    // goes out with its defaults.
    if (!ikRecord) {
        return solver;
    }
    const TResTableRef<SIKConstraint> constraints = data.get(SIKData::constraints);
    for (int32_t i = 0; i < constraints.size(); ++i) {
        const TResRef<SIKConstraint> constraint = constraints[i];
        const uint32_t joint = constraint.get(SIKConstraint::joint);
        const uint32_t axisIndex = constraint.get(SIKConstraint::degreeOfFreedom);
        // Both indices are unsigned, so a negative number in the file becomes a large one and
        // fails the same upper test. A constraint that fails is skipped and the remaining ones
        // still count.
        if (constraint.get(SIKConstraint::enabled) == 0 || joint >= defaults.size() || axisIndex >= 3) {
            continue;
        }
        const scene::SIKDegreeOfFreedom& fallback = defaults[joint].degreesOfFreedom[axisIndex];
        const TResRef<SIKItem> item =
            database.getIKItem(ikRecord, static_cast<int32_t>(joint), static_cast<int32_t>(axisIndex));
        // A degree of freedom that is off by default stays off whatever the constraint says, and
        // an item that is missing or not of kind 1 offers no axis to use.
        if (fallback.enabled == 0 || !item || item.get(SIKItem::kind) != 1) {
            continue;
        }
        const std::array<float, 3> axis = item.get(SIKItem::axis);
        // A constraint can narrow the default range but not widen it, because the larger minimum
        // and the smaller maximum win. With a default of -45 to 120, a constraint of -90 to 100
        // gives -45 to 100.
        solver->setDegreeOfFreedom(joint, axisIndex, {axis[0], axis[1], axis[2]}, constraint.get(SIKConstraint::flag),
                                   std::max(constraint.get(SIKConstraint::minimum), fallback.defaultMinimum),
                                   std::min(constraint.get(SIKConstraint::maximum), fallback.defaultMaximum));
    }
    return solver;
}

// Cameras are made as look cameras whatever the record holds; the root is not used here, and
// entering the camera in the root's list is left to the database's constructCamera.
Ptr<CColladaCameraSceneNode> CColladaFactory::createCamera(const CColladaDatabase& database,
                                                           const TResRef<SCamera>& record, CRootSceneNode* /*root*/) {
    return Ptr<CColladaCameraSceneNode>(new CColladaLookCameraSceneNode(database, record));
}

Ptr<scene::CLightSceneNode> CColladaFactory::createLight(const CColladaDatabase& database,
                                                         const TResRef<SLight>& record, CRootSceneNode* /*root*/) {
    return Ptr<scene::CLightSceneNode>(new CColladaLightSceneNode(database, record));
}

// The settings and the sharing choice are asked for first, because the mesh takes them in its
// constructor. To change how buffers are set up, change those answers and leave this method alone.
Ptr<IMesh> CColladaFactory::createMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                       const TResRef<SGeometry>& record) {
    const TResRef<SMesh> meshData = record.get(SGeometry::mesh);
    SBufferSettings vertexSettings;
    SBufferSettings indexSettings;
    getMeshVertexBufferSettings(vertexSettings, database, meshData);
    getMeshIndexBufferSettings(indexSettings, database, meshData);
    const bool share = shareMeshBuffers(database, meshData);
    return Ptr<IMesh>(new CMesh(database, driver, record, vertexSettings, indexSettings, share));
}

Ptr<IMesh> CColladaFactory::createSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                              const TResRef<SController>& record, CRootSceneNode* root) {
    return Ptr<IMesh>(new CSkinnedMesh(database, driver, record, root, true));
}

Ptr<IMesh> CColladaFactory::createMorphingMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                               const TResRef<SController>& record, CRootSceneNode* root) {
    return Ptr<IMesh>(new CMorphingMesh(database, driver, record, root));
}

Ptr<scene::ISceneNode> CColladaFactory::createSkinnedMeshSceneNode(const CColladaDatabase& /*database*/,
                                                                   const Ptr<IMesh>& mesh,
                                                                   const TResRef<SNode>& record) {
    return Ptr<scene::ISceneNode>(new CSkinnedMeshSceneNode(mesh, record));
}

Ptr<IMesh> CColladaFactory::createModularSkinnedMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                     const TResRef<SModularSkin>& record, CRootSceneNode* root) {
    SBufferSettings settings;
    // The record here is a modular skin and not a controller, so both questions are asked with an
    // empty controller reference.
    getModularSkinBufferSettings(settings, database, {});
    const bool rebuild = getModularSkinBufferFlag(database, {}) != 0;
    return Ptr<IMesh>(new CModularSkinnedMesh(database, driver, record, root, -1, rebuild, settings));
}

Ptr<scene::ISceneNode> CColladaFactory::createModularSkinnedMeshSceneNode(const CColladaDatabase& /*database*/,
                                                                          const Ptr<IMesh>& mesh,
                                                                          const TResRef<SNode>& record) {
    return Ptr<scene::ISceneNode>(new CModularSkinnedMeshSceneNode(mesh, record));
}

Ptr<scene::ISceneNode> CColladaFactory::createMeshSceneNode(const CColladaDatabase& /*database*/,
                                                            const Ptr<IMesh>& mesh, const TResRef<SNode>& record) {
    return Ptr<scene::ISceneNode>(new CMeshSceneNode(mesh, record));
}

// Gives the map that tells each pass of the material's renderer which vertex stream feeds which
// shader attribute. The map is kept in the file under the material binding alone, not under the
// mesh or the renderer, so later calls get the first map back; a caller with a buffer of another
// layout gets its own by asking for a rebuild. Null comes back without a renderer, a driver or an
// attribute table for the driver's profile.
Ptr<video::CMaterialVertexAttributeMap>
CColladaFactory::getMaterialVertexAttributeMap(const CColladaDatabase& database, video::IVideoDriver* driver,
                                               const TResRef<SMaterialBinding>& binding, IMesh* mesh,
                                               video::CMaterial* material, uint32_t bufferIndex, bool rebuild) {
    // Held until the method returns, so two threads that ask for the same binding cannot both find
    // nothing and register two maps, and neither can get a map that is still being filled.
    bkf::ScopedLock hold(g_attributeMapLock);
    CResFile* file = database.getFile();
    // The file keeps created objects under their common base type. An object of another type under
    // this record turns into null and counts as no cached map.
    auto* cached =
        file != nullptr ? dynamic_cast<video::CMaterialVertexAttributeMap*>(file->getCreatedObject(binding)) : nullptr;
    if (!rebuild && cached != nullptr) {
        return Ptr<video::CMaterialVertexAttributeMap>(cached);
    }
    const Ptr<video::CMaterialRenderer> renderer = material != nullptr ? material->getMaterialRenderer() : nullptr;
    // The renderer's own driver goes first, since the attribute table has to suit the profile the
    // renderer was built for; the driver passed in helps out when the renderer has none.
    video::IVideoDriver* rendererDriver =
        renderer != nullptr && renderer->getDriver() != nullptr ? renderer->getDriver() : driver;
    if (renderer == nullptr || rendererDriver == nullptr) {
        return nullptr;
    }
    const TResTableRef<SAttributeTable> table = attributeTableFor(binding, rendererDriver->getProfileMask());
    if (table.empty()) {
        return nullptr;
    }
    const Ptr<video::CMaterialVertexAttributeMap> map = video::CMaterialVertexAttributeMap::allocateEmpty(renderer);
    // A rebuild with a map already in the file leaves that one in place: the new map goes to the
    // caller alone, and later calls without rebuild still get the old one.
    if (cached == nullptr) {
        database.registerCreatedObject(binding, map);
    }
    // Without a mesh or a buffer there are no streams. The maps are still made for all passes, but
    // the loop over the pairs is not entered.
    const Ptr<scene::CMeshBuffer> meshBuffer = mesh != nullptr ? mesh->getMeshBuffer(bufferIndex) : nullptr;
    const video::CVertexStreams* streams = meshBuffer != nullptr ? meshBuffer->getVertexStreams().get() : nullptr;

    // The passes the table names: each attribute of the streams read from its own stream, then the table's
    // bindings {attribute the shader reads, attribute whose stream feeds it} where the streams have the source.
    for (int32_t e = 0; e < table.size(); ++e) {
        const TResRef<SAttributeTable> entry = table[e];
        const char* techniqueName = entry.get(SAttributeTable::technique);
        // An entry without a technique name gets 255, which the range test below drops for a
        // renderer with 255 techniques or fewer.
        const uint8_t technique = techniqueName != nullptr ? renderer->getTechniqueID(techniqueName) : 255;
        if (technique >= renderer->getTechniqueCount()) {
            continue;
        }
        const TResTableRef<SAttributePass> passes = entry.get(SAttributeTable::passes);
        // Bounded by the table and by the renderer, so passes the file lists beyond those of the
        // technique are ignored.
        for (int32_t p = 0; p < passes.size() && p < renderer->getTechnique(technique).passCount; ++p) {
            const Ptr<video::CVertexAttributeMap> passMap(new video::CVertexAttributeMap(streams));
            // A negative count in the file is treated as no bindings.
            const int32_t count = std::max(passes[p].get(SAttributePass::bindingCount), 0);
            const CResRef pairs = passes[p].get(SAttributePass::bindings);
            const uint8_t* bytes = pairs.bytes();
            // Pair b takes bytes 2b and 2b + 1, so it needs 2(b + 1) bytes: the third pair, b = 2,
            // needs 6. A count larger than the data ends the loop at the last whole pair, and the
            // 64-bit product cannot overflow.
            for (int32_t b = 0; streams != nullptr && bytes != nullptr && b < count &&
                                uint64_t{2} * static_cast<uint64_t>(b + 1) <= pairs.bytesLeft();
                 ++b) {
                const uint8_t target = bytes[2 * b];
                const uint8_t source = bytes[2 * b + 1];
                // When the buffer has no stream for the source, the target keeps what the new map
                // gave it from the streams.
                const video::SVertexStream* found = streams->findStream(source);
                if (found != streams->end()) {
                    // The stored value is the stream's position in the buffer and not the
                    // attribute number: a source found in the third stream is stored as 2.
                    passMap->setStreamIndex(target, static_cast<uint8_t>(found - streams->begin()));
                }
            }
            map->setAttributeMap(technique, static_cast<uint8_t>(p), passMap);
        }
    }
    // Every other pass reads the streams as they are, through one shared map.
    Ptr<video::CVertexAttributeMap> plain;
    for (uint8_t t = 0; t < renderer->getTechniqueCount(); ++t) {
        for (uint8_t p = 0; p < renderer->getTechnique(t).passCount; ++p) {
            // A pass that already has a map was filled from the table above; replacing it here
            // would lose those bindings.
            if (map->getAttributeMap(t, p) != nullptr) {
                continue;
            }
            // Made when the first unfilled pass turns up, so a table that names all passes costs
            // no extra map. Because the passes share it, changing it for one pass would change it
            // for the others too.
            if (plain == nullptr) {
                plain = new video::CVertexAttributeMap(streams);
            }
            map->setAttributeMap(t, p, plain);
        }
    }
    return map;
}

// Looks for the scene's own instance first, then gets the renderer of the record's effect and
// builds the material from it. Null comes back for a null record or when no renderer can be had.
Ptr<video::CMaterial> CColladaFactory::createMaterial(const CColladaDatabase& database, video::IVideoDriver* driver,
                                                      const TResRef<SMaterial>& record, CRootSceneNode* root) {
    if (!record) {
        return nullptr;
    }
    // The scene's own instance of the record, when it has one (no driver: look only, build nothing).
    if (root != nullptr) {
        // Returning the existing instance lets all users of the record in one scene share a
        // material, so a change to it shows on each of them. Without a root a new material is
        // built on each call.
        if (Ptr<video::CMaterial> existing = root->getMaterialInstance(record, nullptr)) {
            return existing;
        }
    }
    const char* effectName = skipReferenceMark(record.get(SMaterial::effectReference));
    // The file name passed on is that of the material's external effect file and not the
    // database's own. It may be null, which createMaterialRenderer turns into an empty string
    // before asking for the renderer's name.
    const Ptr<video::CMaterialRenderer> renderer =
        createMaterialRenderer(database, driver, database.getMaterialEffect(record), effectName,
                               record.get(SMaterial::externalEffectFile), root);
    return renderer != nullptr ? createMaterialFromRenderer(database, renderer, record, root) : nullptr;
}

// The last step of createMaterial, and the entry for a caller that already has a renderer, which
// skips the search for an existing instance. The driver is taken from the renderer, so the two
// cannot differ; a null renderer is passed on with a null driver.
Ptr<video::CMaterial> CColladaFactory::createMaterialFromRenderer(const CColladaDatabase& database,
                                                                  const Ptr<video::CMaterialRenderer>& renderer,
                                                                  const TResRef<SMaterial>& record,
                                                                  CRootSceneNode* root) {
    return applyMaterialRecord(database, renderer != nullptr ? renderer->getDriver() : nullptr, *this, renderer, record,
                               root);
}

// Copies the record's size and rotation values into the node's creation data. The index and the
// root are not used, and the material is bound by the caller.
Ptr<scene::ISceneNode> CColladaFactory::createRectangleSceneNode(const CColladaDatabase& database,
                                                                 video::IVideoDriver* driver,
                                                                 const TResRef<SRectangle>& record, int32_t /*index*/,
                                                                 CRootSceneNode* /*root*/) {
    if (!record) {
        return nullptr;
    }
    CRectangleSceneNode::SCreation creation;
    const char* name = record.get(SRectangle::name);
    creation.name = name != nullptr ? name : "";
    creation.width = record.get(SRectangle::width);
    creation.height = record.get(SRectangle::height);
    creation.rotationSpeed = record.get(SRectangle::rotationSpeed);
    creation.rotationOffset = record.get(SRectangle::rotationOffset);
    return Ptr<scene::ISceneNode>(new CRectangleSceneNode(driver, creation, database));
}

// Reads the borders between the levels from the controller's data and builds a selector by
// distance (kind 0) or by projected area (kind 1). The controller's own kind is not tested here,
// so the caller must pass one whose data is an SLODData block. Null comes back for another
// selector kind, fewer than one level or data that does not fit.
Ptr<scene::ILODSelector> CColladaFactory::createLODSelector(const CColladaDatabase& /*database*/,
                                                            const TResRef<SController>& record) {
    const TResRef<SLODData> data = record ? record.get(SController::data).as<SLODData>() : TResRef<SLODData>();
    if (!data) {
        return nullptr;
    }
    const int32_t selectorKind = data.get(SLODData::selectorKind);
    const int32_t levelCount = data.get(SLODData::levelCount);
    const TResRef<SLODValues> values = data.get(SLODData::values);
    if ((selectorKind != 0 && selectorKind != 1) || levelCount < 1 || !values) {
        return nullptr;
    }
    // The thresholds and margins are read from the image, so their count must fit what the pointers leave.
    const auto count = static_cast<uint32_t>(levelCount - 1);
    // Levels are parted by one threshold and one margin fewer than there are levels: 4 levels have
    // 3 of each, 12 bytes per array.
    const CResRef thresholdBytes = values.get(SLODValues::thresholds);
    const CResRef marginBytes = values.get(SLODValues::margins);
    // A single level has no borders, so its arrays may be missing. The product is taken in 64 bits
    // because a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass the test.
    if (count > 0 &&
        (thresholdBytes.bytes() == nullptr || marginBytes.bytes() == nullptr ||
         uint64_t{count} * 4 > thresholdBytes.bytesLeft() || uint64_t{count} * 4 > marginBytes.bytesLeft())) {
        os::Printer::logf(ELL_ERROR, "Level-of-detail controller %s: its %u levels do not fit its data.",
                          record.get(SController::name), static_cast<unsigned>(levelCount));
        return nullptr;
    }
    // Allocated after the size test, so a damaged level count cannot ask for more memory than the
    // file's data accounts for.
    std::vector<float> thresholds(count);
    std::vector<float> margins(count);
    for (uint32_t i = 0; i < count; ++i) {
        thresholds[i] = decodeLittleEndian<float>(thresholdBytes.bytes() + 4 * i);
        margins[i] = decodeLittleEndian<float>(marginBytes.bytes() + 4 * i);
    }
    if (selectorKind == 0) {
        return Ptr<scene::ILODSelector>(new scene::CDistanceRangeLODSelector(thresholds.data(), margins.data(), count));
    }
    return Ptr<scene::ILODSelector>(new scene::CProjectedAreaLODSelector(thresholds.data(), margins.data(), count));
}

// Searches by the reference alone; the material, the parameter and the element are there for a
// factory that picks lights in another way.
Ptr<scene::CLightSceneNode> CColladaFactory::findLightSceneNode(const CColladaDatabase& /*database*/,
                                                                video::CMaterial* /*material*/, uint16_t /*parameter*/,
                                                                uint32_t /*element*/, const char* reference) {
    return findLightByReference(reference);
}

Ptr<scene::CLightSceneNode> CColladaFactory::findLightSceneNode2(const CColladaDatabase& /*database*/,
                                                                 video::CMaterialRenderer* /*renderer*/,
                                                                 uint16_t /*parameter*/, uint32_t /*element*/,
                                                                 const char* reference) {
    return findLightByReference(reference);
}

namespace {

// The node of a force entry whose value block (field) lies whole inside the database; null and a log line
// otherwise.
template <class Node, class Field>
Ptr<particle_system::CForceSceneNode> createForceNode(const CColladaDatabase& database,
                                                      const TResRef<SForceField>& entry, Field values) {
    // The entry is tested first because its value block can be read only when there is an entry;
    // the log line takes the same care with the name.
    if (!entry || !entry.get(values)) {
        const char* name = entry ? entry.get(SForceField::name) : nullptr;
        os::Printer::logf(ELL_ERROR, "database %s: force \"%s\" has no whole value block", database.getFileName(),
                          name != nullptr ? name : "");
        return nullptr;
    }
    // The node receives the whole entry and not the block, so the test above is what assures it
    // that its values are there.
    return Ptr<particle_system::CForceSceneNode>(new Node(database, entry));
}

} // namespace

// The four force methods differ in the node class and in the value block they name. The two have
// to belong together: the block named here is the only one tested, so a node that reads another
// one would get no such check.
Ptr<particle_system::CForceSceneNode> CColladaFactory::createGravityForce(const CColladaDatabase& database,
                                                                          const TResRef<SForceField>& entry) {
    return createForceNode<particle_system::CGravityForceSceneNode>(database, entry, SForceField::gravityValues);
}

Ptr<particle_system::CForceSceneNode> CColladaFactory::createWindForce(const CColladaDatabase& database,
                                                                       const TResRef<SForceField>& entry) {
    return createForceNode<particle_system::CWindForceSceneNode>(database, entry, SForceField::windValues);
}

Ptr<particle_system::CForceSceneNode> CColladaFactory::createDeflectorForce(const CColladaDatabase& database,
                                                                            const TResRef<SForceField>& entry) {
    return createForceNode<particle_system::CDeflectorForceSceneNode>(database, entry, SForceField::deflectorValues);
}

Ptr<particle_system::CForceSceneNode> CColladaFactory::createVortexForce(const CColladaDatabase& database,
                                                                         const TResRef<SForceField>& entry) {
    return createForceNode<particle_system::CVortexForceSceneNode>(database, entry, SForceField::vortexValues);
}

} // namespace vantor::collada

/*
 * Builds the in-game HUD as its own small 3D scene from library objects and draws it through the
 * HUD scene's camera, apart from the world. Build makes the scene first and the parts second,
 * because the parts hang on nodes found in the scene, and any failure in either step goes through
 * Release. The Show and Set methods keep their state or pass it to nodes, bars and number batches;
 * Update then advances materials and timed effects, and Draw poses the root from sway or shake and
 * renders it. Buttons are referred to by their index in one list, whose rectangles are measured
 * once during Build.
 */
#include "HUD/CHud.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/GameTexture.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Data/CDataStream.h"
#include "HUD/CHudButton.h"
#include "HUD/CHudSceneNode.h"
#include "HUD/CLevelInterface.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/HudDigits.h"
#include "HUD/HudNodeMaterial.h"
#include "HUD/LayoutScale.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CWeaponUpgrades.h"
#include "Render/CHudQuadBatchSceneNode.h"
#include "Render/CVeskSceneManager.h"

#include "bkf/DebugOutput.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/ITexture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr const char* kBatchTechnique = "AlphaNoZ";
// The number batches' material and the flashback picture's material both look up their texture
// parameter by this semantic.
constexpr uint8_t kTextureSemantic = 2;
// Indexed by the health boost kind, so the order of the names has to match the kinds' numbering.
constexpr const char* kBoostStates[CHud::kBoostKindCount] = {"UpgradeVanguard", "UpgradeCrypton", "UpgradePlasma"};
// The flags and variant a bar switches to its empty row with.
constexpr uint32_t kEmptyStateFlags = 2;
constexpr int kAnyVariant = -1;
// The aspect ratio the buttons' offsets are measured from (the offset uses 1.333, not 4/3).
constexpr float kOffsetBaseAspect = 1.333f;
// Serves as the aspect ratio when the viewport has no height, and as the point where the damage
// overlay changes from stretching in x to stretching in z.
constexpr float kFourThirds = 4.0f / 3.0f;

// Takes 64 bits so that products such as a coordinate times the screen width can be passed in
// without overflow. A value out of range sticks to the limit, so 40000 becomes 32767 instead of
// wrapping to a negative coordinate.
int16_t ClampToInt16(int64_t value) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Covers the root and everything below it at the time of the call; a node attached later needs its
// own call, which is why parts and batches switch culling off for themselves.
void SetCullingOff(ISceneNode& root) {
    root.walkSubtree([](ISceneNode& node) {
        node.setAutomaticCullingType(vantor::scene::EAC_OFF);
        return vantor::scene::EWalk::Continue;
    });
}

// The node's ancestors from the top down, then the node: each recomputes its absolute transformation.
void UpdateAbsoluteFromRoot(ISceneNode& node) {
    // An absolute transformation builds on the parent's, so the chain is collected upwards and
    // then walked in reverse. Going from the node up would combine it with stale parents.
    std::vector<ISceneNode*> chain;
    for (ISceneNode* at = &node; at != nullptr; at = at->getParent()) {
        chain.push_back(at);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->updateAbsolutePosition();
    }
}

// Accepts a null node, so results of FindNode can be passed straight in and the Show methods can
// be called before Build.
void SetVisible(const Ptr<ISceneNode>& node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

// The cast relies on the component id to guarantee the type. The result is null for a null object,
// and callers also test it for an object that has no such component.
CStatesSetComponent* StatesOf(CGameObject* object) {
    return object != nullptr ? static_cast<CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET)) : nullptr;
}

CAnimationComponent* AnimationOf(CGameObject* object) {
    return object != nullptr ? static_cast<CAnimationComponent*>(object->GetComponent(COMPONENT_ANIMATED)) : nullptr;
}

// The batch shows the digits of the HUD's digit sheet, ending at its node and centred on it vertically;
// nothing without the batch or the sheet.
void FillDigits(CHudQuadBatchSceneNode* batch, const char* digits) {
    constexpr uint8_t kRightAlignedCentred = 0x24;
    const CSpriteManager* sprites = CSpriteManager::Get();
    const CSprite* sheet = sprites != nullptr ? sprites->GetSprite(CHud::kDigitsSprite) : nullptr;
    if (batch != nullptr && sheet != nullptr) {
        FillHudDigits(*batch, *sheet, digits, 0, 0, kRightAlignedCentred);
    }
}

// Takes the object's node out of the scene before destroying the object. An empty pointer is left
// alone, so this also works after a build that stopped half way.
void DetachAndDestroy(std::unique_ptr<CGameObject>& object) {
    if (!object) {
        return;
    }
    if (const Ptr<ISceneNode> node = object->GetSceneNode()) {
        node->remove();
    }
    object.reset();
}

} // namespace

CHud::CHud() = default;

CHud::~CHud() {
    Release();
}

// --- Build ------------------------------------------------------------------------------------------------

bool CHud::Build(CGameObjectManager& library, std::unique_ptr<CGameObject> hudObject,
                 std::unique_ptr<CGameObject> tutorialObject) {
    // A failed attempt empties m_hudObject through Release, so Build may be tried again after a
    // failure; after a success it needs a Release first. Both objects are passed by value, so they
    // are destroyed on each early return here.
    if (m_built || m_hudObject) {
        bkf::Printf("HUD: already built");
        return false;
    }
    if (!hudObject) {
        bkf::Printf("HUD: no HUD object to build from");
        return false;
    }
    // Checked before the objects move into the members, so a missing template fails with nothing
    // to take apart.
    for (const int32_t id : {kJetPackTemplateId, kHealthBarTemplateId, kScratchesTemplateId, kWeaponDisplayTemplateId,
                             kDamageOverlayTemplateId, kVehicleBarTemplateId}) {
        if (library.GetTemplate(id) == nullptr) {
            bkf::Printf("HUD: the object library has no template %d", id);
            return false;
        }
    }
    m_hudObject = std::move(hudObject);
    m_tutorialObject = std::move(tutorialObject);
    if (!BuildScene(library) || !BuildParts(library)) {
        Release();
        return false;
    }
    m_built = true;
    // What the level said before the scene existed holds for it.
    ShowHud(m_shown);
    // These calls hand each setter its own stored value, which changes no state but applies it to
    // the nodes that now exist.
    SetShield(m_shieldShown);
    ShowGrenadeButton(m_grenadeButtonShown);
    ShowWeapons(m_weaponsShown);
    Reset(nullptr);
    return true;
}

// A null name gives a null node; AddButton counts on this for buttons that have no touch zone.
Ptr<ISceneNode> CHud::FindNode(const char* name) const {
    const Ptr<ISceneNode> root = m_hudObject ? m_hudObject->GetSceneNode() : nullptr;
    return root && name != nullptr ? root->getSceneNodeFromName(name) : nullptr;
}

ISceneNode* CHud::GetSceneRoot() const {
    return m_hudObject ? m_hudObject->GetSceneNode().get() : nullptr;
}

// The order matters: the camera is found first because projections need it, then the scene is
// attached and its transformations computed, then the buttons are placed, and only then are their
// rectangles measured.
bool CHud::BuildScene(CGameObjectManager& /*library*/) {
    m_hudObject->Init(nullptr);
    m_hudObject->LoadSceneNode();
    const Ptr<ISceneNode> root = m_hudObject->GetSceneNode();
    CVeskSceneManager* scene = GetVeskSceneManager();
    if (!root || scene == nullptr) {
        bkf::Printf("HUD: the HUD object has no scene (or there is no scene manager)");
        return false;
    }
    const Ptr<vantor::video::ITexture> texture = LoadGameTexture(kTextureFile, false);
    SetCullingOff(*root);
    // The walk stops at the first camera, so that one is used if the scene holds several.
    root->walkSubtree([this](ISceneNode& node) {
        if (auto* camera = dynamic_cast<vantor::collada::CColladaCameraSceneNode*>(&node)) {
            m_camera = Ptr<vantor::scene::ICameraSceneNode>(camera);
            return vantor::scene::EWalk::Stop;
        }
        return vantor::scene::EWalk::Continue;
    });
    if (!m_camera) {
        bkf::Printf("HUD: the HUD scene has no camera");
        return false;
    }
    scene->GetGlobalRoot()->addChild(root);
    // PlaceNodeOnScreenPoint reads absolute transformations, so they have to be current before the
    // buttons are moved.
    root->updateAbsolutePositionTree(true);
    m_camera->getRenderDelegate()->onRegisterSceneNodeInternal(nullptr);

    struct SRequired {
        const char* name;
        Ptr<ISceneNode>* node;
    };
    for (const SRequired& required : {SRequired{"Dummy_hud", &m_rootNode}, SRequired{"weapons", &m_weaponsNode},
                                      SRequired{"grenade_button", &m_grenadeButtonNode},
                                      SRequired{"pause_button", &m_pauseButtonNode}, SRequired{"ammo", &m_ammoNode},
                                      SRequired{"hud_display", &m_pictureNode}}) {
        *required.node = FindNode(required.name);
        // A missing node ends the build because PoseRoot and the code below dereference these
        // nodes without a check.
        if (!*required.node) {
            bkf::Printf("HUD: the HUD scene has no node \"%s\"", required.name);
            return false;
        }
    }
    const Ptr<ISceneNode> pictureMesh = m_pictureNode->getSceneNodeFromType(vantor::collada::ESNT_COLLADA_MESH);
    if (!pictureMesh) {
        bkf::Printf("HUD: \"hud_display\" holds no mesh");
        return false;
    }
    // PoseRoot adds its offsets to this position every frame; taking the current position instead
    // would let them pile up.
    m_rootRestPosition = m_rootNode->getPosition();

    // The buttons keep their distance to the screen's sides: each is moved under its screen point.
    const float sx = GetLayoutScaleX();
    const float sy = GetLayoutScaleY();
    const auto w = static_cast<float>(ScreenWidth);
    // The distances are in layout units and scaled to pixels: with sx at 2 and a width of 960, the
    // weapons node goes to x = 960 - 140 = 820. It is measured from the right edge, while the
    // pause button below is measured from the left.
    PlaceNodeOnScreenPoint(static_cast<int32_t>(w - 70.0f * sx), static_cast<int32_t>(40.0f * sy), *m_weaponsNode);
    PlaceNodeOnScreenPoint(static_cast<int32_t>(w - 33.0f * sx), static_cast<int32_t>(85.0f * sy),
                           *m_grenadeButtonNode);
    PlaceNodeOnScreenPoint(static_cast<int32_t>(63.0f * sx), static_cast<int32_t>(40.0f * sy), *m_pauseButtonNode);

    m_weaponsButton = AddButton("weapons_touch_zone", "weapons_background_idle", "weapons_background_idle", -1);
    // The icon takes its rectangle from the button, so the button has to be added first.
    m_weaponsIcon = AddIcon(m_weaponsNode, m_weaponsButton);
    m_grenadeButton = AddButton("grenade_button_touch_zone", "grenade_idle", "grenade_active", -1);
    m_grenadeIcon = AddIcon(m_grenadeButtonNode, m_grenadeButton);

    m_ammoText = Ptr<CHudQuadBatchSceneNode>(new CHudQuadBatchSceneNode(m_ammoNode, 12, false));
    m_ammoText->setPosition(vector3df(0.0f, 0.0f, 0.0f));
    m_ammoText->setRotation(vantor::core::quaternion());
    m_ammoText->setScale(vector3df(0.6f, 0.6f, 0.6f));
    m_ammoText->setAutomaticCullingType(vantor::scene::EAC_OFF);

    // Only one pause set shows: the multiplayer one in a multiplayer game.
    const bool multiplayer = GameMpManager::IsMultiplayerGame();
    const char* shownSet[3] = {"pause_touch_zone", "pause_idle", "pause_active"};
    const char* hiddenSet[3] = {"MP_pause_touch_zone", "MP_pause_idle", "MP_pause_active"};
    if (multiplayer) {
        std::swap(shownSet, hiddenSet);
    }
    m_pauseButton = AddButton(shownSet[0], shownSet[1], shownSet[2], -1);
    for (const char* name : hiddenSet) {
        SetVisible(FindNode(name), false);
    }
    m_scoresButton = AddButton("MP_scores_touch_zone", "MP_scores_idle", "MP_scores_active", -1);
    m_leftArrowButton = AddButton(nullptr, "arrow_left_idle", "arrow_left_active", -1);
    m_rightArrowButton = AddButton(nullptr, "arrow_right_idle", "arrow_right_activ", -1);
    // The two grenade arrows become buttons 6 and 7, the numbers the grenade tutorial blinks.
    // Their indices are not kept, so adding, removing or moving an AddButton call before them
    // would shift the numbers without any error.
    AddButton(nullptr, "arrow_left_grenade_idle", "arrow_left_grenade_active", -1);
    AddButton(nullptr, "arrow_right_grenade_idle", "arrow_right_grenade_activ", -1);

    m_grenadeCount = Ptr<CHudQuadBatchSceneNode>(new CHudQuadBatchSceneNode(m_grenadeButtonNode, 3, false));
    m_grenadeCount->setPosition(vector3df(5.0f, 0.0f, -15.0f));
    m_grenadeCount->setAutomaticCullingType(vantor::scene::EAC_OFF);
    m_grenadeCount->setScale(vector3df(0.5f, 0.5f, 0.5f));
    SetVisible(FindNode("numbers"), false);

    // The two number batches share one material over the HUD texture.
    if (const Ptr<vantor::video::CMaterial> material =
            CreateHudNodeMaterial(scene->getVideoDriver(), kBatchTechnique)) {
        for (CHudQuadBatchSceneNode* batch : {m_ammoText.get(), m_grenadeCount.get()}) {
            batch->SetMaterial(material);
            // The texture is handed over only if the technique's material has a parameter for it.
            if (material->getMaterialRenderer()->getParameterIDBySemantic(kTextureSemantic) !=
                vantor::video::CMaterialRenderer::kNoParameter) {
                batch->SetTexture(texture.get());
            }
        }
    }

    // The tutorial object is optional. Its scene hangs under m_rootNode, so it sways, shakes and
    // hides together with the rest of the HUD, and it starts hidden.
    if (m_tutorialObject) {
        m_tutorialObject->Init(nullptr);
        m_tutorialObject->LoadSceneNode();
        if (const Ptr<ISceneNode> tutorialRoot = m_tutorialObject->GetSceneNode()) {
            m_tutorialNode = tutorialRoot->getSceneNodeFromName("Dummy_tutorial_hud");
            m_rootNode->addChild(tutorialRoot);
        }
        SetTutorialArrows(0);
    }

    // The parameter ids are looked up once here, because ApplyFlashbackParameters needs them on
    // every update of a running flashback. Ids that were not found are skipped there.
    m_pictureMaterial = pictureMesh->getMaterial(0);
    if (m_pictureMaterial) {
        const vantor::video::CMaterialRenderer& renderer = *m_pictureMaterial->getMaterialRenderer();
        m_pictureParameters.sampler = renderer.getParameterIDBySemantic(kTextureSemantic);
        m_pictureParameters.zoom = renderer.getParameterID("fZoom");
        m_pictureParameters.zoom2 = renderer.getParameterID("fZoom2");
        m_pictureParameters.useZoom = renderer.getParameterID("fUseZoom");
    }
    // The root stays hidden outside Draw, which shows it only for its own pass; otherwise it would
    // also appear in the world's pass.
    root->setVisible(false);
    m_shaking = false;
    return true;
}

// Creates a part, attaches its node at the parent's origin without rotation, and passes ownership
// to the caller. The HUD object becomes its host, so a part must not outlive it. A part without a
// scene node is still returned, so callers that need the node have to test for it.
std::unique_ptr<CGameObject> CHud::MakePart(CGameObjectManager& library, int32_t templateId,
                                            const Ptr<ISceneNode>& parent) {
    std::unique_ptr<CGameObject> part(library.CreateObject(templateId, nullptr, nullptr));
    if (!part) {
        bkf::Printf("HUD: the part of template %d cannot be made", templateId);
        return nullptr;
    }
    part->Init(nullptr);
    part->LoadSceneNode();
    part->SetHostObject(m_hudObject.get());
    if (const Ptr<ISceneNode> node = part->GetSceneNode()) {
        SetCullingOff(*node);
        parent->addChild(node);
        node->setPosition(vector3df(0.0f, 0.0f, 0.0f));
        node->setRotation(vantor::core::quaternion());
    }
    return part;
}

bool CHud::BuildParts(CGameObjectManager& library) {
    m_frost.Build(&library);
    m_healthBar = MakePart(library, kHealthBarTemplateId, m_rootNode);
    m_vehicleBar = MakePart(library, kVehicleBarTemplateId, m_rootNode);
    m_scratches = MakePart(library, kScratchesTemplateId, m_rootNode);
    m_jetPack = MakePart(library, kJetPackTemplateId, m_rootNode);
    if (!m_healthBar || !m_vehicleBar || !m_scratches || !m_jetPack) {
        return false;
    }
    const CStatesSetComponent* healthStates = StatesOf(m_healthBar.get());
    const CStatesSetComponent* vehicleStates = StatesOf(m_vehicleBar.get());
    // The row is looked up once, as SetBarState needs it whenever a bar runs empty; it is -1 if
    // the bar has no states component.
    m_healthBarEmptyRow = healthStates != nullptr ? healthStates->FindState("Empty") : -1;
    m_vehicleBarEmptyRow = vehicleStates != nullptr ? vehicleStates->FindState("Empty") : -1;
    m_vehicleBar->SetActive(false);
    m_jetPack->SetActive(false);

    m_weaponDisplay = MakePart(library, kWeaponDisplayTemplateId, m_weaponsNode);
    if (!m_weaponDisplay) {
        return false;
    }
    m_weaponDisplay->SetActive(true);
    const Ptr<ISceneNode> displayNode = m_weaponDisplay->GetSceneNode();
    const Ptr<ISceneNode> ammoBarSource = displayNode ? displayNode->getSceneNodeFromName("ammo_bar") : nullptr;
    if (!ammoBarSource || ammoBarSource->getParent() == nullptr) {
        bkf::Printf("HUD: the weapon display has no node \"ammo_bar\"");
        return false;
    }
    // The scene's own bar only serves as the source: it is hidden, and the ammo bar node made from
    // it takes its place under the same parent.
    ammoBarSource->setVisible(false);
    m_ammoBar = Ptr<CHudSceneNode>(
        new CHudSceneNode(Ptr<ISceneNode>(ammoBarSource->getParent()), *ammoBarSource));
    m_ammoBar->Setup();

    // Hangs on the scene's root and not on m_rootNode, which ShowHud hides and PoseRoot moves, so
    // the overlay is not tied to either.
    m_damageOverlay = MakePart(library, kDamageOverlayTemplateId, m_hudObject->GetSceneNode());
    if (!m_damageOverlay) {
        return false;
    }
    m_damageOverlay->SetActive(false);
    return true;
}

// Moves the node to where the ray through the screen point meets the horizontal plane at the
// node's present height. For a ray starting at y 300 with d.y of -500 and a node at y 200, t =
// -(300 - 200) / -500 = 0.2, so the point lies a fifth of the way along the ray.
void CHud::PlaceNodeOnScreenPoint(int32_t x, int32_t y, ISceneNode& node) const {
    const CVeskSceneManager* scene = GetVeskSceneManager();
    if (scene == nullptr) {
        return;
    }
    const vector3df normal(0.0f, 1.0f, 0.0f);
    const vector3df p = node.getAbsoluteTransformation().getTranslation();
    vantor::core::line3df ray;
    Ptr<vantor::scene::ICameraSceneNode> camera = m_camera;
    scene->GetRayFromScreenPoint(ray, vantor::core::vector2d<int32_t>(x, y), camera);
    const vector3df d = ray.end - ray.start;
    const float along = normal.dotProduct(d);
    vector3df point(0.0f, 0.0f, 0.0f);
    // A ray parallel to the plane has no crossing, and the test keeps the division from running on
    // zero.
    if (along != 0.0f) {
        const float t = -(normal.dotProduct(ray.start) - normal.dotProduct(p)) / along;
        point = ray.start + d * t;
    }
    // Only the translation is replaced; the node keeps its absolute rotation and scale.
    vantor::core::matrix4 placed = node.getAbsoluteTransformation();
    placed.setTranslation(point);
    // The engine keeps the place through later recomputations of the ancestors' transformations, which the
    // buttons' rectangles are measured after.
    node.setAbsoluteTransformation(placed);
}

// The button index is used unchecked and has to come from AddButton. The HUD keeps a bare pointer
// to the icon, which Release uses to remove it from its parent and then clears.
CHudButtonIconSceneNode* CHud::AddIcon(const Ptr<ISceneNode>& parent, int32_t button) {
    auto* icon = new CHudButtonIconSceneNode(parent);
    icon->updateAbsolutePositionTree(true);
    icon->Setup(m_buttons[static_cast<size_t>(button)].rectangle);
    return icon;
}

// --- Buttons ----------------------------------------------------------------------------------------------

int32_t CHud::AddButton(const char* touchZoneName, const char* idleName, const char* activeName, int32_t frameIndex) {
    TButtonStateNodes button;
    button.idle = FindNode(idleName);
    button.active = FindNode(activeName);
    const Ptr<ISceneNode> touchZone = FindNode(touchZoneName);
    if (touchZone) {
        // The zone's box is measured in absolute coordinates, so its ancestors are brought up to
        // date first. The zone itself is only a measuring aid and is hidden at once.
        UpdateAbsoluteFromRoot(*touchZone);
        touchZone->setVisible(false);
    }
    const CVeskSceneManager* scene = GetVeskSceneManager();
    // With frameIndex -1 the rectangle is the projected box of the touch zone or, without one, of
    // the idle node. An index from 0 up takes a frame of the digit sheet instead. If neither
    // source is available, the rectangle keeps its default and the button is added all the same.
    if (frameIndex == -1 && button.idle && scene != nullptr) {
        ISceneNode& boxNode = touchZone ? *touchZone : *button.idle;
        const vantor::core::aabbox3df box = boxNode.getTransformedBoundingBox();
        // The limits start reversed so that the first corner replaces all four. All eight corners
        // are projected because, seen through the camera, any of them may turn out to be the
        // outermost.
        int32_t left = std::numeric_limits<int32_t>::max();
        int32_t top = std::numeric_limits<int32_t>::max();
        int32_t right = std::numeric_limits<int32_t>::min();
        int32_t bottom = std::numeric_limits<int32_t>::min();
        for (int corner = 0; corner < 8; ++corner) {
            int32_t x = 0;
            int32_t y = 0;
            scene->ProjectToScreen(box.getCorner(corner), x, y, m_camera);
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        button.rectangle = {ClampToInt16(left), ClampToInt16(top), ClampToInt16(right), ClampToInt16(bottom)};
    } else if (frameIndex >= 0) {
        const CSpriteManager* sprites = CSpriteManager::Get();
        const CSprite* sheet = sprites != nullptr ? sprites->GetSprite(kDigitsSprite) : nullptr;
        if (sheet != nullptr && frameIndex < sheet->GetFrameCount()) {
            SSpriteRect frame;
            sheet->GetFrameRect(frame, frameIndex, 0, 0, 0, 0, 0);
            const int64_t w = ScreenWidth;
            const int64_t h = ScreenHeight;
            // Sheet coordinates refer to a 480 by 320 layout. Multiplying before dividing keeps
            // the precision: 125 on an 800 pixel wide screen gives 125 * 800 / 480 = 208, while
            // 125 / 480 would already be 0.
            button.rectangle = {ClampToInt16(frame.left * w / 480), ClampToInt16(frame.top * h / 320),
                                ClampToInt16(frame.right * w / 480), ClampToInt16(frame.bottom * h / 320)};
        }
    }
    m_buttons.push_back(std::move(button));
    // The index is the position in the list. Buttons are never removed one by one, so it stays
    // valid until Release clears the list.
    const auto index = static_cast<int32_t>(m_buttons.size()) - 1;
    SetButtonPressed(index, false);
    return index;
}

// Null for an index out of range, including the -1 that GetButtonIndex gives for an unknown kind.
// The pointer leads into the vector, so it must not be kept across an AddButton call, which may
// move the elements.
const CHud::TButtonStateNodes* CHud::GetButton(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(m_buttons.size()) ? &m_buttons[static_cast<size_t>(index)]
                                                                        : nullptr;
}

void CHud::SetButtonPressed(int32_t index, bool pressed) {
    const TButtonStateNodes* button = GetButton(index);
    if (button == nullptr) {
        return;
    }
    // In this order: the weapons button names one node for both, which ends shown exactly while pressed.
    SetVisible(button->idle, !pressed);
    SetVisible(button->active, pressed);
}

// Hides both states. The button does not stay hidden by itself: the next SetButtonPressed shows
// one of its nodes again, whichever value it is given.
void CHud::HideButton(int32_t index) {
    if (const TButtonStateNodes* button = GetButton(index)) {
        SetVisible(button->idle, false);
        SetVisible(button->active, false);
    }
}

int32_t CHud::GetButtonIndex(int32_t kind) const {
    switch (kind) {
    case kPauseButtonKind:
        return m_pauseButton;
    case kScoresButtonKind:
        return m_scoresButton;
    case kGrenadeButtonKind:
        return m_grenadeButton;
    default:
        return -1;
    }
}

CHudButtonIconSceneNode::SRect CHud::GetButtonRectangle(int32_t index) const {
    const TButtonStateNodes* button = GetButton(index);
    return button != nullptr ? button->rectangle : CHudButtonIconSceneNode::SRect{};
}

// Has to follow Build, which sets the indices and measures the rectangles. The control receives
// the rectangle as it stands at the time of this call, so a later Build needs a new binding.
void CHud::BindButton(CHudButton& control, int32_t kind) {
    const int32_t index = GetButtonIndex(kind);
    const CHudButtonIconSceneNode::SRect rect = GetButtonRectangle(index);
    control.Bind(this, index, CTouchZone::Rect{rect.left, rect.top, rect.right, rect.bottom});
}

// The node has to belong to the HUD's scene, since the HUD camera does the projection from the
// node's last computed transformation. Without a scene manager the result is false and x and y are
// left untouched.
bool CHud::GetNodeScreenPosition(const ISceneNode& node, int32_t& x, int32_t& y) const {
    const CVeskSceneManager* scene = GetVeskSceneManager();
    return scene != nullptr &&
           scene->ProjectToScreen(node.getAbsoluteTransformation().getTranslation(), x, y, m_camera);
}

// --- Visibility -------------------------------------------------------------------------------------------

void CHud::ShowHud(bool shown) {
    // The value is stored even while there is no scene; SetVisible then does nothing, and Build
    // applies the stored value later. The shield, grenade button and weapons setters work the same
    // way.
    m_shown = shown;
    SetVisible(m_rootNode, shown);
}

void CHud::SetShield(bool shown) {
    m_shieldShown = shown;
    SetVisible(FindNode("shield"), shown);
}

void CHud::ShowGrenadeButton(bool shown) {
    m_grenadeButtonShown = shown;
    SetVisible(m_grenadeButtonNode, shown);
}

void CHud::ShowWeapons(bool shown) {
    m_weaponsShown = shown;
    SetVisible(m_weaponsNode, shown);
    SetVisible(m_ammoNode, shown);
}

void CHud::ShowWeaponDisplay(bool shown) {
    if (m_weaponDisplay) {
        m_weaponDisplay->SetNodeVisible(shown);
    }
}

void CHud::ShowIndicator(bool shown) {
    m_indicatorShown = shown;
    if (m_jetPack) {
        m_jetPack->SetActive(shown);
    }
}

void CHud::ShowVehicleDisplay(bool shown) {
    m_vehicleDisplayShown = shown;
    if (m_vehicleBar) {
        m_vehicleBar->SetActive(shown);
    }
}

// --- Bars -------------------------------------------------------------------------------------------------

void CHud::SetBarState(CGameObject* bar, int32_t emptyRow, const char* state, float share) {
    // The bar's clip serves as a gauge: the state selects the look, and the time in the clip shows
    // the share. With a length of 101 and a share of 0.5 the time is 100 * 0.5 = 50. The share is
    // not clamped here, so callers keep it within 0 to 1. A null state means the empty row.
    CStatesSetComponent* states = StatesOf(bar);
    if (states == nullptr) {
        return;
    }
    if (state == nullptr) {
        states->SetState(0, emptyRow, kEmptyStateFlags, kAnyVariant);
        return;
    }
    states->SetStateByName(0, state);
    if (CAnimationComponent* animation = AnimationOf(bar)) {
        const auto last = static_cast<float>(animation->GetLength(0) - 1);
        animation->SetTime(static_cast<int32_t>(last * share));
    }
}

void CHud::SetHealthBar(float value) {
    // Three ranges follow: 0 or less shows the empty row, up to 1 is ordinary health, and above 1
    // the bar shows only the part that a boost adds.
    m_healthValue = value;
    if (value <= 0.0f) {
        SetBarState(m_healthBar.get(), m_healthBarEmptyRow, nullptr, 0.0f);
        return;
    }
    if (value <= 1.0f) {
        SetBarState(m_healthBar.get(), m_healthBarEmptyRow, "Normal", value);
        return;
    }
    CStatesSetComponent* states = StatesOf(m_healthBar.get());
    // The check keeps the index inside kBoostStates. For a kind beyond the table the bar keeps the
    // state it had.
    if (states != nullptr && m_healthBoostKind < kBoostKindCount) {
        states->SetStateByName(0, kBoostStates[m_healthBoostKind]);
    }
    // The boost's share of the bar is its value in per cent; without one the bar stands at its start.
    const CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    const float boost = upgrades != nullptr ? upgrades->GetItemValue(m_healthBoostKind) : 0.0f;
    CAnimationComponent* animation = AnimationOf(m_healthBar.get());
    if (animation != nullptr) {
        const auto last = static_cast<float>(animation->GetLength(0) - 1);
        // With a boost of 20 per cent the value runs from 1.0 to 1.2, so 1.1 gives 0.1 / 0.2, the
        // middle of the clip. A boost of 0 must not reach the division.
        animation->SetTime(boost > 0.0f ? static_cast<int32_t>(last * (value - 1.0f) / (boost / 100.0f)) : 0);
    }
}

void CHud::SetVehicleBar(float value) {
    SetBarState(m_vehicleBar.get(), m_vehicleBarEmptyRow, value <= 0.0f ? nullptr : "Normal", value);
}

void CHud::SetVehicleHealth(float ratio) {
    m_vehicleHealth = ratio;
    SetVehicleBar(ratio);
}

void CHud::SetAmmoBar(float fraction) {
    if (m_ammoBar) {
        m_ammoBar->SetValue(fraction);
    }
}

void CHud::SetTutorialArrows(int32_t kind) {
    m_tutorialArrows = kind;
    if (!m_tutorialObject) {
        return;
    }
    // Kinds 1 and 2 each loop a clip, and 0 hides the arrows. Any other kind is only stored and
    // leaves the node and its animation as they were.
    const char* clip = kind == 1 ? "tutorial_arrows" : kind == 2 ? "tutorial_grenade" : nullptr;
    if (kind == 0) {
        SetVisible(m_tutorialNode, false);
    } else if (clip != nullptr) {
        SetVisible(m_tutorialNode, true);
        if (CAnimationComponent* animation = AnimationOf(m_tutorialObject.get())) {
            animation->PlayByName(clip, 0);
            animation->SetLoop(true);
        }
    }
}

// --- Frame ------------------------------------------------------------------------------------------------

void CHud::Reset(CLevelInterface* view) {
    m_shaking = false;
    m_sway = SHudSway{};
    // The effect is marked stopped first; StopFlashback then hides the picture and tells the view
    // only if the flashback still counts as shown.
    m_flashback.MarkStopped();
    StopFlashback(view);
    m_frost.Reset();
    if (m_damageOverlay) {
        m_damageOverlay->SetActive(false);
    }
}

void CHud::Update(int32_t elapsedMs) {
    // A successful Build guarantees that the parts exist, so they are used here without null
    // checks. The flashback and frost below advance even without a built scene.
    if (m_built) {
        m_healthBar->UpdateMaterials(elapsedMs);
        m_vehicleBar->UpdateMaterials(elapsedMs);
        if (m_tutorialObject) {
            m_tutorialObject->UpdateMaterials(elapsedMs);
        }
        if (m_jetPack->IsActive()) {
            m_jetPack->UpdateMaterials(elapsedMs);
        }
        m_scratches->UpdateMaterials(elapsedMs);
        UpdateDamage(elapsedMs);
    }
    UpdateEffects(elapsedMs);
}

void CHud::UpdateEffects(int32_t elapsedMs) {
    // Taken before the update, so that the step in which the flashback ends still writes its last
    // values to the material.
    const bool running = !m_flashback.IsStopped();
    m_flashback.Update(elapsedMs);
    if (running) {
        ApplyFlashbackParameters();
    }
    m_frost.Update(elapsedMs);
}

void CHud::ApplyFlashbackParameters() {
    if (!m_pictureMaterial) {
        return;
    }
    // This id marks a parameter the picture's material does not have.
    const uint16_t none = 0xFFFF;
    if (m_pictureParameters.useZoom != none) {
        m_pictureMaterial->setParameterFloat(m_pictureParameters.useZoom, 0, m_flashback.GetUseZoom());
    }
    if (m_pictureParameters.zoom != none) {
        m_pictureMaterial->setParameterFloat(m_pictureParameters.zoom, 0, m_flashback.GetZoom());
    }
    if (m_pictureParameters.zoom2 != none) {
        m_pictureMaterial->setParameterFloat(m_pictureParameters.zoom2, 0, m_flashback.GetZoom2());
    }
}

void CHud::StartFlashback(CLevelInterface* view) {
    // A second start while the picture is shown is ignored, so a running flashback is not
    // restarted.
    if (m_flashback.IsShown()) {
        return;
    }
    SetVisible(m_pictureNode, true);
    m_flashback.Start(view);
}

void CHud::ShowFlashbackPicture(const char* textureFile, int32_t durationMs, int32_t fadeInMs, int32_t fadeOutMs) {
    // A picture is accepted only while a flashback is under way, so StartFlashback has to come
    // first.
    if (m_flashback.IsStopped()) {
        return;
    }
    m_flashback.ShowPicture(textureFile, durationMs, fadeInMs, fadeOutMs);
    // ShowPicture comes before this, because GetTexture is asked for the texture of the picture
    // just set.
    if (m_pictureMaterial && m_pictureParameters.sampler != 0xFFFF) {
        m_pictureMaterial->setParameterTexture(m_pictureParameters.sampler, 0, m_flashback.GetTexture());
    }
}

void CHud::StopFlashback(CLevelInterface* view) {
    if (!m_flashback.IsShown()) {
        return;
    }
    SetVisible(m_pictureNode, false);
    m_flashback.Stop(view);
}

void CHud::UpdateDamage(int32_t elapsedMs) {
    // The overlay stands still until m_damageRelease is set; only then do its materials advance,
    // and it is switched off once its state reaches 1. Each ShowDamage clears the flag and so
    // holds the overlay again.
    if (!m_damageRelease || !m_damageOverlay->IsActive()) {
        return;
    }
    m_damageOverlay->UpdateMaterials(elapsedMs);
    const CStatesSetComponent* states = StatesOf(m_damageOverlay.get());
    if (states != nullptr && states->GetCurrentState(0) == 1) {
        m_damageOverlay->SetActive(false);
    }
}

void CHud::ShowDamage(float healthFraction) {
    if (!m_damageOverlay) {
        return;
    }
    m_damageOverlay->SetActive(true);
    if (CStatesSetComponent* states = StatesOf(m_damageOverlay.get())) {
        states->SetState(0, 0, 1, kAnyVariant);
    }
    // Five bands of health; the less is left, the earlier in the clip the overlay starts.
    const float h = healthFraction;
    const float band = h < 0.25f ? 0.0f : h < 0.5f ? 0.25f : h < 0.75f ? 0.5f : h < 1.0f ? 0.75f : 1.0f;
    if (CAnimationComponent* animation = AnimationOf(m_damageOverlay.get())) {
        const auto last = static_cast<float>(animation->GetLayerLength(0) - 1);
        // The starting time stays within the first half of the clip. With health 0.6 the band is
        // 0.5, and with a last time of 100 the overlay starts at 100 * 0.5 * 0.5 = 25; full health
        // starts at 50 and health below 0.25 at 0.
        animation->SetLayerTime(0, static_cast<int32_t>(last * 0.5f * band));
    }
    // A step of zero time applies the state and time just set, since UpdateDamage does not advance
    // the overlay while it is held.
    m_damageOverlay->UpdateMaterials(0);
    m_damageRelease = false;
}

// The frost is the only part of the HUD written to the checkpoint, and LoadCheckpoint reads just
// that back. Anything added to one has to be added to the other in the same order, or the stream
// is read out of step.
bool CHud::SaveCheckpoint(CDataStream& stream) const {
    m_frost.SaveCheckpoint(stream);
    return true;
}

bool CHud::LoadCheckpoint(CDataStream& stream) {
    m_frost.LoadCheckpoint(stream);
    return true;
}

void CHud::SetAmmoText(const char* digits) {
    FillDigits(m_ammoText.get(), digits);
}

void CHud::SetGrenadeCountText(const char* digits) {
    FillDigits(m_grenadeCount.get(), digits);
}

void CHud::PoseRoot(float aspect) {
    // Shake and sway exclude each other: while a shake pose is set, the sway has no effect on the
    // root.
    if (m_shaking) {
        vantor::core::quaternion halfway;
        // Going halfway towards the identity rotation halves the angle, so a shake of 10 degrees
        // turns the HUD by 5.
        halfway.slerp(m_shakeRotation, vantor::core::quaternion(), 0.5f);
        m_rootNode->setRotation(halfway);
        // The shake's position is its jitter, taken from the root's rest place.
        m_rootNode->setPosition(m_rootRestPosition + m_shakePosition);
    } else {
        m_rootNode->setRotation(m_sway.rotation);
        m_rootNode->setPosition(m_rootRestPosition - m_sway.offset);
    }
    if (m_tutorialNode && m_tutorialArrows != 2) {
        m_tutorialNode->setPosition(m_tutorialNode->getPosition());
    }
    // Moves the buttons outwards as the screen gets wider. At an aspect of 1.5, c is 16.7, which
    // puts the weapons at x 174.6, the grenade button at 195.7 and the pause button, on the other
    // side, at -181.1.
    const float c = (aspect - kOffsetBaseAspect) * 100.0f;
    m_weaponsNode->setPosition(vector3df(c + 157.9f, 222.7f, 125.3f));
    m_grenadeButtonNode->setPosition(vector3df(c + 179.0f, 207.4f, 72.9f));
    m_pauseButtonNode->setPosition(vector3df(-c - 164.4f, 222.7f, 125.2f));
}

void CHud::Draw() {
    CVeskSceneManager* scene = GetVeskSceneManager();
    if (!m_built || scene == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : kFourThirds;
    if (const Ptr<ISceneNode> overlay = m_damageOverlay->GetSceneNode()) {
        // Stretches the overlay to cover screens that are not 4:3. An aspect of 1.5 scales x by
        // 1.5 + 1 - 1.333 = 1.167, and 1.25 scales z by 2.333 - 1.25 = 1.083; at exactly 4:3 both
        // stay at 1.
        overlay->setScale(aspect > kFourThirds ? vector3df(aspect + 1.0f - kFourThirds, 1.0f, 1.0f)
                                               : vector3df(1.0f, 1.0f, 7.0f / 3.0f - aspect));
    }
    const CGame* game = GetGameIfCreated();
    // If a game exists, drawing goes on only while its layout variant 3 is active; without a game
    // the HUD is drawn regardless.
    if (game != nullptr && !game->IsLayoutVariantActive(3)) {
        return;
    }
    PoseRoot(aspect);
    // The frost is a separate subtree with its own pass, drawn before the HUD.
    DrawFrost();
    ISceneNode* root = GetSceneRoot();
    root->setVisible(true);
    // PoseRoot has just moved nodes, so the whole tree's transformations are recomputed before it
    // is drawn.
    root->updateAbsolutePositionTree(true);

    // The world's camera is kept and put back after the pass, so that later drawing does not go
    // through the HUD camera.
    const Ptr<vantor::scene::ICameraSceneNode> worldCamera = scene->getActiveCamera();
    scene->setActiveCamera(m_camera);
    m_camera->setAspect(aspect);
    vantor::video::IVideoDriver* driver = scene->getVideoDriver();
    if (driver != nullptr) {
        // Remembers the driver's setting so that the feature is switched off afterwards only if it
        // was off before.
        const bool featureWasOn = (driver->getFeatures() & kDrawFeature) != 0;
        driver->enableFeatures(kDrawFeature, true);
        scene->DrawSubtree(root);
        if (!featureWasOn) {
            driver->enableFeatures(kDrawFeature, false);
        }
    }
    scene->setActiveCamera(worldCamera);
    root->setVisible(false);
}

void CHud::DrawFrost() {
    CGameObject* frost = m_frost.GetObject();
    CVeskSceneManager* scene = GetVeskSceneManager();
    const Ptr<ISceneNode> node = frost != nullptr ? frost->GetSceneNode() : nullptr;
    // Nothing is drawn unless the effect is running and its node exists, so the camera and
    // visibility changes below happen only for a real pass.
    if (!m_frost.IsRunning() || scene == nullptr || !node) {
        return;
    }
    // The frost stays hidden from the world's pass and shows only through the HUD camera.
    const Ptr<vantor::scene::ICameraSceneNode> worldCamera = scene->getActiveCamera();
    node->setVisible(true);
    node->updateAbsolutePositionTree(true);
    scene->setActiveCamera(m_camera);
    scene->DrawSubtree(node.get());
    scene->setActiveCamera(worldCamera);
    node->setVisible(false);
}

// --- Sway -------------------------------------------------------------------------------------------------

void CHud::UpdateSway(const vector3df& position, const vector3df& direction) {
    m_sway.Update(position, direction);
}

void CHud::SetShakePose(const vector3df& position, const vantor::core::quaternion& rotation) {
    m_shakePosition = position;
    // For a unit quaternion the conjugate is the inverse, so the HUD turns against the given
    // rotation.
    m_shakeRotation = rotation.getConjugate();
    m_shaking = true;
}

// PoseRoot goes back to the sway after this. Only yaw and pitch are zeroed; the sway's other
// values remain until UpdateSway or Reset.
void CHud::ClearShake() {
    m_shaking = false;
    m_sway.yaw = 0.0f;
    m_sway.pitch = 0.0f;
}

// --- Destruction ------------------------------------------------------------------------------------------

void CHud::Release() {
    // Also runs after a build that failed half way and again from the destructor, so each step
    // tolerates members that are already empty.
    for (CHudButtonIconSceneNode** icon : {&m_weaponsIcon, &m_grenadeIcon}) {
        if (*icon != nullptr) {
            (*icon)->remove();
            *icon = nullptr;
        }
    }
    m_camera = nullptr;
    m_rootNode = nullptr;
    m_weaponsNode = nullptr;
    m_grenadeButtonNode = nullptr;
    m_ammoNode = nullptr;
    m_tutorialNode = nullptr;
    for (Ptr<CHudQuadBatchSceneNode>* batch : {&m_ammoText, &m_grenadeCount}) {
        if (*batch) {
            (*batch)->remove();
            *batch = nullptr;
        }
    }
    // The entries hold references to idle and active nodes, which are let go before the objects
    // those nodes belong to are destroyed.
    m_buttons.clear();
    DetachAndDestroy(m_healthBar);
    DetachAndDestroy(m_vehicleBar);
    DetachAndDestroy(m_jetPack);
    DetachAndDestroy(m_scratches);
    // The ammo bar hangs under a node of the weapon display, so it is removed before the display
    // is destroyed.
    if (m_ammoBar) {
        m_ammoBar->remove();
        m_ammoBar = nullptr;
    }
    DetachAndDestroy(m_weaponDisplay);
    DetachAndDestroy(m_damageOverlay);
    // Comes after the parts, because each of them was given this object as its host.
    DetachAndDestroy(m_hudObject);
    DetachAndDestroy(m_tutorialObject);
    m_pictureMaterial = nullptr;
    m_pictureParameters = SPictureParameters{};
    m_pictureNode = nullptr;
    m_built = false;
}

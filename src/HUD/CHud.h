#pragma once

#include "HUD/CHudButtonIconSceneNode.h"
#include "HUD/CHudFlashback.h"
#include "HUD/CHudFrost.h"
#include "HUD/HudSway.h"

#include "Level/SHudVehicleAim.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDataStream;
class CHudButton;
class CGameObject;
class CLevelInterface;
class CGameObjectManager;
class CHudQuadBatchSceneNode;
class CHudSceneNode;

namespace vantor::scene {
class ICameraSceneNode;
class ISceneNode;
} // namespace vantor::scene
namespace vantor::video {
class CMaterial;
}

// The 3-D HUD of a running level: the scene of the HUD object (template 1041) seen through a camera of its own
// and drawn over the world once a frame. It holds the weapon and ammunition display, the health and vehicle
// bars, the jet-pack indicator, the grenade, pause and scores buttons with their touch rectangles, the tutorial
// arrows and the screen effects. The scene's root is hidden except inside Draw, so the world never draws it.
// Before Build (or when Build fails) it keeps only what it is told and draws nothing.
class CHud {
public:
    // The part objects Build makes from the level's library.
    static constexpr int32_t kHudTemplateId = 1041;
    static constexpr int32_t kTutorialTemplateId = 1044;
    static constexpr int32_t kJetPackTemplateId = 3023;
    static constexpr int32_t kHealthBarTemplateId = 3024;
    static constexpr int32_t kScratchesTemplateId = 3025;
    static constexpr int32_t kWeaponDisplayTemplateId = 3026;
    static constexpr int32_t kDamageOverlayTemplateId = 3036;
    static constexpr int32_t kVehicleBarTemplateId = 50040;
    // The HUD's texture, also written by the sample bundle.
    static constexpr const char* kTextureFile = "vq_hud.tga";
    static constexpr const char* kDigitsSprite = "hud3d.bsprite";
    // GetButtonIndex kinds.
    static constexpr int32_t kPauseButtonKind = 0;
    static constexpr int32_t kScoresButtonKind = 1;
    static constexpr int32_t kGrenadeButtonKind = 2;
    // The weapons button is the first button Build adds.
    static constexpr int32_t kWeaponsButtonIndex = 0;
    // The health bar's over-full states by boost kind.
    static constexpr int32_t kBoostKindCount = 3;
    // The video driver's feature bit the HUD is drawn with (batching).
    static constexpr uint32_t kDrawFeature = 2;

    // One button: the nodes shown while released and while pressed, and its touch rectangle in pixels.
    struct TButtonStateNodes {
        vantor::Ptr<vantor::scene::ISceneNode> idle;
        vantor::Ptr<vantor::scene::ISceneNode> active;
        CHudButtonIconSceneNode::SRect rectangle;
    };

    CHud();
    ~CHud();
    CHud(const CHud&) = delete;
    CHud& operator=(const CHud&) = delete;

    // Builds the HUD from the HUD object and, when given, the tutorial object; the part objects come from the
    // library. False with a log line, the HUD staying undrawn, when the HUD object, its camera, a required node
    // ("Dummy_hud", "weapons", "grenade_button", "pause_button", "ammo", "hud_display" with a mesh, "ammo_bar")
    // or a part template is missing. Builds once.
    bool Build(CGameObjectManager& library, std::unique_ptr<CGameObject> hudObject,
               std::unique_ptr<CGameObject> tutorialObject);
    bool IsBuilt() const { return m_built; }
    // The effects back to rest (the level's restart and the player's respawn call it too): a running
    // flashback ends and gives the view (may be null) its controls back.
    void Reset(CLevelInterface* view);
    // Per frame: the bars' and parts' materials, then the effects.
    void Update(int32_t elapsedMs);
    // Draws the HUD's scene over what is drawn, with its own camera; the root is hidden again afterwards.
    void Draw();

    // --- Visibility ----------------------------------------------------------------------------------------
    void ShowHud(bool shown);
    bool IsShown() const { return m_shown; }
    // The "shield" node below the HUD object's root, when it has one.
    void SetShield(bool shown);
    bool IsShieldShown() const { return m_shieldShown; }
    void ShowGrenadeButton(bool shown);
    void ShowGrenadeButtonTwin(bool shown) { ShowGrenadeButton(shown); }
    bool IsGrenadeButtonShown() const { return m_grenadeButtonShown; }
    // The weapons node and the ammunition node.
    void ShowWeapons(bool shown);
    bool AreWeaponsShown() const { return m_weaponsShown; }
    void ShowWeaponDisplay(bool shown);
    // The jet-pack indicator object, activated or deactivated.
    void ShowIndicator(bool shown);
    bool IsIndicatorShown() const { return m_indicatorShown; }
    // The multiplayer target indicator, and whether it is busy playing out.
    void ShowTargetIndicator(bool shown) { m_targetIndicatorShown = shown; }
    bool IsTargetIndicatorShown() const { return m_targetIndicatorShown; }
    void SetTargetIndicatorBusy(bool busy) { m_targetIndicatorBusy = busy; }
    bool IsTargetIndicatorBusy() const { return m_targetIndicatorBusy; }
    // The vehicle bar object, activated while the player sits in a vehicle.
    void ShowVehicleDisplay(bool shown);
    bool IsVehicleDisplayShown() const { return m_vehicleDisplayShown; }

    // --- Buttons ---------------------------------------------------------------------------------------------
    // Appends a button of the named nodes (any name may be null) and returns its index. frameIndex -1 takes the
    // rectangle from the projected box of the touch zone (or of the idle node); another frame takes that frame
    // of "hud3d.bsprite" scaled from 480 x 320; otherwise the rectangle stays zero.
    int32_t AddButton(const char* touchZone, const char* idle, const char* active, int32_t frameIndex);
    // Pressed shows the active node over a hidden idle node; released the reverse. Indices outside the buttons
    // are ignored (a negative one is a caller's way of saying none).
    void SetButtonPressed(int32_t index, bool pressed);
    void HideButton(int32_t index);
    // Kind 0 the pause button, 1 the scores button, 2 the grenade button, other kinds -1.
    int32_t GetButtonIndex(int32_t kind) const;
    // The button's touch rectangle; a zero one for an index outside the buttons.
    CHudButtonIconSceneNode::SRect GetButtonRectangle(int32_t index) const;
    // Binds the touch control to the HUD button of the kind (0 pause, 1 scores, 2 grenade) and its rectangle.
    void BindButton(CHudButton& control, int32_t kind);
    int32_t GetButtonCount() const { return static_cast<int32_t>(m_buttons.size()); }
    const TButtonStateNodes* GetButton(int32_t index) const;

    const vantor::Ptr<vantor::scene::ISceneNode>& GetWeaponsNode() const { return m_weaponsNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetGrenadeButtonNode() const { return m_grenadeButtonNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetPauseButtonNode() const { return m_pauseButtonNode; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetRootNode() const { return m_rootNode; }
    vantor::scene::ISceneNode* GetSceneRoot() const;
    const vantor::Ptr<vantor::scene::ICameraSceneNode>& GetCamera() const { return m_camera; }
    CHudButtonIconSceneNode* GetWeaponsIcon() const { return m_weaponsIcon; }
    CHudButtonIconSceneNode* GetGrenadeIcon() const { return m_grenadeIcon; }
    CHudQuadBatchSceneNode* GetAmmoText() const { return m_ammoText.get(); }
    CHudQuadBatchSceneNode* GetGrenadeCount() const { return m_grenadeCount.get(); }
    // The ammunition text and the grenade count: digit strings of "hud3d.bsprite" on their HUD nodes.
    void SetAmmoText(const char* digits);
    void SetGrenadeCountText(const char* digits);
    // The node's absolute translation through the HUD camera, in screen pixels; false when it does not land.
    bool GetNodeScreenPosition(const vantor::scene::ISceneNode& node, int32_t& x, int32_t& y) const;

    // --- Bars ------------------------------------------------------------------------------------------------
    // At most 0 the "Empty" row; up to 1 "Normal" at that share of the clip; above 1 the boost state.
    void SetHealthBar(float value);
    // At most 0 the "Empty" row, else "Normal" at that share of the clip.
    void SetVehicleBar(float value);
    // The armour bar's value, 0 (none) to 1 (full); kept for the bar's owner to show.
    void SetArmourBar(float value) { m_armourValue = value; }
    float GetArmourValue() const { return m_armourValue; }
    // The last value handed to the health bar.
    float GetHealthValue() const { return m_healthValue; }
    void SetAmmoBar(float fraction);
    void SetHealthBoostKind(uint8_t kind) { m_healthBoostKind = kind; }
    uint8_t GetHealthBoostKind() const { return m_healthBoostKind; }
    // The vehicle's health as a share of its maximum, kept and shown on the vehicle bar.
    void SetVehicleHealth(float ratio);
    float GetVehicleHealth() const { return m_vehicleHealth; }
    bool IsVehicleHealthEmpty() const { return m_vehicleHealth <= 0.0f; }
    // The vehicle gun's crosshair and aim rectangle.
    void SetVehicleAim(const SHudVehicleAim& aim) { m_vehicleAim = aim; }
    const SHudVehicleAim& GetVehicleAim() const { return m_vehicleAim; }
    // 0 none, 1 the arrows, 2 the grenade arrows (on the tutorial object).
    void SetTutorialArrows(int32_t kind);
    int32_t GetTutorialArrows() const { return m_tutorialArrows; }

    CGameObject* GetHealthBar() const { return m_healthBar.get(); }
    CGameObject* GetVehicleBar() const { return m_vehicleBar.get(); }
    CGameObject* GetJetPackIndicator() const { return m_jetPack.get(); }
    CGameObject* GetScratches() const { return m_scratches.get(); }
    CGameObject* GetWeaponDisplay() const { return m_weaponDisplay.get(); }
    CGameObject* GetDamageOverlay() const { return m_damageOverlay.get(); }
    CGameObject* GetHudObject() const { return m_hudObject.get(); }
    CHudSceneNode* GetAmmoBar() const { return m_ammoBar.get(); }
    int32_t GetHealthBarEmptyRow() const { return m_healthBarEmptyRow; }
    int32_t GetVehicleBarEmptyRow() const { return m_vehicleBarEmptyRow; }
    const vantor::Ptr<vantor::video::CMaterial>& GetPictureMaterial() const { return m_pictureMaterial; }
    // The picture material's texture sampler and its "fZoom", "fZoom2" and "fUseZoom" parameters; 0xFFFF for
    // those its renderer lacks.
    struct SPictureParameters {
        uint16_t sampler = 0xFFFF;
        uint16_t zoom = 0xFFFF;
        uint16_t zoom2 = 0xFFFF;
        uint16_t useZoom = 0xFFFF;
    };
    const SPictureParameters& GetPictureParameters() const { return m_pictureParameters; }

    // --- Sway and shake -------------------------------------------------------------------------------------
    // Each frame the camera's position and unit view direction: the HUD lags behind turns and moves.
    void UpdateSway(const vantor::core::vector3df& position, const vantor::core::vector3df& direction);
    const SHudSway& GetSway() const { return m_sway; }
    // The camera shake lends the HUD its pose (the rotation is kept conjugated) while it shakes; clearing it
    // also stills the sway's lean.
    void SetShakePose(const vantor::core::vector3df& position, const vantor::core::quaternion& rotation);
    void ClearShake();
    bool IsShaking() const { return m_shaking; }
    const vantor::core::quaternion& GetShakeRotation() const { return m_shakeRotation; }

    // --- Flashback, frost and damage -----------------------------------------------------------------------
    // The flashback picture shown (the view saves its controls and hides them) or hidden (the view gets them
    // back); the view may be null.
    void StartFlashback(CLevelInterface* view);
    void StopFlashback(CLevelInterface* view);
    bool IsFlashbackStopped() const { return m_flashback.IsStopped(); }
    // Only while the flashback runs: the picture's texture goes to the picture material and its timing
    // starts again.
    void ShowFlashbackPicture(const char* textureFile, int32_t durationMs, int32_t fadeInMs, int32_t fadeOutMs);
    // The damage overlay after a hit: the less health is left (fraction of the maximum), the earlier in its
    // clip it starts. It stays until released and its state has moved on to row 1.
    void ShowDamage(float healthFraction);
    void ReleaseDamage() { m_damageRelease = true; }
    bool IsDamageReleased() const { return m_damageRelease; }
    // The frost record of a checkpoint: running, the factor, layer 0's speed and time (big-endian); nothing
    // without a frost object. Both answer true.
    bool SaveCheckpoint(CDataStream& stream) const;
    bool LoadCheckpoint(CDataStream& stream);

    // The two effects level scripts drive: the frost overlay and the flashback picture.
    CHudFrost& GetFrost() { return m_frost; }
    CHudFlashback& GetFlashback() { return m_flashback; }
    void UpdateEffects(int32_t elapsedMs);

private:
    // Build's steps over the scene and over the part objects.
    bool BuildScene(CGameObjectManager& library);
    bool BuildParts(CGameObjectManager& library);
    std::unique_ptr<CGameObject> MakePart(CGameObjectManager& library, int32_t templateId,
                                          const vantor::Ptr<vantor::scene::ISceneNode>& parent);
    vantor::Ptr<vantor::scene::ISceneNode> FindNode(const char* name) const;
    // Moves the node's absolute place onto the plane through it (normal (0, 1, 0)) under the screen point.
    void PlaceNodeOnScreenPoint(int32_t x, int32_t y, vantor::scene::ISceneNode& node) const;
    CHudButtonIconSceneNode* AddIcon(const vantor::Ptr<vantor::scene::ISceneNode>& parent, int32_t button);
    void SetBarState(CGameObject* bar, int32_t emptyRow, const char* state, float share);
    void PoseRoot(float aspect);
    // The picture material takes the flashback's zoom values.
    void ApplyFlashbackParameters();
    void UpdateDamage(int32_t elapsedMs);
    // The frost's node drawn through the HUD camera.
    void DrawFrost();
    // Detaches and destroys what Build made, in the destruction order.
    void Release();

    // Part objects.
    std::unique_ptr<CGameObject> m_jetPack;
    std::unique_ptr<CGameObject> m_healthBar;
    std::unique_ptr<CGameObject> m_vehicleBar;
    std::unique_ptr<CGameObject> m_scratches;
    std::unique_ptr<CGameObject> m_weaponDisplay;
    vantor::Ptr<CHudSceneNode> m_ammoBar;
    std::unique_ptr<CGameObject> m_damageOverlay;
    int32_t m_healthBarEmptyRow = -1;
    int32_t m_vehicleBarEmptyRow = -1;
    float m_healthValue = 0.0f;
    float m_armourValue = 0.0f;
    uint8_t m_healthBoostKind = 0;

    // The scene.
    std::unique_ptr<CGameObject> m_hudObject;
    vantor::Ptr<vantor::scene::ICameraSceneNode> m_camera;
    vantor::Ptr<vantor::scene::ISceneNode> m_rootNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_weaponsNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_ammoNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_grenadeButtonNode;
    vantor::Ptr<vantor::scene::ISceneNode> m_pauseButtonNode;
    std::unique_ptr<CGameObject> m_tutorialObject;
    vantor::Ptr<vantor::scene::ISceneNode> m_tutorialNode;
    // Kept alive by their parents' child lists.
    CHudButtonIconSceneNode* m_weaponsIcon = nullptr;
    CHudButtonIconSceneNode* m_grenadeIcon = nullptr;
    vantor::Ptr<CHudQuadBatchSceneNode> m_ammoText;
    vantor::Ptr<CHudQuadBatchSceneNode> m_grenadeCount;
    vantor::core::vector3df m_rootRestPosition;
    std::vector<TButtonStateNodes> m_buttons;
    int32_t m_weaponsButton = -1;
    int32_t m_grenadeButton = -1;
    int32_t m_pauseButton = -1;
    int32_t m_scoresButton = -1;
    int32_t m_leftArrowButton = -1;
    int32_t m_rightArrowButton = -1;
    int32_t m_tutorialArrows = 0;
    vantor::Ptr<vantor::scene::ISceneNode> m_pictureNode;
    vantor::Ptr<vantor::video::CMaterial> m_pictureMaterial;
    SPictureParameters m_pictureParameters;
    bool m_built = false;

    // The pose the shake and the sway write.
    vantor::core::vector3df m_shakePosition;
    vantor::core::quaternion m_shakeRotation;
    bool m_shaking = false;
    SHudSway m_sway;
    bool m_damageRelease = false;

    CHudFrost m_frost;
    CHudFlashback m_flashback;

    // What the level was told, kept with or without a scene.
    bool m_shown = true;
    bool m_shieldShown = true;
    bool m_grenadeButtonShown = true;
    bool m_weaponsShown = true;
    bool m_indicatorShown = true;
    bool m_vehicleDisplayShown = false;
    float m_vehicleHealth = 0.0f;
    SHudVehicleAim m_vehicleAim;
    bool m_targetIndicatorShown = false;
    bool m_targetIndicatorBusy = false;
};

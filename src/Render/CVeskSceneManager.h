#pragma once

#include "Render/CGlobalRootSceneNode.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/line3d.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/SSceneNodeEntries.h"
#include "vantor/scene/SViewFrustum.h"

#include <functional>
#include <cstdint>
#include <vector>

class CPostEffectManager;
struct TGameDataLightMat;

namespace vantor::video {
class CMaterialRenderer;
}

// The game's scene manager: the one instance through which every frame of the 3-D world is culled and drawn.
// It keeps the engine's scene graph, cameras, scene files and attributes but replaces the engine's frame:
//
// - culling goes through the current view frusta (by default the camera's, held by the "GlobalRoot" node
//   below the engine's root; below a zone those its portals leave visible) with the game's culler;
// - registration files nodes that carry a TGameData record by their render marks into lists of its own:
//   first-person foreground objects, objects drawn after the screen copy, ground layers, character shadow
//   planes and the lights that become the driver's dynamic lights; everything else goes to the engine's lists;
// - the lists are drawn in the game's order: camera, dynamic lights, pass 2, ground layers with shadow planes
//   and trails, solid entries (nearer distance bands first, each with its own light parameters, UpdateLights),
//   the second solid list, skies whose draws test depth (RegisterSkyBehindSolids: only the pixels no solid
//   covers are shaded), stencil shadows with the shadow quad, pass 7, transparent entries back to front;
// - the post-effect chain wraps the drawing, and the foreground (wider field of view, depth range [0, 0.001])
//   and the screen-copy objects are drawn around its first pass.
//
// What the frame asks of the running level goes through its host (ISceneFrameHost); without one the frame runs
// without it. Everything runs on the game thread.
class CVeskSceneManager : public vantor::scene::CSceneManager {
public:
    // The foreground's default field-of-view offset: 20 degrees.
    static constexpr float kForegroundFovOffset = 0.34906584f;
    // The depth range the foreground is drawn in, in front of everything else.
    static constexpr float kForegroundDepthFar = 0.001f;
    // The current pass between frames and after the world is drawn.
    static constexpr int32_t kNoPass = vantor::scene::ESNRP_NONE;

    // The culler is the game's (CVeskSceneGraphCuller). Makes the "GlobalRoot" node under the engine's root.
    CVeskSceneManager(vantor::video::IVideoDriver* driver, vantor::io::IFileSystem* fileSystem,
                      vantor::scene::ICuller* culler);
    ~CVeskSceneManager() override;

    // One frame with the main driver: camera set-up and culling from start (the root when null) unless
    // skipCulling, the post-effect start, the lists, the queued lines, the foreground and screen-copy lists
    // around the first post-effect pass, and the rest of the chain.
    void DrawAll(vantor::scene::ISceneNode* start, bool skipCulling);
    // Files one render item of a node (see the class comment); true when a list took it. key is the sort key,
    // vantor::scene::kNodeRenderingLayer asking for the node's rendering layer; extra is the engine's sort point.
    bool RegisterNodeForRendering(vantor::scene::ISceneNode* node, const void* ignored,
                                  vantor::video::CMaterial* material, void* renderData, int32_t pass,
                                  const vantor::core::vector3df* extra, int32_t key);
    // The culler walks from start (the root when null) and registers what it keeps.
    void CullAndRegister(vantor::scene::ISceneNode* start);
    // The active camera registers itself and its position is stored; the global root takes its frustum, the
    // host its frustum (zones) and the camera itself; the global shader parameter "WCameraDir" gets its view
    // direction.
    void SetupCamera();
    // Draws every list in the game's order; with keepLists false (the frame's own call) each is emptied after
    // it is drawn.
    void RenderLists(vantor::video::IVideoDriver* driver, bool keepLists);
    // The two list groups drawn around the first post-effect pass. Screen-copy lists are discarded undrawn when
    // the screen copy is off.
    void RenderScreenCopyLists(bool screenCopyOn);
    void RenderForegroundLists();
    // Culls and draws one subtree with the active camera and the current driver, without the game's frame
    // around it (3-D previews of the HUD and menus; callers set the preview mode around it). Nodes that land in
    // the foreground or screen-copy lists stay there until the next frame handles them.
    void DrawSubtree(vantor::scene::ISceneNode* node);
    // The engine's clear, keeping the global root (its children go) and forgetting the current frusta.
    void Clear();
    // Empties the camera list.
    void ClearLightLists();
    // The point's position in the current viewport in pixels, from its top-left corner with y downward, seen by
    // the camera (the active one when null). False with (-1, -1) when there is no camera or viewport, or when the
    // point lies behind the camera and allowBehind is off; with it on, such a point lands mirrored left to right
    // below the screen's bottom (y at least 1.5 heights), so that edge markers point downward.
    bool ProjectToScreen(const vantor::core::vector3df& point, int32_t& x, int32_t& y,
                         const vantor::Ptr<vantor::scene::ICameraSceneNode>& camera = nullptr,
                         bool allowBehind = false) const;
    // The line through a screen point (pixels from the viewport's top-left corner, y downward) from the camera
    // to the far plane, found from the far corners of the camera's frustum; an orthogonal camera starts it on
    // the camera plane below the point. A null camera takes the active one and leaves it in camera. The zero
    // line when there is no camera or viewport.
    void GetRayFromScreenPoint(vantor::core::line3df& line, const vantor::core::vector2d<int32_t>& point,
                               vantor::Ptr<vantor::scene::ICameraSceneNode>& camera) const;

    // The game's list renderer: as the engine's, but every entry's material gets the entry's light parameters
    // (UpdateLights) right before the entry is drawn.
    void renderListLocal(int32_t pass, std::vector<vantor::scene::SDefaultNodeEntry>& list, bool clear);
    // Fills the light parameters of the entry's material its shader declares: "SpecDirection" and "SpecColor"
    // from the irradiance at the node, "RimFactor" from its camera distance, and "L0_Pos", "L0_PosW", "L0_Att",
    // "L0_LScale" and "L0_Color" from the frame's light nearest it (or a blend of the two nearest). Nothing in
    // preview mode or without a material.
    void UpdateLights(const vantor::scene::SDefaultNodeEntry& entry);
    // The ids of the light parameters a material renderer declares, looked up by name;
    // CMaterialRenderer::kNoParameter for those it does not declare.
    struct SLightParameterIds {
        explicit SLightParameterIds(const vantor::video::CMaterialRenderer& renderer);

        uint16_t specDirection;
        uint16_t specColor;
        uint16_t rimFactor;
        uint16_t position;
        uint16_t worldPosition;
        uint16_t attenuation;
        uint16_t lightScale;
        uint16_t color;
    };
    // UpdateLights with the ids of the entry material's renderer already looked up.
    void UpdateLights(const vantor::scene::SDefaultNodeEntry& entry, const SLightParameterIds& ids);

    // The culling test of a world box by culling type (see the source); true means not drawn.
    bool IsBoxCulled(const vantor::core::aabbox3df& box, uint32_t cullingType) const;
    bool IsNodeCulled(vantor::scene::ISceneNode& node) const;

    // While set, UpdateLights leaves materials alone.
    void SetPreviewMode(bool on) { m_previewMode = on; }
    bool IsPreviewMode() const { return m_previewMode; }
    // The view frusta culling tests against; the array belongs to the node that set it (the global root or a
    // zone). Null until a node sets it.
    void SetCurrentZone(const std::vector<vantor::scene::SViewFrustum>* frusta) { m_currentFrusta = frusta; }
    const std::vector<vantor::scene::SViewFrustum>* GetCurrentFrusta() const { return m_currentFrusta; }

    CGlobalRootSceneNode* GetGlobalRoot() const { return m_globalRoot.get(); }
    vantor::scene::ISceneNode* GetRootNode() const { return getRootSceneNode(); }

    // Draws the frame as DrawAll does with the screen-copy passes on, whatever its nodes need, then runs
    // each post effect once over it: their materials, batch layouts and the driver's shaders are made
    // before a frame needs them. What it draws goes where the frame goes (the screen).
    // drawInTarget, when given, draws more into the post effects' target after the warm-up frame's lists.
    void WarmUpPostEffects(const std::function<void()>& drawInTarget = {});

    // What the frame's registration found so far.
    bool NeedsScreenCopy() const { return m_needsScreenCopy; }
    bool IsPostFirst() const { return m_postFirst; }
    const std::vector<vantor::scene::SDefaultNodeEntry>& GetForegroundList() const { return m_foregroundList; }
    const std::vector<vantor::scene::SDefaultNodeEntry>& GetForegroundTransparentList() const {
        return m_foregroundTransparentList;
    }
    const std::vector<vantor::scene::SDefaultNodeEntry>& GetScreenCopyList() const { return m_screenCopyList; }
    const std::vector<vantor::scene::SDefaultNodeEntry>& GetScreenCopyTransparentList() const {
        return m_screenCopyTransparentList;
    }
    const std::vector<vantor::scene::SDrawLayerDistanceNodeEntry>& GetGameLightList() const { return m_gameLightList; }
    const std::vector<vantor::scene::SDefaultNodeEntry>& GetGroundLayerList() const { return m_groundLayerList; }
    const std::vector<vantor::scene::SDefaultNodeEntry>& GetShadowPlaneList() const { return m_shadowPlaneList; }
    // Files a sky that is drawn after the solid lists: its draws test depth, so the depth test rejects every
    // pixel a solid already covers before it is shaded (drawn first, the sky would be shaded under them all).
    void RegisterSkyBehindSolids(vantor::scene::ISceneNode* node);
    const std::vector<vantor::scene::SUnsortedNodeEntry>& GetSkyBehindSolidsList() const {
        return m_skyBehindSolidsList;
    }

    // The inverse view-projection matrix of the last frame's world, which the post effects read.
    static const vantor::core::matrix4& GetInverseViewProjection();
    // Occlusion culling: on from start-up; while on, culling type 2 asks the host's occluders.
    static void SetOcclusionCullingEnabled(bool on);
    static bool IsOcclusionCullingEnabled();

    // The engine's slots of the same meaning.
    bool registerNodeForRendering(vantor::scene::ISceneNode* node, const void* context,
                                  vantor::video::CMaterial* material, void* renderData, int32_t pass,
                                  const vantor::core::vector3df* point, int32_t sortKey) override {
        return RegisterNodeForRendering(node, context, material, renderData, pass, point, sortKey);
    }
    // The third argument of the engine's frame is not used: the frame empties its lists.
    void drawAll(vantor::scene::ISceneNode* start, bool skipCulling, bool /*clearLists*/) override {
        DrawAll(start, skipCulling);
    }
    void setupActiveCamera() override { SetupCamera(); }
    void renderLists(vantor::video::IVideoDriver* driver, bool clearLists) override {
        RenderLists(driver, !clearLists);
    }
    void clear() override { Clear(); }

private:
    // The list of a foreground (flag 0x01) or screen-copy registration by pass; null for other passes.
    std::vector<vantor::scene::SDefaultNodeEntry>* MarkedList(uint32_t flags, vantor::video::CMaterial* material,
                                                              int32_t pass);
    void DrawGroundLayers();
    void DrawShadows(vantor::video::IVideoDriver* driver);
    // Registers the active camera again and draws the camera list, so that the driver takes its projection.
    void RedrawCamera();
    void StartPostEffects();
    // The point UpdateLights chooses lights for: the centre of the batch the entry draws for a batch scene node
    // (render data: the batch), otherwise the centre of the node's world box.
    static vantor::core::vector3df LightSelectionPoint(const vantor::scene::SDefaultNodeEntry& entry,
                                                       const vantor::core::vector3df& nodeCentre);
    // The light scan of UpdateLights.
    struct SChosenLights;
    SChosenLights ChooseLights(const vantor::core::vector3df& point, const TGameDataLightMat* record) const;

    vantor::Ptr<CGlobalRootSceneNode> m_globalRoot;
    const std::vector<vantor::scene::SViewFrustum>* m_currentFrusta = nullptr;
    bool m_previewMode = false;
    std::vector<vantor::scene::SDefaultNodeEntry> m_screenCopyList;
    std::vector<vantor::scene::SDefaultNodeEntry> m_screenCopyTransparentList;
    std::vector<vantor::scene::SDefaultNodeEntry> m_foregroundList;
    std::vector<vantor::scene::SDefaultNodeEntry> m_foregroundTransparentList;
    std::vector<vantor::scene::SDrawLayerDistanceNodeEntry> m_gameLightList;
    std::vector<vantor::scene::SDefaultNodeEntry> m_groundLayerList;
    std::vector<vantor::scene::SDefaultNodeEntry> m_shadowPlaneList;
    std::vector<vantor::scene::SUnsortedNodeEntry> m_skyBehindSolidsList;
    bool m_needsScreenCopy = false;
    bool m_postFirst = false;
    // Set while WarmUpPostEffects draws.
    bool m_forceScreenCopy = false;
    const std::function<void()>* m_warmUpDraw = nullptr;
    // Handed to the list renderers as their "empty afterwards" argument; stays 1.
    bool m_clearListsAfterRender = true;
    // The post-effect manager of the frame in progress; null when the frame runs without post effects.
    CPostEffectManager* m_framePostEffects = nullptr;
};

// The game scene manager of the running engine device; null without one.
CVeskSceneManager* GetVeskSceneManager();
// The global root of the running game scene manager; null without one.
vantor::scene::ISceneNode* GetGlobalRootNode();
// Makes the node a child of the scene's root node, taking it from its former parent (a body or hand it
// hung on); without a game scene manager it only leaves its parent.
void AddToSceneRoot(const vantor::Ptr<vantor::scene::ISceneNode>& node);

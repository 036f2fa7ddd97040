// The 3-D menu scene of the menu manager: the menu camera, the display nodes the screens' cards are shown
// on, the per-frame card pass and the background, the touch ray and the screen placements.
#include "Menu/CMenuManager.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CPainter2D.h"
#include "Menu/CMenuCamera.h"
#include "Menu/CMenuObject3d.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreenDummy.h"
#include "Menu/CRTTMenuObject.h"
#include "Render/CUnlitQuadSceneNode.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/CDevice.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>
#include <utility>

namespace {
// A card at this alpha or below is not drawn.
constexpr uint32_t kHiddenCardAlpha = 10;
// The black behind a pop-up at full opacity.
constexpr float kPopupDimming = 160.0f;
// In radians: a quarter of pi, or 45 degrees.
constexpr float kMenuCameraFov = 0.7853982f;

// The alpha is the top byte, so 0x80FFFFFF gives 128. The colour is unsigned, which keeps the
// result within 0 to 255.
uint32_t AlphaOf(const CUnlitQuadSceneNode& node) {
    return node.GetColor() >> 24;
}

vantor::video::IVideoDriver* EngineDriver() {
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? device->getVideoDriver() : nullptr;
}

// The fixed ratio covers a screen height that is not set yet and would otherwise be a divisor of
// zero.
float DisplayAspect() {
    return ScreenHeight > 0 ? static_cast<float>(ScreenWidth) / static_cast<float>(ScreenHeight) : 1.5f;
}

// Steps a round-robin index back by one, from 0 to the last entry.
void StepBack(int32_t& index, size_t count) {
    // An empty list keeps its index; wrapping it would leave -1 behind.
    if (count == 0) {
        return;
    }
    // With four entries, 0 goes to 3 and 3 goes to 2.
    index = index == 0 ? static_cast<int32_t>(count) - 1 : index - 1;
}

// Swaps the two entries handed out last and steps the index back (RecycleDisplayNode).
template <class T> void RecycleLast(std::vector<T>& list, int32_t& next) {
    const auto count = static_cast<int32_t>(list.size());
    // With a single entry there is nothing to swap, and only the index moves.
    if (count < 2) {
        StepBack(next, list.size());
        return;
    }
    // next names the entry to be handed out next, so the last one out is next - 1 and the one
    // before it next - 2, both wrapping. With four entries and next 0, entries 3 and 2 trade
    // places and next becomes 3: the following call gets the entry that went out before the last
    // one, and the last one sits just before it.
    const int32_t c = next == 0 ? count : next;
    const int32_t last = c - 1;
    const int32_t beforeLast = c == 1 ? count - 1 : c - 2;
    std::swap(list[static_cast<size_t>(last)], list[static_cast<size_t>(beforeLast)]);
    StepBack(next, list.size());
}
} // namespace

void CMenuManager::CreateMenuCamera() {
    // A second call keeps the camera there is, so it is never attached to the scene twice.
    if (m_menuCamera != nullptr) {
        return;
    }
    m_menuCamera = vantor::Ptr<vantor::scene::CCameraSceneNode>(new vantor::scene::CCameraSceneNode(
        -1, vantor::core::vector3df(0.0f, 0.0f, 0.0f), vantor::core::vector3df(0.0f, 0.0f, 100.0f)));
    // Without a scene manager the camera is still made and set up; it just has no parent.
    if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
        scene->getRootSceneNode()->addChild(m_menuCamera);
    }
    m_menuCamera->setFovy(kMenuCameraFov);
    // Only a starting value: DrawCards sets the aspect anew when it draws with this camera.
    m_menuCamera->setAspect(static_cast<float>(m_menuWidth) / static_cast<float>(m_menuHeight));
    // The camera stands at Y -6 and looks along +Y with Z up, so a larger Y means farther away.
    // SortDisplayNodes relies on that.
    m_menuCamera->setPosition(vantor::core::vector3df(0.0f, -6.0f, 0.0f));
    m_menuCamera->setTarget(vantor::core::vector3df(0.0f, 0.0f, 0.0f));
    m_menuCamera->setUpVector(vantor::core::vector3df(0.0f, 0.0f, 1.0f));
    // The view matrix is built after the absolute position has been brought up to date with the
    // values set above.
    m_menuCamera->updateAbsolutePosition();
    m_menuCamera->recalculateViewMatrix();
}

void CMenuManager::CreateDisplayNodes() {
    // The nodes are made once; ReleaseScene has to empty the list before a new set can be created.
    if (!m_displayNodes.empty()) {
        return;
    }
    vantor::scene::CSceneManager* scene = GetSceneManager();
    const vantor::Ptr<vantor::scene::ISceneNode> root(scene != nullptr ? scene->getRootSceneNode() : nullptr);
    for (int32_t i = 0; i < kShownScreens; ++i) {
        vantor::Ptr<CUnlitQuadSceneNode> node(new CUnlitQuadSceneNode(root));
        // Cards draw over the background whatever its depth.
        node->SetDepthTest(false);
        // Each card is drawn on its own when shown: nothing to cull.
        node->setAutomaticCullingType(vantor::scene::EAC_OFF);
        // White with alpha 0: DrawCards passes the card over until somebody raises its alpha above
        // kHiddenCardAlpha.
        node->SetColor(0x00FFFFFFu);
        // Hidden for ordinary scene passes; DrawCards makes the node visible just for its own
        // draw.
        node->setVisible(false);
        m_displayNodes.push_back(node);
        // Both lists hold the same nodes. This one is reordered by depth, while m_displayNodes
        // keeps the order that the round-robin index depends on.
        m_sortedDisplayNodes.push_back(node);
    }
}

bool CMenuManager::IsMenuCamera(const vantor::scene::ISceneNode* camera) const {
    // Without this test a null camera would match a menu camera record that has no camera node.
    if (camera == nullptr) {
        return false;
    }
    if (camera == m_menuCamera.get()) {
        return true;
    }
    for (const std::unique_ptr<CMenuCamera>& record : m_cameras) {
        if (camera == record->GetCameraNode().get()) {
            return true;
        }
    }
    for (const std::unique_ptr<CMenuBackground3d>& background : m_backgrounds) {
        if (camera == background->GetCameraNode()) {
            return true;
        }
    }
    return false;
}

// The order matters: IsMenuCamera compares against the camera lists, so the active camera is
// checked while they are still filled. The display nodes and the menu camera are detached from the
// scene before their references are dropped, as dropping references alone would leave them in the
// tree. m_renderTargets is not emptied, only its index goes back to 0.
void CMenuManager::ReleaseScene() {
    // A camera of the menus leaves the scene with them: it must not stay the scene's camera.
    if (vantor::scene::CSceneManager* scene = GetSceneManager();
        scene != nullptr && IsMenuCamera(scene->getActiveCamera().get())) {
        scene->setActiveCamera(nullptr);
    }
    for (const vantor::Ptr<CUnlitQuadSceneNode>& node : m_displayNodes) {
        node->remove();
    }
    m_displayNodes.clear();
    m_sortedDisplayNodes.clear();
    m_nextRenderTarget = 0;
    m_nextDisplayNode = 0;
    m_objects3d.clear();
    m_backgrounds.clear();
    m_cameras.clear();
    m_dummies.clear();
    if (m_menuCamera != nullptr) {
        m_menuCamera->remove();
        m_menuCamera = nullptr;
    }
}

// On true the manager has taken ownership and the caller's pointer is empty; on false the caller
// still owns the object. The pointer must not be null, since its kind is read straight away.
bool CMenuManager::StoreSceneObject(std::unique_ptr<IMenuObject>& object) {
    switch (object->GetKind()) {
    case CMenuScreenDummy::kKind:
        // The cast is unchecked and relies on each kind value belonging to one class.
        m_dummies.emplace_back(static_cast<CMenuScreenDummy*>(object.release()));
        return true;
    case CMenuBackground3d::kKind:
        m_backgrounds.emplace_back(static_cast<CMenuBackground3d*>(object.release()));
        return true;
    case CMenuCamera::kKind:
        m_cameras.emplace_back(static_cast<CMenuCamera*>(object.release()));
        return true;
    case CMenuObject3d::kKind:
        m_objects3d.emplace_back(static_cast<CMenuObject3d*>(object.release()));
        return true;
    default:
        return false;
    }
}

void CMenuManager::AddScreenDummy(std::unique_ptr<CMenuScreenDummy> dummy) {
    m_dummies.push_back(std::move(dummy));
}

CRTTMenuObject* CMenuManager::NextRenderTarget() {
    if (m_renderTargets.empty()) {
        return nullptr;
    }
    // The list may have become shorter since the last call, so the index is brought into range
    // before it is used.
    m_nextRenderTarget %= static_cast<int32_t>(m_renderTargets.size());
    // The pointer is a loan; the list keeps ownership.
    CRTTMenuObject* target = m_renderTargets[static_cast<size_t>(m_nextRenderTarget)].get();
    m_nextRenderTarget = (m_nextRenderTarget + 1) % static_cast<int32_t>(m_renderTargets.size());
    return target;
}

vantor::Ptr<CUnlitQuadSceneNode> CMenuManager::NextDisplayNode() {
    if (m_displayNodes.empty()) {
        return nullptr;
    }
    m_nextDisplayNode %= static_cast<int32_t>(m_displayNodes.size());
    vantor::Ptr<CUnlitQuadSceneNode> node = m_displayNodes[static_cast<size_t>(m_nextDisplayNode)];
    m_nextDisplayNode = (m_nextDisplayNode + 1) % static_cast<int32_t>(m_displayNodes.size());
    return node;
}

// Takes back one hand-out of each list without swapping, so the next calls return the same target
// and node again.
void CMenuManager::StepBackCards() {
    StepBack(m_nextRenderTarget, m_renderTargets.size());
    StepBack(m_nextDisplayNode, m_displayNodes.size());
}

void CMenuManager::RecycleRenderTarget() {
    RecycleLast(m_renderTargets, m_nextRenderTarget);
}

void CMenuManager::RecycleDisplayNode() {
    RecycleLast(m_displayNodes, m_nextDisplayNode);
}

// A bubble sort towards descending Y, farthest card first for the menu camera, so that nearer
// cards are drawn over it. Each pass carries the largest Y to the front: 1, 2, 3 becomes 3, 1, 2
// and then 3, 2, 1. The number of passes follows the render targets, not the nodes, and the list
// keeps its order between calls, so later calls carry on from there.
void CMenuManager::SortDisplayNodes() {
    std::vector<vantor::Ptr<CUnlitQuadSceneNode>>& nodes = m_sortedDisplayNodes;
    for (size_t pass = 0; pass < m_renderTargets.size(); ++pass) {
        for (size_t i = nodes.size(); i-- > 1;) {
            // Cards at equal depth are not swapped and so do not change places from frame to
            // frame.
            if (nodes[i - 1]->getAbsolutePosition().Y < nodes[i]->getAbsolutePosition().Y) {
                std::swap(nodes[i - 1], nodes[i]);
            }
        }
    }
}

// The first loaded camera has priority over the built-in one. The result is null when neither
// exists, which DrawCards and GetTouchRay both check.
vantor::Ptr<vantor::scene::ICameraSceneNode> CMenuManager::GetCardCamera() const {
    if (!m_cameras.empty() && m_cameras.front()->GetCameraNode() != nullptr) {
        return vantor::Ptr<vantor::scene::ICameraSceneNode>(m_cameras.front()->GetCameraNode());
    }
    return vantor::Ptr<vantor::scene::ICameraSceneNode>(m_menuCamera);
}

void CMenuManager::DrawBackgroundScene() {
    CVeskSceneManager* scene = GetVeskSceneManager();
    if (scene == nullptr || m_backgrounds.empty()) {
        return;
    }
    // The background's camera stays active after the draw. A background without one is drawn with
    // whatever camera is active.
    if (vantor::scene::ISceneNode* camera = m_backgrounds.front()->GetCameraNode()) {
        scene->setActiveCamera(vantor::Ptr<vantor::scene::ICameraSceneNode>(
            static_cast<vantor::scene::ICameraSceneNode*>(camera)));
    }
    scene->DrawAll(nullptr, false);
}

void CMenuManager::DrawCards(bool showCards) {
    CVeskSceneManager* scene = GetVeskSceneManager();
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera = GetCardCamera();
    if (scene == nullptr || camera == nullptr) {
        // The depth order is kept up even when nothing can be drawn.
        SortDisplayNodes();
        return;
    }
    // The game's own camera is back in place for its next frame.
    const vantor::Ptr<vantor::scene::ICameraSceneNode> previous = scene->getActiveCamera();
    scene->setActiveCamera(camera);
    vantor::video::IVideoDriver* driver = EngineDriver();
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    // The cards may go to a target shaped differently from the display, so the aspect follows the
    // viewport of the bound target. The height test prevents a division by zero.
    if (target != nullptr && target->getViewport().getHeight() > 0) {
        camera->setAspect(static_cast<float>(target->getViewport().getWidth()) /
                          static_cast<float>(target->getViewport().getHeight()));
    }
    SortDisplayNodes();
    int32_t dimmedNode = -1;
    // The last card in depth order that is visible at all is the one in front. With alphas 255,
    // 255 and 5 that is index 1, as the third is too faint to count.
    if (m_popupOpen) {
        for (size_t i = 0; i < m_sortedDisplayNodes.size(); ++i) {
            if (AlphaOf(*m_sortedDisplayNodes[i]) > kHiddenCardAlpha) {
                dimmedNode = static_cast<int32_t>(i);
            }
        }
    }
    for (size_t i = 0; i < m_sortedDisplayNodes.size(); ++i) {
        CUnlitQuadSceneNode& node = *m_sortedDisplayNodes[i];
        if (AlphaOf(node) <= kHiddenCardAlpha) {
            continue;
        }
        if (static_cast<int32_t>(i) == dimmedNode) {
            const CMenuScreen* top = GetTopScreen();
            const float opacity = top != nullptr ? top->GetFade() : 0.0f;
            // A fade of 0.5 gives alpha 80 and the fill colour 0x50000000. The fill comes just
            // before the front card, so it darkens what was drawn earlier and leaves that card
            // bright.
            const auto alpha = static_cast<uint32_t>(opacity * kPopupDimming);
            if (driver != nullptr) {
                driver->beginScene2D();
            }
            CPainter2D::Get().FillRect2D(alpha << 24, SClipRect{0, 0, ScreenWidth, ScreenHeight});
            if (driver != nullptr) {
                driver->endScene2D();
            }
        }
        node.setVisible(true);
        // Done even when showCards is false: SortDisplayNodes and PickNode read the absolute
        // transformation that is refreshed here.
        node.updateAbsolutePosition();
        if (showCards) {
            scene->DrawSubtree(&node);
        }
        node.setVisible(false);
    }
    // The objects below are drawn with the display's proportions, not with those of the bound
    // target.
    camera->setAspect(DisplayAspect());
    for (const std::unique_ptr<CMenuObject3d>& object : m_objects3d) {
        vantor::scene::ISceneNode* node = object->GetSceneNode().get();
        // Only objects flagged as hidden at the start are drawn here; like the cards, they are
        // visible just for this draw.
        if (!object->IsEnabled() || !object->IsStartHidden() || node == nullptr) {
            continue;
        }
        node->setVisible(true);
        // The whole tree is updated, because DrawSubtree draws the children as well.
        node->updateAbsolutePositionTree(true);
        if (showCards) {
            scene->DrawSubtree(node);
        }
        node->setVisible(false);
    }
    scene->setActiveCamera(previous);
}

// Without a scene or a card camera the ray has no length, and PickTriangles then finds nothing
// because its direction is zero.
vantor::core::line3df CMenuManager::GetTouchRay(int32_t x, int32_t y) const {
    vantor::core::line3df ray(vantor::core::vector3df(0.0f, 0.0f, 0.0f), vantor::core::vector3df(0.0f, 0.0f, 0.0f));
    const CVeskSceneManager* scene = GetVeskSceneManager();
    vantor::Ptr<vantor::scene::ICameraSceneNode> camera = GetCardCamera();
    if (scene == nullptr || camera == nullptr) {
        return ray;
    }
    // The camera may have moved since the last draw, so its position and view are refreshed before
    // the point is projected back.
    camera->updateAbsolutePosition();
    (void)camera->getProjectionMatrix();
    camera->recalculateViewMatrix();
    scene->GetRayFromScreenPoint(ray, vantor::core::vector2d<int32_t>(x, y), camera);
    return ray;
}

// index counts only the dummies of that name; if there are too few, it is used as a plain position
// in the list. For the names a, b, a, asking for "a" with 1 gives the third, while an unknown name
// with 1 gives the second.
CMenuScreenDummy* CMenuManager::FindScreenDummy(int32_t index, const char* name) const {
    if (index < 0) {
        return nullptr;
    }
    int32_t matched = 0;
    for (const std::unique_ptr<CMenuScreenDummy>& dummy : m_dummies) {
        // The counter comes last in the condition so that it advances on matching names only.
        if (name != nullptr && std::strcmp(dummy->GetName().c_str(), name) == 0 && matched++ == index) {
            return dummy.get();
        }
    }
    return static_cast<size_t>(index) < m_dummies.size() ? m_dummies[static_cast<size_t>(index)].get() : nullptr;
}

void CMenuManager::Set3dObjectEnabled(int32_t id, bool enabled) {
    for (const std::unique_ptr<CMenuObject3d>& object : m_objects3d) {
        // The first object with the id is changed and the search ends; a duplicate further on
        // keeps its state.
        if (object->GetId() == id) {
            object->SetEnabled(enabled);
            return;
        }
    }
}

// Falls back to the first screen when none is flagged, and to null when there are no screens.
CMenuScreen* CMenuManager::StartScreen() const {
    for (const std::unique_ptr<CMenuScreen>& screen : m_screens) {
        if (screen->IsStartScreen()) {
            return screen.get();
        }
    }
    return m_screens.empty() ? nullptr : m_screens.front().get();
}

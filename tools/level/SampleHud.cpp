#include "tools/level/SampleHud.h"

#include "HUD/CHud.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMesh.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/bsprite/SampleIcons.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <array>

namespace tools {

namespace {

constexpr const char* kHudScene = "sample_hud.bdae";
constexpr const char* kHudPartsScene = "sample_hud_parts.bdae";
constexpr const char* kWeaponDisplayScene = "sample_hud_weapon_display.bdae";

// The HUD texture: 128 texels square, a green ramp brighter at its top, with a plain cyan block just where the
// ammunition bar's strip takes its texels (u 0.33 to 0.495, v 0.104 to 0.14, and the texels filtering reaches),
// and the digits' white bars, in a clear area from v 0.25 down, that the ammunition count samples.
constexpr uint32_t kHudTextureSize = kSampleDigitImageSize;
constexpr uint32_t kAmmoBlockLeft = 41, kAmmoBlockRight = 64, kAmmoBlockTop = 13, kAmmoBlockBottom = 20;
// The part of the texture the panels sample: a band of the ramp between the cyan block and the digits.
constexpr float kPanelU0 = 0.6f, kPanelU1 = 1.0f, kPanelV0 = 0.18f, kPanelV1 = 0.24f;
// The digit cells: five a row from texel row 34 down, in a clear area from row 32 that keeps filtering at the
// cells' edges off the panels' opaque band. A count advances by a cell's width less 8, so each glyph stands in
// the middle ten texels of its cell, two apart from the next.
constexpr int32_t kDigitCellPitch = 24;
constexpr int32_t kDigitColumns = 5;
constexpr int32_t kDigitAreaTop = 32;
constexpr int32_t kDigitTop = 34;
constexpr int32_t kDigitWidth = 20;
constexpr int32_t kDigitHeight = 22;

// A region of a texture, in texture coordinates.
struct SUvRect {
    float u0, v0, u1, v1;
};
constexpr SUvRect kPanelBand{kPanelU0, kPanelV0, kPanelU1, kPanelV1};

// The buttons' pictures in the icons texture (texels; 256 x 128): the pause and grenade buttons released and
// pressed in 64-texel squares along the top, the weapons plate released and pressed (192 x 32) below them.
constexpr uint32_t kIconsWidth = 256;
constexpr uint32_t kIconsHeight = 128;
struct STexelBox {
    float x, y, width, height;
};
constexpr STexelBox kPauseIdleTexels{0, 0, 64, 64};
constexpr STexelBox kPauseActiveTexels{64, 0, 64, 64};
constexpr STexelBox kGrenadeIdleTexels{128, 0, 64, 64};
constexpr STexelBox kGrenadeActiveTexels{192, 0, 64, 64};
constexpr STexelBox kWeaponsTexels{0, 64, 192, 32};
constexpr STexelBox kWeaponsActiveTexels{0, 96, 192, 32};

// The box's texture coordinates, half a texel inside its edges.
SUvRect UvOf(const STexelBox& box) {
    const auto w = static_cast<float>(kIconsWidth);
    const auto h = static_cast<float>(kIconsHeight);
    return {(box.x + 0.5f) / w, (box.y + 0.5f) / h, (box.x + box.width - 0.5f) / w, (box.y + box.height - 0.5f) / h};
}

// A panel of that size in the x-z plane (facing the HUD camera) around its node raised by lift, showing the region.
SMeshSource Panel(const std::string& name, float width, float height, float lift = 0.0f, SUvRect uv = kPanelBand) {
    SMeshSource mesh;
    mesh.name = name;
    const float w = width / 2.0f;
    const float h = height / 2.0f;
    mesh.positions = {-w, 0, lift - h, w, 0, lift - h, w, 0, lift + h, -w, 0, lift + h};
    mesh.texCoords = {uv.u0, uv.v1, uv.u1, uv.v1, uv.u1, uv.v0, uv.u0, uv.v0};
    mesh.buffers = {{0, 1, 2, 0, 2, 3}};
    return mesh;
}

SMaterialSource HudMaterial(const char* id = "hud", const char* texture = CHud::kTextureFile) {
    SMaterialSource material;
    material.id = id;
    material.shading = EMaterialShading::Unlit;
    material.texture = texture;
    return material;
}

// A node holding mesh index mesh (or none) in the material at the position, under the parent (index; -1 none).
SNodeSource Node(const std::string& name, std::array<float, 3> position, int32_t mesh, int32_t material = 0,
                 int32_t parent = -1) {
    SNodeSource node;
    node.id = name;
    node.position = position;
    if (mesh >= 0) {
        node.mesh = mesh;
        node.materials = {material};
    }
    node.parent = parent;
    return node;
}

// The HUD's scene. The pause and grenade buttons show their released and pressed pictures as nodes under the
// button's node (which the HUD places on the screen), the weapons button its plate with a pressed plate over it;
// the buttons' touch rectangles are the pictures' boxes.
std::string HudScene() {
    SMeshDatabaseSource source;
    source.upAxis = 2;
    source.unlitOverEverything = true;
    source.materials = {HudMaterial(), HudMaterial("hud_icons", kSampleHudIconsTexture)};
    // The weapons plate stands above its node, clear of the ammunition bar's strip that the weapon display lays
    // over the node (46.5 x 16.8 units around it).
    source.meshes = {Panel("weapons_panel", 60, 10, 15, UvOf(kWeaponsTexels)),
                     Panel("weapons_panel_pressed", 60, 10, 15, UvOf(kWeaponsActiveTexels)),
                     Panel("pause_released", 24, 24, 0, UvOf(kPauseIdleTexels)),
                     Panel("pause_pressed", 24, 24, 0, UvOf(kPauseActiveTexels)),
                     Panel("grenade_released", 24, 24, 0, UvOf(kGrenadeIdleTexels)),
                     Panel("grenade_pressed", 24, 24, 0, UvOf(kGrenadeActiveTexels)),
                     Panel("picture", 10, 10)};
    SCameraSource camera;
    camera.name = "hud_camera";
    camera.yFov = 1.17f;
    camera.aspect = 1.5f;
    camera.zNear = 1.0f;
    camera.zFar = 1000.0f;
    camera.up = {0, 0, 1};
    camera.look = {0, 1, 0};
    source.cameras = {camera};
    SNodeSource cameraNode = Node("hud_camera_node", {0, 0, 0}, -1);
    cameraNode.camera = 0;
    constexpr int32_t kIcons = 1;
    constexpr int32_t kWeapons = 2;
    constexpr int32_t kGrenade = 3;
    constexpr int32_t kPause = 4;
    source.nodes = {
        cameraNode, Node("Dummy_hud", {0, 0, 0}, -1), Node("weapons", {157.9f, 222.7f, 125.3f}, 0, kIcons),
        Node("grenade_button", {179.0f, 207.4f, 72.9f}, -1), Node("pause_button", {-164.4f, 222.7f, 125.2f}, -1),
        // The ammunition count ends here, at the screen's right edge below the sky.
        Node("ammo", {195.0f, 222.7f, 95.5f}, -1),
        // The flashback picture stays behind the camera until a flashback shows it.
        Node("hud_display", {0, -100, 0}, 6), Node("weapons_touch_zone", {0, 0, 0}, 0, kIcons, kWeapons),
        Node("weapons_background_idle", {0, -0.1f, 0}, 1, kIcons, kWeapons),
        Node("grenade_idle", {0, 0, 0}, 4, kIcons, kGrenade), Node("grenade_active", {0, 0, 0}, 5, kIcons, kGrenade),
        Node("pause_idle", {0, 0, 0}, 2, kIcons, kPause), Node("pause_active", {0, 0, 0}, 3, kIcons, kPause)};
    return WriteMeshDatabase(source);
}

// The bars and overlays, placed in the HUD's space (their objects hang at the HUD root's origin).
std::string PartsScene() {
    SMeshDatabaseSource source;
    source.upAxis = 2;
    source.unlitOverEverything = true;
    source.materials = {HudMaterial()};
    source.meshes = {Panel("health", 120, 8)};
    source.nodes = {Node("health_bar", {-100.0f, 222.7f, -115.0f}, 0)};
    return WriteMeshDatabase(source);
}

std::string WeaponDisplayScene() {
    SMeshDatabaseSource source;
    source.upAxis = 2;
    source.unlitOverEverything = true;
    source.materials = {HudMaterial()};
    source.meshes = {Panel("ammo_bar", 50, 4)};
    source.nodes = {Node("ammo_bar", {0.0f, 0.0f, -16.0f}, 0)};
    return WriteMeshDatabase(source);
}

CObjectLibraryWriter::STemplate& MeshTemplate(CObjectLibraryWriter& library, int32_t id, const char* name,
                                              const char* file) {
    CComponentBase base;
    base.id = id;
    CComponentMesh mesh;
    mesh.fileName = file;
    return library.AddTemplate(id, name).Add(base, true).Add(mesh, true);
}

} // namespace

void AddSampleHudTemplates(CObjectLibraryWriter& library) {
    MeshTemplate(library, CHud::kHudTemplateId, "hud", kHudScene);
    MeshTemplate(library, CHud::kHealthBarTemplateId, "hud_health", kHudPartsScene);
    MeshTemplate(library, CHud::kWeaponDisplayTemplateId, "hud_weapon_display", kWeaponDisplayScene);
    for (const int32_t id : {CHud::kJetPackTemplateId, CHud::kScratchesTemplateId, CHud::kDamageOverlayTemplateId,
                             CHud::kVehicleBarTemplateId}) {
        CComponentBase base;
        base.id = id;
        library.AddTemplate(id).Add(base, true);
    }
}

std::vector<std::pair<std::string, std::string>> SampleHudFiles() {
    return {{kHudScene, HudScene()}, {kHudPartsScene, PartsScene()}, {kWeaponDisplayScene, WeaponDisplayScene()}};
}

SSampleTexelRect SampleDigitCell(int32_t cell) {
    return {(cell % kDigitColumns) * kDigitCellPitch, kDigitTop + (cell / kDigitColumns) * kDigitCellPitch, kDigitWidth,
            kDigitHeight};
}

std::vector<SSampleTexelRect> SampleDigitBars(int32_t cell) {
    const SSampleTexelRect at = SampleDigitCell(cell);
    std::vector<SSampleTexelRect> bars;
    if (cell == kSampleDigitCells - 1) {
        // '/': a diagonal of small squares.
        for (int32_t step = 0; step < 7; ++step) {
            bars.push_back({at.x + 13 - step, at.y + 1 + step * 3, 2, 2});
        }
        return bars;
    }
    // Seven segments: a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top left),
    // g (middle).
    const SSampleTexelRect segments[7] = {{7, 1, 6, 2},  {13, 3, 2, 7}, {13, 12, 2, 7}, {7, 19, 6, 2},
                                          {5, 12, 2, 7}, {5, 3, 2, 7},  {7, 10, 6, 2}};
    const char* const digits[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                    "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    if (cell < 0 || cell >= 10) {
        return bars;
    }
    for (const char* segment = digits[cell]; *segment != '\0'; ++segment) {
        const SSampleTexelRect& bar = segments[*segment - 'a'];
        bars.push_back({at.x + bar.x, at.y + bar.y, bar.width, bar.height});
    }
    return bars;
}

RgbaImage SampleHudIconsTexture() {
    SpriteSheetImage icons;
    icons.width = kIconsWidth;
    icons.height = kIconsHeight;
    constexpr uint32_t kPlate = 0x141C28FF;
    constexpr uint32_t kLitPlate = 0x3A4A62FF;
    constexpr uint32_t kRim = 0xB4C8E0FF;
    constexpr uint32_t kIcon = 0xF2F6FFFF;
    constexpr uint32_t kLit = 0xFFC848FF;
    const auto button = [&](const STexelBox& box, ESampleIcon icon, bool lit) {
        icons.AddRoundedRect(box.x, box.y, box.width, box.height, 0, lit ? kLitPlate : kPlate);
        icons.AddFrame(box.x + 1, box.y + 1, box.width - 2, box.height - 2, 3, 0, lit ? kLit : kRim);
        DrawSampleIcon(icons, icon, {box.x + 8, box.y + 8, box.width - 16}, lit ? kLit : kIcon);
    };
    button(kPauseIdleTexels, ESampleIcon::PauseBars, false);
    button(kPauseActiveTexels, ESampleIcon::PauseBars, true);
    button(kGrenadeIdleTexels, ESampleIcon::Grenade, false);
    button(kGrenadeActiveTexels, ESampleIcon::Grenade, true);
    // The weapons plate: the pistol, and the circular arrow a tap on it reloads by.
    for (const auto& [box, lit] : {std::pair{kWeaponsTexels, false}, std::pair{kWeaponsActiveTexels, true}}) {
        icons.AddRoundedRect(box.x, box.y, box.width, box.height, 0, lit ? kLitPlate : kPlate);
        icons.AddFrame(box.x + 1, box.y + 1, box.width - 2, box.height - 2, 2, 0, lit ? kLit : kRim);
        DrawSampleIcon(icons, ESampleIcon::Pistol, {box.x + 12, box.y + 2, 28}, lit ? kLit : kIcon);
        DrawSampleIcon(icons, ESampleIcon::CircularArrow, {box.x + box.width - 34, box.y + 3, 26}, lit ? kLit : kIcon);
    }
    RgbaImage image(kIconsWidth, kIconsHeight);
    const std::vector<uint32_t> pixels = icons.Render();
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            image.pixels[i * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(pixels[i] >> (24 - 8 * c));
        }
    }
    // The unlit material shows every texel opaque: the clear ground is the plates' colour.
    for (size_t i = 0; i < pixels.size(); ++i) {
        if ((pixels[i] & 0xFF) == 0) {
            image.pixels[i * 4] = 0x14;
            image.pixels[i * 4 + 1] = 0x1C;
            image.pixels[i * 4 + 2] = 0x28;
            image.pixels[i * 4 + 3] = 0xFF;
        }
    }
    return image;
}

RgbaImage SampleHudTexture() {
    RgbaImage image(kHudTextureSize, kHudTextureSize);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            const bool ammoBlock =
                x >= kAmmoBlockLeft && x < kAmmoBlockRight && y >= kAmmoBlockTop && y < kAmmoBlockBottom;
            pixel[0] = ammoBlock ? kSampleAmmoBarColor[0] : 50;
            pixel[1] = ammoBlock ? kSampleAmmoBarColor[1] : static_cast<uint8_t>(230 - y / 2);
            pixel[2] = ammoBlock ? kSampleAmmoBarColor[2] : 90;
            pixel[3] = 255;
        }
    }
    // The digits' area is clear white around their opaque white bars, so the count shows as bars alone.
    const auto fill = [&image](const SSampleTexelRect& rect, uint8_t alpha) {
        for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
            for (int32_t x = rect.x; x < rect.x + rect.width; ++x) {
                uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4];
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = alpha;
            }
        }
    };
    constexpr auto kSize = static_cast<int32_t>(kHudTextureSize);
    fill({0, kDigitAreaTop, kSize, kSize - kDigitAreaTop}, 0);
    for (int32_t cell = 0; cell < kSampleDigitCells; ++cell) {
        for (const SSampleTexelRect& bar : SampleDigitBars(cell)) {
            fill(bar, 255);
        }
    }
    return image;
}

} // namespace tools

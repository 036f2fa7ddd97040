#include "tools/bundle/SampleBundle.h"

#include "Data/CDataStream.h"
#include "Data/CGameFileSystem.h"
#include "Objects/Records/CComponentAchievementData.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentConsumablesData.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Objects/Records/CComponentMPLevels.h"
#include "Objects/Records/CComponentSkinColorPreset.h"
#include "tools/bdae/AnimationDatabase.h"
#include "tools/bdae/DefaultEffectsDatabase.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/bdae/PostEffectDatabase.h"
#include "tools/bundle/SampleBundleCache.h"
#include "tools/bundle/SampleMenus.h"
#include "tools/bundle/SamplePauseTexts.h"
#include "tools/bundle/SampleProgression.h"
#include "tools/bundle/SampleSaveSealKey.h"
#include "tools/bundle/SampleScene.h"
#include "tools/bundle/SampleSounds.h"
#include "tools/bundle/SampleSprites.h"
#include "tools/data/CustomPakWriter.h"
#include "tools/fonts/RespacedFace.h"
#include "tools/fonts/TestFonts.h"
#include "tools/gui/GuiSampleLayout.h"
#include "tools/level/HackingBoardWriter.h"
#include "tools/level/SampleBike.h"
#include "tools/level/SampleFirstPerson.h"
#include "tools/level/SampleGun.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SampleLevelFiles.h"
#include "tools/level/SampleMech.h"
#include "tools/level/SamplePlayer.h"
#include "tools/level/SampleTerminal.h"
#include "tools/menus/SampleMainMenu.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/CollisionMeshWriter.h"
#include "tools/render/EffectLibraryWriter.h"
#include "tools/render/EffectTextures.h"
#include "tools/strtab/StringTableWriter.h"
#include "tools/textures/SampleTextures.h"
#include "tools/vantor/PngFileWriter.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <system_error>

namespace tools {

namespace {

// A text table of the given texts and their keys: the texts file, its offsets and its keys.
void AddTextTable(CustomPakWriter& pack, const std::string& name, const std::string& code,
                  const std::vector<std::string>& texts, const std::vector<std::string>& keys) {
    const StringTableFiles table = WriteStringTable(texts, keys);
    pack.add(name + "_" + code + ".bin", table.texts)
        .add(name + "_" + code + ".off", table.offsets)
        .add(name + "_map.bin", table.keys);
}

// The texts the program shows by id (the others are empty): the title, the title splash's prompt and
// footer, the loading caption, the campaign level's title and description (the catalogue finds them by the
// level's keys), the level's ready prompt, the store's unavailable notice, the friends list's presence texts and the
// menus' button labels (which the menus find by their keys, at ids the game gives no text of its own).
constexpr struct {
    int32_t id;
    const char* key;
    const char* text;
} kSampleTexts[] = {
    {0, "STR_GAME_TITLE", "Vesk 3"},
    {1, "STR_TOUCH_TO_START", "Touch the screen to start"},
    // The friends list's presence texts.
    {5, "STR_FRIEND_ONLINE", "ONLINE"},
    {6, "STR_FRIEND_OFFLINE", "OFFLINE"},
    {7, "STR_FRIEND_IN_MATCH", "IN A MATCH"},
    {8, "STR_FRIEND_BUSY", "BUSY"},
    {299, "STR_LOADING", "Loading"},
    {914, "STR_COPYRIGHT", "Brenmark Games"},
    {1230, "STR_SAMPLE_LEVEL", "THE COURTYARD"},
    {1231, "STR_SAMPLE_LEVEL_KEY", "Cross the courtyard and the hall, find the training dummy and take it down."},
    {1241, "STR_TAP_TO_CONTINUE", "Tap to continue"},
    {1242, "STR_STORE_UNAVAILABLE", "The store cannot be reached"},
    // The sign-in's version notices: a later version published, and one the service asks for.
    {1246, "STR_VERSION_REQUIRED", "PLEASE UPDATE THE GAME"},
    {1247, "STR_VERSION_PUBLISHED", "A NEW VERSION IS OUT"},
    {1900, "STR_MENU_NEW_GAME", "NEW GAME"},
    {1901, "STR_MENU_BACK", "BACK"},
    {1902, "STR_MENU_OPTIONS", "OPTIONS"},
    {1903, "STR_MENU_SOCIAL", "SOCIAL"},
    {1904, "STR_MENU_LOGIN", "LOGIN"},
    {1905, "STR_MENU_SIGN_IN", "SIGN IN"},
    {1906, "STR_MENU_MULTIPLAYER", "MULTIPLAYER"},
    {1907, "STR_MENU_CREATE", "CREATE"},
    {1908, "STR_MENU_JOIN", "JOIN"},
    {1909, "STR_MENU_START", "START"},
    {1910, "STR_MENU_FRIENDS", "FRIENDS"},
    {1911, "STR_MENU_COOP", "CO-OP"},
    // The waiting room's notices and the names of its match: the mode of string id 636 and the sample map.
    {636, "STR_MODE_DEATHMATCH", "DEATHMATCH"},
    {1912, "STR_ROOM_GUEST", "WAITING FOR THE HOST"},
    {1913, "STR_ROOM_NOT_READY", "WAITING FOR PLAYERS"},
    {1914, "STR_SAMPLE_MAP", "SAMPLE MAP"},
    {1915, "STR_MENU_STORE", "STORE"},
    {1916, "STR_MENU_BUY", "BUY"},
    // The sign-in's other screens' buttons and the connection-lost pop-up's note.
    {1917, "STR_MENU_UPDATE", "UPDATE"},
    {1918, "STR_MENU_LATER", "LATER"},
    {1919, "STR_MENU_NEXT_PRIZE", "NEXT PRIZE"},
    {1920, "STR_MENU_OK", "OK"},
    {1921, "STR_CONNECTION_LOST_NOTE", "TRY AGAIN LATER"},
};
constexpr int32_t kSampleTextCount = 1922;
// The game reads the players' skin colours from this template.
constexpr int32_t kSampleSkinColorTemplate = 240018;

std::vector<std::string> SampleTexts() {
    std::vector<std::string> texts(kSampleTextCount);
    for (const auto& text : kSampleTexts) {
        texts[static_cast<size_t>(text.id)] = text.text;
    }
    AddPauseMenuTexts(texts);
    return texts;
}

std::vector<std::string> SampleTextKeys() {
    std::vector<std::string> keys(SampleTexts().size());
    for (int32_t id = 0; id < static_cast<int32_t>(keys.size()); ++id) {
        keys[static_cast<size_t>(id)] = "STR_TEXT_" + std::to_string(id);
    }
    for (const auto& text : kSampleTexts) {
        keys[static_cast<size_t>(text.id)] = text.key;
    }
    return keys;
}

std::string LocationsFile(const std::vector<std::string>& locations, const std::vector<std::string>& packNames) {
    CDataStream stream(256);
    stream.WriteHeader(false);
    stream.WriteCount(static_cast<int>(locations.size()));
    for (const std::string& location : locations) {
        stream.WriteString(location);
    }
    stream.WriteCount(static_cast<int>(packNames.size()));
    for (const std::string& pack : packNames) {
        stream.WriteString(pack);
    }
    stream.WriteDictionary();
    return std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

// --- Packs that start-up registers --------------------------------------------------------------------
// A pack asked for with its texture-format variant is written as the base pack and the variant of the
// texture format the game uses (3); a weapons pack also has its variant 5.

constexpr int kTextureFormat = static_cast<int>(CGameFileSystem::kTextureFormatPvr);
constexpr int kWeaponsVariant = 5;
constexpr const char* kParticleTexture = "sample_particle.tga";

// A pack of the given entries plus one small text entry that names the pack file, so tests can tell
// which file of a pack and its variants a name was read from.
std::string Pack(const std::string& file, CustomPakWriter entries) {
    return entries.add(file + ".txt", "Vesk 3 sample bundle: " + file + "\n").write();
}

// The base pack (unless its base is optional) and its numbered variants.
bool WriteWithVariants(SampleBundle& bundle, const std::string& base, const CustomPakWriter& entries, bool withBase,
                       std::initializer_list<int> variants = {kTextureFormat}) {
    bool written = !withBase || bundle.Write(base + ".bka", Pack(base, entries));
    for (const int variant : variants) {
        const std::string name = base + std::to_string(variant);
        written = bundle.Write(name + ".bka", Pack(name, entries)) && written;
    }
    return written;
}

bool WriteSpritesPacks(SampleBundle& bundle) {
    CustomPakWriter entries;
    std::vector<std::pair<std::string, std::string>> sheets = WriteSampleSprites();
    for (auto& entry : WriteSampleMenuSprites()) {
        sheets.push_back(std::move(entry));
    }
    for (const auto& [name, bytes] : sheets) {
        entries.add(name, bytes);
    }
    return WriteWithVariants(bundle, "sprites", entries, true);
}

// The sound pack is read by the sound engine through its own archive names: no variants.
bool WriteSoundPack(SampleBundle& bundle) {
    return bundle.Write("sounds_hi.bka", WriteSampleSoundPack());
}

bool WriteStringsPack(SampleBundle& bundle) {
    CustomPakWriter strings;
    AddTextTable(strings, "MAIN", "EN", SampleTexts(), SampleTextKeys());
    AddTextTable(strings, kSampleLevelTextTable, "EN", {kSampleWelcomeText}, {kSampleWelcomeKey});
    return bundle.Write("strings.bka", Pack("strings", strings));
}

// The particle-effect library: the sample shot's impacts, sparks off the level and blood off a body.
bool WriteEffectsPack(SampleBundle& bundle) {
    const std::string library = WriteSampleEffectLibrary(kSampleSparksEffect, kSampleBloodEffect, kParticleTexture);
    return bundle.Write("effects.bka", Pack("effects", CustomPakWriter().add("effects.bin", library)));
}

// The colour look-up tables' base pack is optional: only its variant exists.
bool WriteLookupTablePack(SampleBundle& bundle) {
    return WriteWithVariants(bundle, "lut", CustomPakWriter(), false);
}

// The packs of the game data: characters, weapons (with their variant 5) and particle systems (whose
// base is optional). They hold no assets yet.
bool WriteGameDataPacks(SampleBundle& bundle) {
    bool written = true;
    for (const char* base : {"actors", "actors_stream"}) {
        written = WriteWithVariants(bundle, base, CustomPakWriter(), true) && written;
    }
    for (const char* base : {"weapons", "weapons_stream"}) {
        written =
            WriteWithVariants(bundle, base, CustomPakWriter(), true, {kTextureFormat, kWeaponsVariant}) && written;
    }
    return WriteWithVariants(bundle, "particlesystems", CustomPakWriter(), false) && written;
}

// The definitions of the events the application shell sends at start-up and on its return to the
// foreground, so that a run fills and keeps the tracker's queues.
bool WriteEventParameters(SampleBundle& bundle) {
    return bundle.Write("eventParameters.xml",
                        "<?xml version=\"1.0\"?>\n"
                        "<events>\n"
                        "  <event id=\"22368\" batchable=\"false\"><p>kind</p><p>credits</p><p>play_time</p>"
                        "<p>minutes_away</p></event>\n"
                        "  <event id=\"22369\" batchable=\"false\"><p>credits</p><p>play_time</p>"
                        "<p>minutes_away</p></event>\n"
                        "  <event id=\"22370\" batchable=\"false\"></event>\n"
                        "  <event id=\"22375\" batchable=\"true\" batch_size=\"3\"><p>code</p><p>value</p>"
                        "</event>\n"
                        "</events>\n");
}

// The online library's server settings: the game's id, its three lobby parameters (tournament, map and
// mode, compared as texts), the service's user word of the requests made before a sign-in, the keys,
// secret and client ids the services know the game by, and the key that seals the saves (the code holds
// none of them). The sample
// has no servers of its own: its configuration host is a loopback port nothing listens on, so the
// start-up's configuration request fails at once and never leaves the machine; tests write their own file
// with the ports and the CA they made.
bool WriteServerSettings(SampleBundle& bundle) {
    return bundle.Write("oconf.bar",
                        "PRX: 18154\nServerConfigHost: 127.0.0.1:9\nGAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|2|2\n"
                        "ServiceUser: Brenmark\nBackEndClientId1: 1224\nBackEndClientId2: 25828\n"
                        "TrackingDesKey: bkotrck\nKelvoQueryKey: ZtWmRu==\nXpmQueryKey: VeskXpm7\n"
                        "FacebookAppKey: 0a1b2c3d4e5f60718293a4b5c6d7e8f9\n"
                        "FacebookAppSecret: f1e2d3c4b5a69788796a5b4c3d2e1f00\nSaveSealKey: " +
                            std::string(kSampleSaveSealKey) + "\n");
}

// The location "sample" (its packs hold the level file "sample.lvc") and the level-file names of the sample
// levels.
bool WriteSampleLevelsPack(SampleBundle& bundle) {
    return WriteLevelsPack(bundle, {"sample"}, {"sample"});
}

bool WriteSampleLevelPacks(SampleBundle& bundle) {
    return WriteSampleLocation(bundle, WriteSampleLevel());
}

bool WriteMenusPack(SampleBundle& bundle) {
    return WriteMenuPacks(bundle, WriteSampleMainMenu());
}

// The game-wide tables of "gol.bin": the campaign's levels (all of them the location "sample") and two
// multiplayer maps (template 1040), the 96 achievements (template 245001), the nine consumables (template
// 245003) and the multiplayer progression.
CComponentGameLevels SampleCampaign(int levels) {
    CContainerLevel level;
    level.levelFileIndex = 0; // "sample" of "locations.bin"
    level.spriteName = "sample_level";
    level.loadingName = "sample_level";
    level.nameKey = "SAMPLE_LEVEL";
    level.levelKey = "SAMPLE_LEVEL_KEY";
    level.imageFrames = {0, 1, 2};
    level.listed = true;
    CComponentGameLevels record;
    record.levels.assign(static_cast<size_t>(levels), level);
    return record;
}

CComponentMPLevels SampleMaps() {
    CContainerMPLevel map;
    map.fileName = "sample_map";
    map.spriteName = "sample_map";
    map.loadingName = "sample_map";
    map.nameKey = "SAMPLE_MAP";
    map.listed = true;
    map.multiplayerMask = 0xFF;
    // The campaign level with its soldier and a start for each of two players (sample_coop.lvc), for co-op
    // matches only (mode 7's bit); the map choice shows the sample map's picture for it.
    CContainerMPLevel coop;
    coop.fileName = "sample_coop";
    coop.spriteName = "sample_map";
    coop.loadingName = "sample_level";
    coop.nameKey = "SAMPLE_LEVEL";
    coop.listed = true;
    coop.multiplayerMask = 0x01;
    CComponentMPLevels record;
    record.firstEntry = 0;
    record.levels = {map, coop};
    return record;
}

// Tier t of a statistic at 10^t, rewards of 100 t.
CComponentAchievementData SampleAchievements() {
    CComponentAchievementData record;
    for (int32_t achievement = 0; achievement < 96; ++achievement) {
        CContainerAchievements definition;
        definition.id = achievement;
        definition.values[0] = achievement;
        int32_t threshold = 1;
        for (std::size_t tier = 1; tier <= 5; ++tier) {
            threshold *= 10;
            definition.values[2 * tier] = threshold;
            definition.values[2 * tier + 1] = 100 * static_cast<int32_t>(tier);
        }
        definition.texts = {"ACHIEVEMENT_NAME", "ACHIEVEMENT_TEXT", "ACHIEVEMENT_NOTICE"};
        record.achievements.push_back(definition);
    }
    return record;
}

CComponentConsumablesData SampleConsumables() {
    CComponentConsumablesData record;
    record.value1 = 30;
    record.value2 = 1.5f;
    record.value3 = 0.25f;
    record.value4 = 10;
    record.values = {10, 10, 15, 20, 5};
    for (int32_t kind = 0; kind < 9; ++kind) {
        CContainerConsumable consumable;
        consumable.key = kind;
        consumable.text3 = "CONSUMABLE_USED";
        record.consumables.push_back(consumable);
    }
    return record;
}

// The players' skin colours (template 240018). A profile that chose none wears the first: violet, a colour the
// sample map shows nowhere else, so a picture shows where another player's avatar stands (not pure magenta, which a
// person reads as a texture gone missing).
CComponentSkinColorPreset SampleSkinColors() {
    CComponentSkinColorPreset record;
    for (const std::array<uint8_t, 4>& channels :
         {std::array<uint8_t, 4>{150, 60, 255, 255}, std::array<uint8_t, 4>{0, 200, 255, 255},
          std::array<uint8_t, 4>{255, 200, 0, 255}, std::array<uint8_t, 4>{60, 220, 60, 255}}) {
        CContainerColor color;
        color.channels = channels;
        record.colors.push_back(color);
    }
    return record;
}

} // namespace

bool WriteSampleObjectLibrary(SampleBundle& bundle, int campaignLevels) {
    CObjectLibraryWriter library;
    CComponentBase base;
    base.id = 1040;
    library.AddTemplate(1040, "levels")
        .Add(base, true)
        .Add(SampleCampaign(campaignLevels), true)
        .Add(SampleMaps(), true);
    library.AddTemplate(245001, "achievements").Add(SampleAchievements(), true);
    library.AddTemplate(245003, "consumables").Add(SampleConsumables(), true);
    library.AddTemplate(kSampleSkinColorTemplate, "skin colours").Add(SampleSkinColors(), true);
    AddSampleProgressionTemplates(library);
    AddSampleLevelTemplates(library);
    return bundle.Write("gol.bin", library.Build());
}

namespace {

// "gol.bin" with the sample's one campaign level.
bool WriteObjectLibrary(SampleBundle& bundle) {
    return WriteSampleObjectLibrary(bundle, 1);
}

// --- Device profiles -------------------------------------------------------------------------------
// "GPUs.xml" lists the graphics processors we have profiles for; any other renderer (Mesa's llvmpipe
// among them) takes "GPU_5.xml". Then the processor and memory class files apply.

bool WriteGpuTable(SampleBundle& bundle) {
    return bundle.Write("GPUs.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<profiles>
    <gpu_set>
        <gpu name="PowerVR SGX 535"/>
        <gpu name="PowerVR SGX 543"/>
        <screen_size max="1000" profile="GPU_2"/>
        <screen_size max="2100" profile="GPU_3"/>
    </gpu_set>
</profiles>
)");
}

bool WriteGpuProfiles(SampleBundle& bundle) {
    return bundle.Write("GPU_common.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Texture MIN filter" value="1"/>
    <setting name="Anisotropy" value="1"/>
    <setting name="Max Decals" value="50"/>
</attributes>
)") && bundle.Write("GPU_2.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <profile name="GPU_common.xml"/>
    <setting name="Shaders level" value="2"/>
    <setting name="Geometry level" value="1"/>
    <setting name="Post Effects - Radial Blur" value="false"/>
</attributes>
)") && bundle.Write("GPU_3.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <profile name="GPU_common.xml"/>
    <setting name="Shaders level" value="1"/>
</attributes>
)") && bundle.Write("GPU_5.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <profile name="GPU_common.xml"/>
    <setting name="Shaders level" value="0"/>
    <setting name="Geometry level" value="0"/>
    <setting name="Texture compression" value="0"/>
</attributes>
)");
}

bool WriteProcessorProfiles(SampleBundle& bundle) {
    return bundle.Write("CPU_S_u800.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Use physics thread" value="false"/>
    <setting name="Ragdoll Simulation Full" value="false"/>
    <setting name="LowGameplay" value="true"/>
</attributes>
)") && bundle.Write("CPU_S.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Use physics thread" value="false"/>
</attributes>
)") && bundle.Write("CPU_M.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Use physics thread" value="true"/>
</attributes>
)");
}

bool WriteMemoryProfiles(SampleBundle& bundle) {
    return bundle.Write("MEM_256.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Animation streaming cache size" value="2.5"/>
    <setting name="Mipmaps to skip" value="1"/>
    <setting name="LowSounds" value="true"/>
</attributes>
)") && bundle.Write("MEM_512.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Animation streaming cache size" value="5"/>
</attributes>
)") && bundle.Write("MEM_1024.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<attributes>
    <setting name="Animation streaming cache size" value="8"/>
</attributes>
)");
}

// The sample scene ("sample_meshes.bdae"), its panels' texture and the effect's GLSL sources, which lie next
// to the database.
bool WriteSampleMeshes(SampleBundle& bundle) {
    const SMeshDatabaseSource source = SampleSceneSource();
    bool written = bundle.Write("sample_meshes.bdae", WriteMeshDatabase(source));
    written = bundle.Write(source.texture, SamplePanelTexture().write()) && written;
    for (const auto& [name, text] : LitEffectSources()) {
        written = bundle.Write(name, text) && written;
    }
    return written;
}

bool WriteMandatoryNormalMaps(SampleBundle& bundle) {
    return bundle.Write("MandatoryNormalMaps.keep", "weapon_\r\nplayer_hands\r\n");
}

// The layout guishow plays (a label, a check box, a scroll bar, an edit box and a button), as the build wrote it.
bool WriteGuiSampleLayout(SampleBundle& bundle) {
    std::ifstream in(GUI_SAMPLE_LAYOUT_FILE, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in.good() && bundle.Write(tools::gui::GuiSampleLayout::kFileName, bytes.str());
}

// The engine's built-in effects, the 2D driver's premultiplied-alpha effect and the GLSL sources their
// programmable passes compile.
bool WriteDefaultEffectFiles(SampleBundle& bundle) {
    bool written = bundle.Write("DefaultEffects.bdae", WriteDefaultEffects());
    written = bundle.Write("UnlitTexturesPremultiply.bdae", WriteUnlitTexturesPremultiply()) && written;
    for (const auto& [name, text] : DefaultEffectSources()) {
        written = bundle.Write(name, text) && written;
    }
    return written;
}

// The effects and textures of the decals ("VQ_DiffuseVC.bdae", "FX_decals_bullets.tga"), of the trails
// ("CustomEffects.bdae", "bullet_trail.tga"), of the particles ("sample_particle.tga") and the laser beams' effect
// ("VQ_LaserBeam.bdae"). The textures come as the TGA files the game names and as the PVR files its file system opens
// for them on a device whose textures are PVR.
bool WriteDecalAndTrailFiles(SampleBundle& bundle) {
    bool written = bundle.Write("VQ_DiffuseVC.bdae", WriteDiffuseVCEffects());
    written = bundle.Write("VQ_LaserBeam.bdae", WriteLaserBeamEffects()) && written;
    written = bundle.Write("CustomEffects.bdae", WriteCustomEffects()) && written;
    for (const auto file : {EEffectTextureFile::Tga, EEffectTextureFile::Pvr}) {
        const char* extension = file == EEffectTextureFile::Tga ? ".tga" : ".pvr";
        written = bundle.Write(std::string("FX_decals_bullets") + extension, WriteDecalAtlasTexture(file)) && written;
        written = bundle.Write(std::string("bullet_trail") + extension, WriteBulletTrailTexture(file)) && written;
        written = bundle.Write(std::string("sample_particle") + extension, WriteParticleTexture(file)) && written;
    }
    return written;
}

// The post-processing effects "PostEffect.bdae", the GLSL sources of its passes and the lookup textures of the
// aiming depth of field and the heat haze: as the TGA files the effects name, and as the PVR files the game's
// file system opens for them on a device whose textures are PVR.
bool WritePostEffectFiles(SampleBundle& bundle) {
    bool written = bundle.Write("PostEffect.bdae", WritePostEffects());
    for (const auto& [name, text] : PostEffectSources()) {
        written = bundle.Write(name, text) && written;
    }
    for (const auto file : {ELookupTextureFile::Tga, ELookupTextureFile::Pvr}) {
        const char* extension = file == ELookupTextureFile::Tga ? ".tga" : ".pvr";
        written = bundle.Write(std::string("PE_RadialGray") + extension, WriteRadialGrayTexture(file)) && written;
        written = bundle.Write(std::string("PE_HeatDistort") + extension, WriteHeatDistortTexture(file)) && written;
    }
    return written;
}

// The sample level's world: its zones' geometry, collision and lightmaps, the surface textures, the sky and the
// level effects' sources.
bool WriteSampleLevelFiles(SampleBundle& bundle) {
    bool written = true;
    for (const auto& [name, bytes] : SampleLevelFiles()) {
        written = bundle.Write(name, bytes) && written;
    }
    return written;
}

// The board of the sample level's terminal.
bool WriteSampleBoard(SampleBundle& bundle) {
    return bundle.Write(kSampleBoardFile, HackingBoardWriter::Text(SampleBoardRows()));
}

// The files of the sample player's templates, written by the bundle (SamplePlayerFiles).
bool WriteSamplePlayerFiles(SampleBundle& bundle) {
    bool written = true;
    for (const auto& [name, bytes] : SamplePlayerFiles()) {
        written = bundle.Write(name, bytes) && written;
    }
    return written;
}

// The TrueType faces of the game's and the store's fonts, every script's file holding the one face
// (SampleFontFace), under the lower-case names the sprite cache opens. DejaVu Sans covers Latin and Cyrillic;
// the Japanese, Chinese and Korean files are there so that those languages load a face at all.
bool WriteFonts(SampleBundle& bundle) {
    const std::string face = SampleFontFace();
    if (face.empty()) {
        std::fprintf(stderr, "sample bundle: %s is missing (fonts-dejavu-core)\n", kDejaVuSansCondensedPath);
        return false;
    }
    bool written = true;
    for (const char* file :
         {"neuropol.ttf", "days.ttf", "newcezannepro-db.ttf", "wenquanyizenhei.ttf", "nanumgothic.ttf"}) {
        written = bundle.Write(file, face) && written;
    }
    return written;
}

// Every file of the bundle, in the order written.
constexpr struct {
    const char* what;
    bool (*write)(SampleBundle&);
} kFiles[] = {

    {"sprites packs", WriteSpritesPacks},
    {"strings pack", WriteStringsPack},
    {"effects pack", WriteEffectsPack},
    {"lookup-table packs", WriteLookupTablePack},
    {"event parameters", WriteEventParameters},
    {"server settings", WriteServerSettings},
    {"game data packs", WriteGameDataPacks},
    {"levels pack", WriteSampleLevelsPack},
    {"menus packs", WriteMenusPack},
    {"object library", WriteObjectLibrary},
    {"GPU table", WriteGpuTable},
    {"GPU profiles", WriteGpuProfiles},
    {"processor profiles", WriteProcessorProfiles},
    {"memory profiles", WriteMemoryProfiles},
    {"mandatory normal maps", WriteMandatoryNormalMaps},
    {"sample meshes", WriteSampleMeshes},
    {"default effects", WriteDefaultEffectFiles},
    {"post effects", WritePostEffectFiles},
    {"sample level", WriteSampleLevelPacks},
    {"decal, trail and laser effects", WriteDecalAndTrailFiles},
    {"sample player files", WriteSamplePlayerFiles},
    {"sound pack", WriteSoundPack},
    {"sample level files", WriteSampleLevelFiles},
    {"hacking board", WriteSampleBoard},
    {"fonts", WriteFonts},
    {"GUI sample layout", WriteGuiSampleLayout},
};

} // namespace

// The files of the sample player's templates: the pistol's clips (their names the states'), the arms scene (the
// body node the arms hang from, the view camera, and the pistol in the arms with its muzzle, SampleFirstPerson.h)
// with its textures, the slow-motion HUD model's scene, the dummy's figure and clips and the floor's collision.
std::vector<std::pair<std::string, std::string>> SamplePlayerFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back(kSamplePistolClipsFile, WriteAnimationDatabase(SamplePistolAnimation()));
    // The arms scene is the weapon's scene as well: it holds the pistol and the arms that its clips move.
    SMeshDatabaseSource arms = SamplePistolScene("sample_arms.tga", "sample_flash.tga");
    // The view camera looks as the game's cameras do: along its node's +y, +z up.
    arms.cameras = {{"view", 1.0f, 320.0f / 480.0f, 0.1f, 100.0f, {0, 0, 1}, {0, 1, 0}}};
    arms.nodes.insert(arms.nodes.begin(), {{"dummy_body", {0, 0, 0}, {0, 0, 0, 1}, -1, {}},
                                           {"camera", {0, 0, 0}, {0, 0, 0, 1}, -1, {}, -1, 0}});
    files.emplace_back(kSampleArmsFile, WriteMeshDatabase(arms));
    // The mech's cockpit: the same scene, its body and camera at the cockpit's eye above the mech's feet, and the
    // pistol and its muzzle hanging from the camera, so that its shots leave from the eye, not from the feet.
    SMeshDatabaseSource cockpit = SamplePistolScene("sample_arms.tga", "sample_flash.tga");
    cockpit.cameras = arms.cameras;
    for (SNodeSource& node : cockpit.nodes) {
        node.parent = node.parent < 0 ? 1 : node.parent + 2;
    }
    cockpit.nodes.insert(cockpit.nodes.begin(),
                         {{"dummy_body", {0, 0, kSampleCockpitEyeHeight}, {0, 0, 0, 1}, -1, {}},
                          {"camera", {0, 0, kSampleCockpitEyeHeight}, {0, 0, 0, 1}, -1, {}, -1, 0}});
    files.emplace_back(kSampleCockpitSceneFile, WriteMeshDatabase(cockpit));
    files.emplace_back(kSampleGunSceneFile, WriteMeshDatabase(SampleGunScene()));
    files.emplace_back(kSampleSentinelModel, WriteSampleSentinelFigure());
    files.emplace_back(kSampleBikeModelFile, WriteSampleBikeModel());
    // The slow-motion HUD model's scene: the nodes its borrowed clips move.
    SMeshDatabaseSource pistol;
    pistol.nodes = {{"pistol", {0, 0, 0}, {0, 0, 0, 1}, -1, {}}, {"muzzle", {0, 0, 0}, {0, 0, 0, 1}, -1, {}}};
    files.emplace_back(kSamplePistolSceneFile, WriteMeshDatabase(pistol));
    files.emplace_back("sample_arms.pvr", WritePvrTexture(MakeMipChain(ArmsTexture())));
    files.emplace_back("sample_flash.pvr", WritePvrTexture(MakeMipChain(MuzzleFlashTexture())));

    files.emplace_back(kSampleDummyModel, WriteSampleDummyFigure());
    files.emplace_back(kSampleDummyClipsFile, WriteSampleDummyClips());
    files.emplace_back(kSampleHumanoidModel, WriteSampleHumanoidFigure());
    files.emplace_back(kSampleHumanoidClipsFile, WriteSampleHumanoidClips());
    constexpr int8_t kFloorSurface = 3;
    files.emplace_back(kSampleFloorCollision,
                       WriteCollisionMesh({MakeFloorGroup("floor", 200.0f, kSampleFloorZ, kFloorSurface)}));
    return files;
}

std::string SampleFontFace() {
    // A glyph's gap to the next grows by 0.3 of the pixel size: 6.6 pixels at the medium font's 22, which takes the
    // pause screen's 6 pixels tighter spacing.
    constexpr float kShiftEm = 0.3f;
    return RespacedFace(ReadFontFile(kDejaVuSansCondensedPath), kShiftEm);
}

bool WriteSampleLocation(SampleBundle& bundle, const std::string& levelFile) {
    // A location's packs are mounted with their texture-format variant and their variant 6.
    constexpr int kLocationVariant = 6;
    return WriteWithVariants(bundle, "sample",
                             CustomPakWriter()
                                 .add("sample.lvc", levelFile)
                                 .add("sample_mech.lvc", WriteSampleMechLevel())
                                 .add(kSampleBikeLevelFile, WriteSampleBikeLevel())
                                 .add("sample_gun.lvc", WriteSampleGunLevel())
                                 .add("sample_sentinel.lvc", WriteSampleSentinelLevel())
                                 .add(kSampleMapFile, WriteSampleMap())
                                 .add(kSampleCoopLevelFile, WriteSampleCoopLevel()),
                             true, {kTextureFormat, kLocationVariant}) &&
           WriteWithVariants(bundle, "sample_stream", CustomPakWriter(), true, {kTextureFormat, kLocationVariant});
}

bool WriteMenuPacks(SampleBundle& bundle, const std::string& menusFile) {
    return WriteWithVariants(bundle, "menus", CustomPakWriter().add("menus.lvc", menusFile), true);
}

bool WriteLevelsPack(SampleBundle& bundle, const std::vector<std::string>& locations,
                     const std::vector<std::string>& packNames) {
    return bundle.Write("levels.bka",
                        CustomPakWriter().add("locations.bin", LocationsFile(locations, packNames)).write());
}

SampleBundle::SampleBundle(const std::filesystem::path& sandbox) : m_bundle(sandbox / "Vesk3.app") {
    std::error_code error;
    std::filesystem::create_directories(m_bundle, error);
}

bool SampleBundle::WriteAll() {
    const std::filesystem::path cache = SampleBundleCacheFolder();
    if (!cache.empty() &&
        CopyCachedSampleBundle(cache, m_bundle.parent_path(), [](const std::filesystem::path& sandbox) {
            return SampleBundle(sandbox).WriteEveryFile();
        })) {
        return !m_failed;
    }
    return WriteEveryFile();
}

bool SampleBundle::WriteEveryFile() {
    bool written = true;
    for (const auto& file : kFiles) {
        if (!file.write(*this)) {
            std::fprintf(stderr, "sample bundle: cannot write the %s into %s\n", file.what, m_bundle.c_str());
            written = false;
        }
    }
    return written && !m_failed;
}

bool SampleBundle::Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = m_bundle / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        m_failed = true;
        return false;
    }
    return true;
}

} // namespace tools

// The level container (".lvc") and its loader: the file is read into one buffer, its header checked, and its
// records read one per step into the level's zones and the zone manager.

#include "AI/CAIController.h"
#include "Data/CDataStream.h"
#include "Level/CAiRegionObject.h"
#include "Level/CLevel.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CTemplateMetaZone.h"
#include "Level/CTemplateOccluder.h"
#include "Level/OccluderList.h"
#include "Level/PlacementMatrix.h"
#include "Level/CTemplatePortal.h"
#include "Level/CTemplateSkyBox.h"
#include "Level/CTemplateSpawnpoint.h"
#include "Level/CTemplateZone.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavPoints.h"
#include "Navigation/CNavSpace.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBuiltinPlane.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "Render/CCustomColladaFactory.h"
#include "Render/CGlobalRootSceneNode.h"
#include "Render/CVeskSceneManager.h"
#include "Sound/CSoundManager.h"

#include "GameThread/GameThreadState.h"
#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Loading goes in two phases. BeginLoad opens the file through OpenLevelFile, which leaves the
// whole file in m_levelStream with the read position at the first record, and then prepares the
// collision set and camera. After that LoadStep is called until it returns false, and each call
// reads one record. Records are positional: a zone record sets m_currentZone, and the records
// after it go into that zone until another zone replaces it or a skipped zone or failure clears
// it. Failure travels through m_loadFailed, not return values, because ReadRecord returns nothing
// and the progress total may be any number.
constexpr uint16_t kLevelMagic = 0x5651;
// Compared for equality, so a file with a lower or a higher version is refused alike.
constexpr uint16_t kLevelVersion = 3;
// The driver feature a negative texture LOD bias switches on.
constexpr uint32_t kLodBiasFeature = 0x10;

// Record types the loader reads itself; any other type is a template of the object library.
enum ELevelRecord : int32_t {
    // Ends the record sequence without setting m_loadFailed, which is how a finished load differs
    // from a broken one.
    kRecordEnd = -1,
    kRecordProperties = 58,
    kRecordNavMesh = 59,
    kRecordPortal = 60,
    kRecordSkyBox = 61,
    kRecordZone = 62,
    kRecordSpawnPoint = 108,
    kRecordWaypoint = 109,
    kRecordIgnored = 110,
    kRecordNavSpace = 113,
    // Handled by the same case as 59, just as 2025 shares the case of 109, so either number gives
    // the same result.
    kRecordNavMeshAlt = 1001,
    kRecordAIGroup = 1025,
    kRecordAIRegion = 1057,
    kRecordWaypointAlt = 2025,
    kRecordNavPoint = 2595,
    kRecordPatrolPoint = 2597,
    kRecordPortalExclusion = 3001,
    kRecordMetaZone = 3002,
    kRecordOccluder = 3009,
    kRecordIrradianceVolume = 4113,
};

// Gives null when there is no engine device. OpenLevelFile then takes the same path as for a file
// that cannot be opened.
vantor::io::IFileSystem* LevelFileSystem() {
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? device->getFileSystem() : nullptr;
}

// "dir/name.lvc" -> "name".
std::string LevelNameOf(const std::string& fileName) {
    // Only a forward slash separates directories here. Only the last dot is cut, so "dir/a.b.lvc"
    // gives "a.b", and a name without a dot is returned whole.
    const size_t slash = fileName.find_last_of('/');
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The body of a portal record: its placement, the zones it joins and its opening.
std::unique_ptr<CTemplatePortal> ReadLevelPortalTemplate(CDataStream& stream) {
    // The three components are read in the order they lie in the record, so these Read calls
    // cannot be swapped. Nothing is checked here: an overrun shows up in LoadNextRecord after the
    // portal has been added.
    CComponentBase base;
    CComponentZonesLink zones;
    CComponentBuiltinPlane plane;
    base.Read(stream);
    zones.Read(stream);
    plane.Read(stream);
    auto portal = std::make_unique<CTemplatePortal>();
    portal->id = base.id;
    portal->position = base.position;
    portal->rotation = base.rotation;
    portal->scale = base.scale;
    // The portal record reuses the general component fields: the visibility flag becomes the open
    // state at start, and the transform-saving flag is carried over as secondFlag.
    portal->openAtStart = base.visible;
    portal->secondFlag = base.savesTransform;
    portal->zoneAId = zones.firstZoneId;
    portal->zoneBId = zones.secondZoneId;
    portal->linkFlag = zones.flag;
    portal->width = plane.sizeX;
    portal->height = plane.sizeY;
    portal->planeValue = plane.value;
    // Copies as many bytes as the component holds, so planeBytes must be at least that large.
    std::copy(plane.bytes.begin(), plane.bytes.end(), portal->planeBytes);
    return portal;
}

// Wording for the log line of DropZoneRecord. The cases cover the types ReadRecord passes to it,
// so a new type that can be dropped needs a case here to be named in the log.
const char* LevelRecordName(int32_t type) {
    switch (type) {
    case kRecordNavMesh:
    case kRecordNavMeshAlt:
        return "navigation mesh";
    case kRecordNavSpace:
        return "navigation space";
    case kRecordSpawnPoint:
        return "spawn point";
    case kRecordNavPoint:
        return "navigation point";
    case kRecordPatrolPoint:
        return "patrol point";
    default:
        return "record";
    }
}

} // namespace

// --- Opening -------------------------------------------------------------------------------------------

int32_t CLevel::OpenLevelFile(const char* fileName) {
    // The previous stream goes first, so a failed open cannot leave records of another file to be
    // read.
    m_levelStream.reset();
    vantor::io::IFileSystem* files = LevelFileSystem();
    const vantor::Ptr<vantor::io::IReadFile> file =
        files != nullptr && fileName != nullptr ? files->createAndOpenFile(fileName) : nullptr;
    if (file == nullptr) {
        bkf::Printf("[level] %s: cannot be opened", fileName != nullptr ? fileName : "(no name)");
        m_loadFailed = true;
        return -1;
    }
    // A negative size is treated as 0, which keeps the buffer calls below in range.
    const int32_t size = std::max(file->getSize(), 0);
    auto stream = std::make_unique<CDataStream>(size);
    stream->Reserve(size);
    stream->SetSize(size);
    // A short read counts as a failure, because a partly filled buffer would otherwise be parsed
    // as records.
    if (size > 0 && file->read(stream->GetData(), size) != size) {
        bkf::Printf("[level] %s: cannot be read", fileName);
        m_loadFailed = true;
        return -1;
    }
    stream->SetPosition(0);
    // The stream is stored before the header is checked, so a bad header leaves it in place.
    // LoadNextRecord refuses it because m_loadFailed is set, and LoadStep then frees it.
    m_levelStream = std::move(stream);
    CDataStream& level = *m_levelStream;
    // The string dictionary comes before the magic number in the reading order, so it must be
    // taken in first for the following reads to land on the right bytes.
    level.ReadHeader();
    if (level.HasOverrun()) {
        bkf::Printf("[level] %s: damaged string dictionary", fileName);
        m_loadFailed = true;
        return -1;
    }
    const uint16_t magic = level.ReadUShort();
    // The overrun flag is tested along with the value, so a number produced by reading past the
    // end is not accepted.
    if (magic != kLevelMagic || level.HasOverrun()) {
        bkf::Printf("[level] %s: not a level file (magic 0x%04X)", fileName, magic);
        m_loadFailed = true;
        return -1;
    }
    const uint16_t version = level.ReadUShort();
    if (version != kLevelVersion || level.HasOverrun()) {
        bkf::Printf("[level] %s: version %u, expected %u", fileName, version, kLevelVersion);
        m_loadFailed = true;
        return -1;
    }
    const int32_t progressTotal = level.ReadInt();
    if (level.HasOverrun()) {
        bkf::Printf("[level] %s: header cut short", fileName);
        m_loadFailed = true;
        return -1;
    }
    // The total only scales the loading screen's bar: any value, negative ones too, is a good header.
    return progressTotal;
}

int32_t CLevel::BeginLoad(const char* fileName) {
    // The factory's building state is shared. This level starts it only if nobody else has, and
    // remembers that in m_holdsSceneFlag, so that ReleaseSceneFlag ends only what this level
    // began.
    if (!m_holdsSceneFlag && !CCustomColladaFactory::GetInstance().IsLevelSceneBuilding()) {
        CCustomColladaFactory::GetInstance().BeginLevelSceneBuilding();
        m_holdsSceneFlag = true;
    }
    // Must be cleared before OpenLevelFile, which sets it on failure. Clearing it afterwards would
    // hide a file that could not be opened.
    m_loadFailed = false;
    m_zoneContentEnd = -1;
    m_currentZone = nullptr;
    // Failure is what OpenLevelFile marks, not the sign of its result: the progress total may be negative.
    const int32_t result = OpenLevelFile(fileName);
    // Collision zone 0 stands for everything outside the zones.
    m_collisionZoneSet.CreateZone();
    if (fileName != nullptr && *fileName != '\0') {
        // Set even if opening failed. The name appears in the messages of FailLoad and
        // DropZoneRecord, which can only come later, while records are read.
        m_levelName = LevelNameOf(fileName);
    }
    CreateLevelCamera();
    return result;
}

void CLevel::CreateLevelCamera() {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    // A camera left from an earlier call is taken out of the scene before its pointer is replaced,
    // so two level cameras never hang under the root.
    if (m_levelCamera) {
        m_levelCamera->remove();
    }
    m_levelCamera = vantor::Ptr<vantor::scene::CCameraSceneNode>(
        new vantor::scene::CCameraSceneNode(0, vantor::core::vector3df(0, 0, 0), vantor::core::vector3df(0, 0, 100)));
    if (vantor::scene::ISceneNode* root = GetGlobalRootNode()) {
        root->addChild(m_levelCamera);
    }
    if (scene != nullptr) {
        // The earlier camera is noted only while none is held. On a second call the active camera
        // may already be the level's own, and storing it would lose the one to go back to.
        if (!m_cameraBeforeLevel) {
            m_cameraBeforeLevel = scene->getActiveCamera();
            HideSceneBeforeLevel(*scene);
        }
        scene->setActiveCamera(m_levelCamera);
    }
}

void CLevel::HideSceneBeforeLevel(vantor::scene::CSceneManager& scene) {
    vantor::scene::ISceneNode* root = scene.getRootSceneNode();
    if (root == nullptr) {
        return;
    }
    // Only visible children are noted, so nodes that were already hidden stay out of the list and
    // are not mistaken for ones hidden on the level's behalf. The global root is left out because
    // the level camera and the sky boxes hang under it.
    for (vantor::scene::ISceneNode* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child != GetGlobalRootNode() && child->isVisible()) {
            m_hiddenBeforeLevel.emplace_back(child);
        }
    }
    for (const vantor::Ptr<vantor::scene::ISceneNode>& node : m_hiddenBeforeLevel) {
        node->setVisible(false);
    }
}

// --- Reading -------------------------------------------------------------------------------------------

bool CLevel::FailLoad(const char* reason) {
    // The byte printed is where reading stopped, which can lie well after the start of the faulty
    // record.
    bkf::Printf("[level] %s.lvc is damaged: %s at byte %d", m_levelName.c_str(), reason,
                m_levelStream != nullptr ? m_levelStream->GetPosition() : 0);
    m_loadFailed = true;
    m_currentZone = nullptr;
    // The result is constantly false, so a bool caller can fail and return in one statement.
    // Callers without a result rely on m_loadFailed, which LoadNextRecord tests after each record.
    return false;
}

// True means a record was read and more may follow. False covers both the regular end and a
// failure, and m_loadFailed tells them apart. The stream is released on false, so a further call
// finds none and returns false again.
bool CLevel::LoadStep(bool reload) {
    if (LoadNextRecord(reload)) {
        return true;
    }
    if (m_levelStream != nullptr) {
        m_levelStream->ClearDictionary();
        m_levelStream.reset();
    }
    ReleaseSceneFlag();
    return false;
}

// Clearing the flag makes repeated calls harmless to the factory: the building state is ended once
// for each time this level began it.
void CLevel::ReleaseSceneFlag() {
    if (m_holdsSceneFlag) {
        CCustomColladaFactory::GetInstance().EndLevelSceneBuilding();
        m_holdsSceneFlag = false;
    }
}

bool CLevel::LoadNextRecord(bool reload) {
    if (m_levelStream == nullptr || m_loadFailed) {
        return false;
    }
    CDataStream& stream = *m_levelStream;
    const int recordStart = stream.GetPosition();
    const int32_t type = stream.ReadInt();
    // The data end is tested as well as the overrun flag, so a type number starting at or past it
    // is refused even when the read itself succeeded.
    if (stream.HasOverrun() || recordStart >= stream.GetDataEnd()) {
        return FailLoad("the end record is missing");
    }
    // A zone's records end exactly where its content length said: checked where the next zone begins or
    // the file ends.
    if ((type == kRecordZone || type == kRecordMetaZone || type == kRecordEnd) && m_zoneContentEnd >= 0) {
        if (recordStart != m_zoneContentEnd) {
            return FailLoad("a zone's records do not end at its length");
        }
        // The check is used up. A new zone sets its own end in ReadZoneLength, and -1 means there
        // is nothing to compare.
        m_zoneContentEnd = -1;
    }
    // Tested after the length check, so that the last zone of the file is verified too.
    if (type == kRecordEnd) {
        return false;
    }
    ReadRecord(type, reload);
    // Records carry no length of their own here, so running past the end is noticed only after the
    // record has been handled.
    if (stream.HasOverrun() || stream.GetPosition() > stream.GetDataEnd()) {
        return FailLoad("a record runs past the end of the data");
    }
    if (m_loadFailed) {
        return false;
    }
    return true;
}

// Each case has to consume exactly the bytes of its record, even when the result is thrown away,
// because the next type number is read from wherever the case stops.
void CLevel::ReadRecord(int32_t type, bool reload) {
    CDataStream& stream = *m_levelStream;
    switch (type) {
    case kRecordProperties:
        ReadLevelProperties(reload);
        return;
    case kRecordIgnored:
        // This type has no body: the next record starts right after its type number.
        return;
    case kRecordZone: {
        CTemplateZone zoneTemplate;
        zoneTemplate.Load(stream);
        // On false there is no zone to build: either the load failed or its records were skipped.
        // m_currentZone is null in both cases.
        if (!OpenZoneContent(zoneTemplate.levelSplit.splitMask)) {
            return;
        }
        auto* zone = new CZone;
        zone->InitFromTemplate(zoneTemplate);
        m_zoneManager.AddZone(zone);
        // The collision set already holds zone 0 from BeginLoad, so the index given here belongs
        // to a real zone.
        zone->SetCollisionZoneIndex(m_collisionZoneSet.AddZone(zone));
        m_currentZone = zone;
        return;
    }
    case kRecordMetaZone: {
        CTemplateMetaZone zoneTemplate;
        zoneTemplate.Load(stream);
        if (!OpenZoneContent(zoneTemplate.levelSplit.splitMask)) {
            return;
        }
        auto* zone = new CZone;
        zone->InitFromMetaZoneTemplate(zoneTemplate);
        // Unlike an ordinary zone, a meta zone is not entered in the collision zone set and gets
        // no collision index.
        m_zoneManager.AddZone(zone);
        m_currentZone = zone;
        return;
    }
    case kRecordSkyBox: {
        CTemplateSkyBox skyBox;
        skyBox.Load(stream);
        SSkyBox entry{std::string(skyBox.skyBox.fileName.c_str()), skyBox.nodeId, nullptr};
        // The node joins the game scene's global root; a level read without one keeps the record alone.
        if (vantor::scene::ISceneNode* root = GetGlobalRootNode()) {
            entry.node = vantor::Ptr<CCustomSkyBoxSceneNode>(
                new CCustomSkyBoxSceneNode(entry.fileName.c_str(), skyBox.nodeId));
            root->addChild(entry.node);
        }
        AddSkyBox(std::move(entry), skyBox.defaultSkyBox);
        return;
    }
    case kRecordSpawnPoint: {
        if (m_currentZone == nullptr) {
            // Read without effect: no script runs and the level's start stays as it was.
            CTemplateSpawnpoint dropped;
            dropped.Load(stream);
            DropZoneRecord(type);
            return;
        }
        auto spawnPoint = std::make_unique<CSpawnPointObject>();
        spawnPoint->Load(stream);
        m_currentZone->AddSpawnPoint(spawnPoint.release());
        return;
    }
    case kRecordWaypoint:
    case kRecordWaypointAlt: {
        auto* waypoint = new CWayPointObject(m_currentZone);
        waypoint->Load(stream);
        // A waypoint outside any zone is kept, not dropped: the zone manager takes it.
        if (m_currentZone != nullptr) {
            m_currentZone->AddWaypoint(waypoint);
        } else {
            m_zoneManager.AddWaypoint(waypoint);
        }
        return;
    }
    case kRecordPortal: {
        auto portal = std::make_unique<CZonePortal>();
        // The portal goes to the zone manager whatever the current zone is, since it names the two
        // zones it joins by id.
        portal->SetTemplate(ReadLevelPortalTemplate(stream));
        m_zoneManager.AddPortal(std::move(portal));
        return;
    }
    case kRecordNavMesh:
    case kRecordNavMeshAlt: {
        auto mesh = std::make_unique<CNavMesh>();
        // A refused record says why; its end is unknown, so nothing after it can be read.
        if (!mesh->Load(stream)) {
            FailLoad("a navigation mesh record that does not hold together");
            return;
        }
        if (m_currentZone == nullptr) {
            DropZoneRecord(type);
            return;
        }
        m_currentZone->SetNavMesh(std::move(mesh));
        return;
    }
    case kRecordNavSpace: {
        auto space = std::make_unique<CNavSpace>();
        // A refused record says why; its end is unknown, so nothing after it can be read.
        if (!space->Load(stream)) {
            FailLoad("a navigation space record that does not hold together");
            return;
        }
        if (m_currentZone == nullptr) {
            DropZoneRecord(type);
            return;
        }
        m_currentZone->SetNavSpace(std::move(space));
        return;
    }
    case kRecordAIGroup: {
        // The three values are read in separate statements because the evaluation order of
        // function arguments is not fixed. They are read even without an AI controller, to keep
        // the stream in step.
        const int32_t groupId = stream.ReadInt();
        const bool first = stream.ReadByte() != 0;
        const bool second = stream.ReadByte() != 0;
        if (m_aiController != nullptr) {
            m_aiController->CreateGroup(groupId, first, second);
        }
        return;
    }
    case kRecordAIRegion: {
        auto region = std::make_unique<CAiRegionObject>(m_currentZone);
        region->Load(stream);
        // Without a current zone the region has been read only to move the stream on, and it is
        // destroyed at the end of the case with no log line.
        if (m_currentZone != nullptr) {
            m_currentZone->AddAiRegion(region.release());
        }
        return;
    }
    case kRecordNavPoint: {
        const CNavPoints::SNavPoint point = CNavPoints::ReadPoint(stream);
        if (m_currentZone == nullptr) {
            DropZoneRecord(type);
            return;
        }
        m_currentZone->GetOrCreateNavPoints().AddPoint(point);
        return;
    }
    case kRecordPatrolPoint: {
        CPatrolPointObject patrolPoint;
        patrolPoint.Load(stream);
        if (m_currentZone == nullptr) {
            DropZoneRecord(type);
            return;
        }
        m_currentZone->AddPatrolPoint(patrolPoint);
        return;
    }
    case kRecordPortalExclusion: {
        const int32_t portalA = stream.ReadInt();
        const int32_t portalB = stream.ReadInt();
        // The third number is not used, but it must be read or the next type number would be taken
        // from it.
        stream.ReadInt();
        m_zoneManager.AddPortalExclusion(portalA, portalB);
        return;
    }
    case kRecordOccluder: {
        CTemplateOccluder record;
        record.Load(stream);
        // A record cut short must not reach Build with incomplete data. LoadNextRecord sees the
        // same overrun and fails the load.
        if (stream.HasOverrun()) {
            return;
        }
        auto occluder = std::make_unique<occ::Occluder>(m_currentZone);
        occluder->Build(MakePlacementMatrix(record.base), record.mesh.fileName.c_str(), record.mergeTolerance);
        // Occluders go into a list shared by the whole program, not into the zone, which is only
        // passed to the occluder's constructor.
        occ::OccluderList::Get().Add(std::move(occluder));
        return;
    }
    case kRecordIrradianceVolume:
        LoadIrradianceVolume(stream);
        return;
    default:
        // Any number not listed above is taken as a template id, so a new loader record type needs
        // its own case or it will be looked up as an object.
        ReadObjectRecord(type);
        return;
    }
}

void CLevel::ReadObjectRecord(int32_t templateId) {
    CGameObjectManager* library = m_objectLibrary.get();
    if (library == nullptr) {
        // Only the library can read an object's body, so without it the start of the next record
        // is unknown and the load has to stop.
        FailLoad("no object library for an object record");
        return;
    }
    CGameObject* object = library->CreateObjectFromStream(templateId, *m_levelStream, m_currentZone);
    // No object is not an error in itself: reading goes on from where the library left the stream.
    if (object == nullptr) {
        return;
    }
    // An object no zone took (none is being loaded, or it links zones) belongs to the zone manager.
    if (object->GetZone() == nullptr) {
        const std::vector<CGameObject*>& global = m_zoneManager.GetGlobalObjects();
        // The object may already be in the global list by the time it is returned, and the search
        // keeps it from being added twice.
        if (std::find(global.begin(), global.end(), object) == global.end()) {
            m_zoneManager.AddGlobalObject(object);
        }
    }
}

void CLevel::ReadLevelProperties(bool reload) {
    CDataStream& stream = *m_levelStream;
    auto properties = std::make_unique<CComponentLevelProperties>();
    properties->Read(stream);
    if (m_levelProperties != nullptr) {
        // A file carries one properties record; a second one is read to stay in step and dropped.
        bkf::Printf("[level] %s.lvc: a second level properties record was dropped", m_levelName.c_str());
        return;
    }
    // Nothing of a truncated record is applied. LoadNextRecord reports the failure.
    if (stream.HasOverrun()) {
        return;
    }
    SetLevelProperties(std::move(properties));
    vantor::CDevice* device = GetEngineDevice();
    if (vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr) {
        // Set in both directions: a bias of -0.5 switches the feature on, while 0 or more switches
        // it off, including when it was on before.
        driver->enableFeatures(kLodBiasFeature, m_levelProperties->textureLodBias < 0.0f);
    }
    if (m_fogController != nullptr) {
        m_fogController->Reset();
    }
    // On a reload the music is left alone, so it does not start over.
    if (!reload) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->PlayStream(LevelMusicFileName(m_levelProperties->musicStream.c_str()));
        }
    }
}

std::string CLevel::LevelMusicFileName(const std::string& name) {
    // ".wav" counts anywhere in the name, ".sqn" only at its end. "theme" becomes "theme.wav",
    // while "boss.sqn" and "theme.wav" stay as they are.
    const bool named = name.find(".wav") != std::string::npos || name.ends_with(".sqn");
    return named ? name : name + ".wav";
}

bool CLevel::ReadZoneLength() {
    CDataStream& stream = *m_levelStream;
    const int32_t length = stream.ReadInt();
    const int contentStart = stream.GetPosition();
    // Comparing with the remaining bytes avoids adding a huge length to the position, which could
    // overflow. With the data end at 1000 and the content at 400, a length of 600 passes and 601
    // fails.
    if (stream.HasOverrun() || length < 0 || length > stream.GetDataEnd() - contentStart) {
        FailLoad("a zone length out of range");
        return false;
    }
    // With the content starting at 400 and a length of 50, the next zone or end record must start
    // at 450.
    m_zoneContentEnd = contentStart + length;
    return true;
}

// Reads a zone's length; true when the zone belongs to the level's split and its records follow, false when
// the length is bad (the load fails) or the zone's records were passed over.
bool CLevel::OpenZoneContent(int32_t splitMask) {
    if (!ReadZoneLength()) {
        return false;
    }
    // One shared bit is enough: a zone mask of 6 passes a level mask of 2 but not 1. A zone mask
    // of 0 matches no level mask, so such a zone is skipped.
    if ((static_cast<uint32_t>(splitMask) & m_levelSplitMask) == 0) {
        SkipZoneContent();
        return false;
    }
    return true;
}

// The records of a zone outside the level split are passed over unread; what follows them belongs to no zone.
void CLevel::SkipZoneContent() {
    m_levelStream->SetPosition(m_zoneContentEnd);
    // The end has been reached by the jump itself. If it stayed set, a record between this zone
    // and the next would move the position past it and fail the length check.
    m_zoneContentEnd = -1;
    m_currentZone = nullptr;
}

// Only logs: the caller must already have read the record's body, and the load goes on.
void CLevel::DropZoneRecord(int32_t type) {
    bkf::Printf("[level] %s.lvc: a %s record outside any zone was dropped", m_levelName.c_str(), LevelRecordName(type));
}

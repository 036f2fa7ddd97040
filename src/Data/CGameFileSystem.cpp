/*
 * Turns the asset names the game asks for into the variant that suits the device and looks for
 * them in the registered pack and scrambled zip archives, then in the engine's file system. An
 * open runs from createAndOpenFile through ResolveAssetName, which picks the candidate names, to
 * OpenFromArchives, which asks the readers, and on to OpenFromEngine, which refuses names outside
 * the permitted directories. While an archive's own file is being opened, m_customLookup is off,
 * so neither the variants nor the readers take part. m_textureFormat is read at the moment of each
 * call, so it has to be set before names are resolved or archives with a format number are
 * registered.
 */
#include "Data/CGameFileSystem.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameThreadState.h"
#include "bkf/Fs.h"
#include "bkf/ReadWriteLock.h"

#include <cstring>
#include <string_view>

using vantor::Ptr;
using vantor::io::IReadFile;

namespace {

// Extensions that make a texture name, tested in this order.
constexpr const char* kTextureExtensions[] = {".psd", ".tga", ".TGA", ".pvx", ".dds"};
// The same for existence checks.
constexpr const char* kExistenceTextureExtensions[] = {".psd", ".tga", ".TGA", ".dds"};

using bkf::ScopedWriteLock;

// The name up to the extension's '.', followed by the replacement.
std::string Replace(std::string_view name, std::size_t at, const char* replacement) {
    // Whatever follows the extension is dropped as well: "rock.tga" cut at 4 with ".etc" gives
    // "rock.etc", and so does "rock.tga.bak".
    return std::string(name.substr(0, at)) + replacement;
}

// Changes ASCII letters in place and leaves other bytes alone, whatever the locale. It is a
// template because it serves both std::string and the engine's stringc.
template <class Text> void Lower(Text& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

// Splits at the last '.': the stem, and the extension with its '.' (empty without one).
void SplitExtension(std::string_view name, std::string& stem, std::string& extension) {
    // Without a '.', dot is npos and substr(0, npos) yields the whole name as the stem.
    // "pack.v2.zip" splits into "pack.v2" and ".zip", so stem plus extension gives the name back.
    const std::size_t dot = name.rfind('.');
    stem = std::string(name.substr(0, dot));
    extension = dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// Accepts both kinds of slash. The result is a view into the argument, so it must not outlive the
// string passed in.
std::string_view WithoutFolder(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The device profile's settings that pick variants; their defaults before a profile exists.
int TextureCompression() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr ? options->textureCompression : 0;
}
// 0 without a profile, which makes ResolveAssetName skip the normal map test and try no reduced
// shaders.
int ShadersLevel() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr ? options->shadersLevel : 0;
}
// Any level above 0 makes the "_low" models and collision files the first choice.
int GeometryLevel() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr ? options->geometryLevel : 0;
}
// Expects the name already lowered and with the device's texture extension in place, as
// ResolveAssetName passes it.
bool IsMandatoryNormalMap(const std::string& lowerCaseName) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options != nullptr && options->IsMandatoryNormalMap(lowerCaseName.c_str());
}

} // namespace

CGameFileSystem::CGameFileSystem(bkf::Fs& fs) : CFileSystem(fs) {}

// Releases the readers while the CFileSystem part of the object still exists; the base destructor
// runs only after this body.
CGameFileSystem::~CGameFileSystem() {
    m_packReaders.clear();
    m_scrambledZipReaders.clear();
}

Ptr<IReadFile> CGameFileSystem::createAndOpenFile(const char* fileName) {
    return ResolveAssetName(fileName);
}

// Decides from the text of the name alone whether it may be opened, without touching the disk.
// Names that stay below their starting point pass at once; those that climb out are made absolute
// and compared with the permitted directories.
bool CGameFileSystem::IsInsideDataRoot(const char* name) const {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    std::string path = name;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    // Rooted names and names with a drive letter are refused whatever they point to. The path
    // cannot be empty here, so path[0] is valid.
    if (path[0] == '/' || (path.size() > 1 && path[1] == ':')) {
        return false;
    }
    // Below the data directory as long as no ".." climbs above where the path started.
    int depth = 0;
    bool climbsOut = false;
    // The bound includes path.size() so that the last segment is seen too; after a trailing slash
    // that segment is empty and counts for nothing.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view segment(path.data() + start, end - start);
        if (segment == "..") {
            // Once set, climbsOut stays set, even if later segments descend again. "a/../b" runs
            // through depths 1, 0, 1 and stays inside; "a/../../b" reaches -1 at the second ".."
            // and is out.
            climbsOut = climbsOut || --depth < 0;
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
    if (!climbsOut) {
        return true;
    }

    // Climbing out is allowed only back into the data directory or into the framework's save and
    // temporary directories ("../Documents/", "../temp/" beside the bundle).
    const bkf::Fs& fs = getFrameworkFs();
    // Without a data directory there is nothing to resolve the relative name against.
    if (fs.GetDataPath()[0] == '\0') {
        return false;
    }
    char joined[bkf::Fs::kPathSize];
    char target[bkf::Fs::kPathSize];
    // A result larger than its buffer means the path did not fit; the name is refused rather than
    // judged by a truncated path.
    if (bkf::JoinPath(joined, sizeof joined, {fs.GetDataPath(), path.c_str()}) > static_cast<int>(sizeof joined) ||
        bkf::Fs::NormalizePath(target, sizeof target, joined) > static_cast<int>(sizeof target)) {
        return false;
    }
    const std::string_view resolved = target;
    for (const char* directory : {fs.GetDataPath(), fs.GetSavePath(), fs.GetTempPath()}) {
        char root[bkf::Fs::kPathSize];
        if (directory[0] == '\0' ||
            bkf::Fs::NormalizePath(root, sizeof root, directory) > static_cast<int>(sizeof root)) {
            continue;
        }
        // The closing slash keeps a sibling with a longer name out: with the root "/app/data",
        // "/app/data/x" matches but "/app/database/x" does not.
        const std::string prefix = std::string(root) + "/";
        if (resolved.substr(0, prefix.size()) == prefix) {
            return true;
        }
    }
    return false;
}

// The last step of a lookup. The call names the base class explicitly, because an unqualified one
// would start again at ResolveAssetName.
Ptr<IReadFile> CGameFileSystem::OpenFromEngine(const char* name) {
    if (!IsInsideDataRoot(name)) {
        return nullptr;
    }
    return CFileSystem::createAndOpenFile(name);
}

// Hands the name to the base class as it stands, with no variants tried and none of this class's
// readers asked.
Ptr<IReadFile> CGameFileSystem::OpenFile(const char* name) {
    return CFileSystem::createAndOpenFile(name);
}

// The first hit wins: pack readers in the order they were added, then scrambled zips in theirs,
// then the engine. An entry in an archive therefore hides one of the same name in its "_p1" part,
// which is added after it.
Ptr<IReadFile> CGameFileSystem::OpenFromArchives(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (m_customLookup) {
        for (const Ptr<CCustomPakReader>& reader : m_packReaders) {
            if (Ptr<IReadFile> file = reader->OpenFile(name)) {
                return file;
            }
        }
        for (const Ptr<CScrambledZipReader>& reader : m_scrambledZipReaders) {
            if (Ptr<IReadFile> file = reader->OpenFile(name)) {
                return file;
            }
        }
    }
    return OpenFromEngine(name);
}

// Picks the file that is really opened for a requested name. Null means not found, but also a name
// that is withheld on purpose, such as the two compared first or a normal map the device does
// without.
Ptr<IReadFile> CGameFileSystem::ResolveAssetName(const char* requested) {
    if (requested == nullptr || std::strcmp(requested, "GLSL/file.map") == 0 ||
        std::strcmp(requested, "glsl.config") == 0) {
        return nullptr;
    }
    // Taken while an archive is being added: the name must be opened exactly as given, and
    // OpenFromArchives skips the readers in this state too.
    if (!m_customLookup) {
        return OpenFromArchives(requested);
    }
    const std::string_view name = requested;
    if (name.size() < 4) {
        return OpenFromArchives(requested);
    }

    // Textures: the device's format only, never the requested name.
    for (const char* extension : kTextureExtensions) {
        // The extension may stand anywhere in the name, and the first one in the table that occurs
        // decides. The loop body then always returns, so a texture never reaches the variants
        // further down.
        const std::size_t at = name.find(extension);
        if (at == std::string_view::npos) {
            continue;
        }
        std::string mapped(name);
        std::string alternate;
        switch (m_textureFormat) {
        case kTextureFormatEtc:
            mapped = Replace(name, at, ".etc");
            break;
        case kTextureFormatPvr:
            // With compression at 1 or above, "stone.tga" is tried as "stone.pvr2" and then as
            // "stone.pvr"; at 0 only "stone.pvr" is tried.
            if (TextureCompression() >= 1) {
                mapped = Replace(name, at, ".pvr2");
                alternate = Replace(name, at, ".pvr");
            } else {
                mapped = Replace(name, at, ".pvr");
            }
            break;
        case kTextureFormatPvx:
            // A ".dds" name keeps its extension with this format.
            if (name.find(".dds") == std::string_view::npos) {
                mapped = Replace(name, at, ".pvx");
            }
            break;
        default:
            break;
        }
        // Above shader level 1 a normal map is loaded only when the device profile keeps it.
        if (ShadersLevel() > 1) {
            // Only the copy is lowered; the file is still opened under the mapped name in its own
            // case. The markers include the '.', so "wall_n.etc" counts as a normal map and
            // "wall_new.etc" does not.
            std::string lower = mapped;
            Lower(lower);
            const bool normalMap = lower.find("_n.") != std::string::npos || lower.find("_nm.") != std::string::npos ||
                                   lower.find("_nrm.") != std::string::npos;
            if (normalMap && !IsMandatoryNormalMap(lower)) {
                return nullptr;
            }
        }
        Ptr<IReadFile> file = OpenFromArchives(mapped.c_str());
        if (file == nullptr && !alternate.empty()) {
            file = OpenFromArchives(alternate.c_str());
        }
        return file;
    }

    // Other assets: the first extension the name contains picks the variants, tried in order before
    // the name itself.
    std::vector<std::string> variants;
    // Chooses between the "_gl2" and "_gl1" files below. It is asked on every call, so the same
    // name can resolve differently once the device is ready.
    const bool ready = IsDeviceReady();
    if (const std::size_t at = name.find(".batch"); at != std::string_view::npos) {
        variants.push_back(Replace(name, at, ready ? "_gl2.batch" : "_gl1.batch"));
    } else if (const std::size_t at = name.find(".btsegs"); at != std::string_view::npos) {
        variants.push_back(Replace(name, at, ready ? "_gl2.btsegs" : "_gl1.btsegs"));
    } else if (const std::size_t at = name.find(".glsl"); at != std::string_view::npos) {
        const int level = ShadersLevel();
        // The steps add up from coarse to fine: level 3 tries "_very_low", "_low" and "_medium"
        // before the plain name, level 1 only "_medium", and level 0 goes straight to the plain
        // name.
        if (level > 2) {
            variants.push_back(Replace(name, at, "_very_low.glsl"));
        }
        if (level > 1) {
            variants.push_back(Replace(name, at, "_low.glsl"));
        }
        if (level > 0) {
            variants.push_back(Replace(name, at, "_medium.glsl"));
        }
    } else if (const std::size_t at = name.find(".bdae"); at != std::string_view::npos) {
        if (GeometryLevel() > 0) {
            variants.push_back(Replace(name, at, "_low.bdae"));
        }
    } else if (const std::size_t at = name.find(".col"); at != std::string_view::npos) {
        if (GeometryLevel() > 0) {
            variants.push_back(Replace(name, at, "_low.col"));
        }
    }
    for (const std::string& variant : variants) {
        if (Ptr<IReadFile> file = OpenFromArchives(variant.c_str())) {
            return file;
        }
    }
    return OpenFromArchives(requested);
}

// Looks entries up in the readers' tables without opening them; a negative index from FindEntry
// means the archive lacks the name.
bool CGameFileSystem::fileExists(const char* fileName) {
    if (fileName == nullptr) {
        return false;
    }
    if (m_customLookup) {
        const std::string_view name = fileName;
        std::string mapped(name);
        for (const char* extension : kExistenceTextureExtensions) {
            const std::size_t at = name.find(extension);
            if (at == std::string_view::npos) {
                continue;
            }
            if (m_textureFormat == kTextureFormatEtc) {
                mapped = Replace(name, at, ".etc");
            } else if (m_textureFormat == kTextureFormatPvr) {
                mapped = Replace(name, at, ".pvr");
            } else if (m_textureFormat == kTextureFormatPvx && name.find(".dds") == std::string_view::npos) {
                mapped = Replace(name, at, ".pvx");
            }
            // The first extension found settles the mapping, even when the current format leaves
            // the name unchanged.
            break;
        }
        for (const Ptr<CCustomPakReader>& reader : m_packReaders) {
            if (reader->FindEntry(mapped.c_str()) >= 0) {
                return true;
            }
        }
        for (const Ptr<CScrambledZipReader>& reader : m_scrambledZipReaders) {
            if (reader->FindEntry(mapped.c_str()) >= 0) {
                return true;
            }
        }
    }
    // What opens cannot reach does not exist either.
    return IsInsideDataRoot(fileName) && CFileSystem::fileExists(fileName);
}

// The base class resolves first and the whole result is lowered afterwards, folders included.
vantor::core::stringc CGameFileSystem::resolvePath(const char* fileName) {
    vantor::core::stringc path = CFileSystem::resolvePath(fileName);
    Lower(path);
    return path;
}

// Removes one archive per call. The search runs backwards, so of several with the same name the
// one added last goes first. The name must equal the archive file's name exactly, and "_pN" parts
// have to be removed by their own names. Readers behind the removed one move down, which makes
// indices obtained earlier from GetArchiveIndex stale.
bool CGameFileSystem::removeArchive(const char* name) {
    if (name == nullptr) {
        return false;
    }
    for (auto it = m_packReaders.rbegin(); it != m_packReaders.rend(); ++it) {
        if (std::strcmp((*it)->GetArchiveFile()->getFileName(), name) == 0) {
            // erase needs a forward iterator, and base() points one element past the one a reverse
            // iterator refers to; stepping on first makes it land on the match.
            m_packReaders.erase(std::next(it).base());
            return true;
        }
    }
    for (auto it = m_scrambledZipReaders.rbegin(); it != m_scrambledZipReaders.rend(); ++it) {
        if (std::strcmp((*it)->GetArchiveFile()->getFileName(), name) == 0) {
            m_scrambledZipReaders.erase(std::next(it).base());
            return true;
        }
    }
    return CFileSystem::removeArchive(name);
}

// Succeeds once the named archive itself is open; how many parts were found does not affect the
// result. A null name fails, since ResolveAssetName answers null for it.
bool CGameFileSystem::AddPackArchive(const char* name, bool ignoreCase, bool ignorePaths, bool ownHandles) {
    // The archive's own file is looked for in the engine's archives and on disk only.
    m_customLookup = false;
    Ptr<IReadFile> file = createAndOpenFile(name);
    // Switched back before the result is tested, so a missing archive does not leave the lookup
    // off.
    m_customLookup = true;
    if (file == nullptr) {
        return false;
    }
    m_packReaders.emplace_back(new CCustomPakReader(file.get(), ignoreCase, ignorePaths, ownHandles));
    AddArchiveParts(name, ignoreCase, ignorePaths, ownHandles, false);
    return true;
}

bool CGameFileSystem::AddScrambledZipArchive(const char* name, bool ignoreCase, bool ignorePaths, bool thirdFlag) {
    // Files of any other format are refused here, which is what lets AddEitherArchive go on to the
    // pack reader.
    if (name == nullptr || !IsInsideDataRoot(name) || !IsScrambledZipFile(name)) {
        return false;
    }
    // Held until the parts are added too. AddArchiveParts calls back into this method, so the lock
    // must let the thread that holds it take it again.
    ScopedWriteLock hold(getLock());
    m_customLookup = false;
    Ptr<IReadFile> file = CFileSystem::createAndOpenFile(name);
    m_customLookup = true;
    if (file == nullptr) {
        return false;
    }
    m_scrambledZipReaders.emplace_back(new CScrambledZipReader(file.get(), ignoreCase, ignorePaths, thirdFlag));
    AddArchiveParts(name, ignoreCase, ignorePaths, thirdFlag, true);
    return true;
}

// Adds "data_p1.zip", "data_p2.zip" and so on for "data.zip", up to kMaxArchivePart. Each part
// goes through the public add method and so looks for parts of its own: "data_p1_p1.zip" is tried
// before "data_p2.zip".
void CGameFileSystem::AddArchiveParts(const char* name, bool ignoreCase, bool ignorePaths, bool ownHandles,
                                      bool scrambled) {
    if (name == nullptr || std::strchr(name, '.') == nullptr) {
        return;
    }
    std::string stem;
    std::string extension;
    SplitExtension(name, stem, extension);
    for (int part = 1; part <= kMaxArchivePart; ++part) {
        const std::string partName = stem + "_p" + std::to_string(part) + extension;
        const bool added = scrambled ? AddScrambledZipArchive(partName.c_str(), ignoreCase, ignorePaths, true)
                                     : AddPackArchive(partName.c_str(), ignoreCase, ignorePaths, ownHandles);
        if (!added) {
            // The first part that cannot be added ends the search, so the numbers must run from 1
            // without a gap.
            return;
        }
    }
}

// The order matters: the scrambled reader checks the format before it accepts a file, and the pack
// reader is tried only after it has declined.
bool CGameFileSystem::AddEitherArchive(const std::string& name, bool ownHandles) {
    return AddScrambledZipArchive(name.c_str(), true, true, true) ||
           AddPackArchive(name.c_str(), true, true, ownHandles);
}

// Adds the plain archive unless told to skip it, then the numbered ones. With a format number of 2
// and both variant flags, "data.zip" brings in "data2.zip", "data5.zip" and "data6.zip" in that
// order. The first that cannot be added makes the call fail, while those added before it stay
// registered.
bool CGameFileSystem::RegisterArchive(const char* name, bool formatVariant, bool variant5, bool variant6,
                                      bool skipPlainName, bool ownHandles) {
    if (name == nullptr) {
        return false;
    }
    if (!skipPlainName && !AddEitherArchive(name, ownHandles)) {
        return false;
    }
    // A variant-6 flag on its own asks for nothing.
    if (!formatVariant && !variant5) {
        return true;
    }
    std::string stem;
    std::string extension;
    SplitExtension(name, stem, extension);
    std::vector<uint32_t> numbers;
    if (formatVariant) {
        numbers.push_back(m_textureFormat);
    }
    if (variant5) {
        numbers.push_back(5);
    }
    if (variant6) {
        numbers.push_back(6);
    }
    for (const uint32_t number : numbers) {
        if (!AddEitherArchive(stem + std::to_string(number) + extension, ownHandles)) {
            return false;
        }
    }
    return true;
}

// Finds the first archive with this file name, ignoring the folder it was opened from. The name
// passed in must have no folder itself, or it can match nothing. Case counts.
int32_t CGameFileSystem::GetArchiveIndex(const char* name, bool formatVariant) const {
    if (name == nullptr) {
        return -1;
    }
    std::string wanted = name;
    if (formatVariant) {
        std::string stem;
        std::string extension;
        SplitExtension(name, stem, extension);
        wanted = stem + std::to_string(m_textureFormat) + extension;
    }
    for (std::size_t i = 0; i < m_packReaders.size(); ++i) {
        if (WithoutFolder(m_packReaders[i]->GetArchiveFile()->getFileName()) == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    for (std::size_t i = 0; i < m_scrambledZipReaders.size(); ++i) {
        if (WithoutFolder(m_scrambledZipReaders[i]->GetArchiveFile()->getFileName()) == wanted) {
            // The offset tells the two lists apart in one number: the third pack archive is 2,
            // while the first scrambled zip is kScrambledArchiveIndexBase itself.
            return kScrambledArchiveIndexBase + static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The pattern is a prefix and an extension, not a wildcard: "ui/icon.tga" finds "ui/icon_a.tga",
// and ".tga" alone finds every entry with that extension. Matches are appended without clearing
// the list, and a name held by two archives appears twice.
void CGameFileSystem::ListArchivedFiles(const char* pattern, std::vector<vantor::core::stringc>& names) const {
    if (pattern == nullptr) {
        return;
    }
    std::string lower = pattern;
    Lower(lower);
    std::string stem;
    std::string extension;
    SplitExtension(lower, stem, extension);
    // Without an extension there is nothing to match entries by, so nothing is listed.
    if (extension.empty()) {
        return;
    }
    // Lets a request for source textures also find entries stored in the device's format. It stays
    // empty for other extensions and formats, and accept then compares with the requested
    // extension alone.
    std::string textureExtension;
    if (extension == ".psd" || extension == ".tga" || extension == ".dds") {
        textureExtension = m_textureFormat == kTextureFormatEtc   ? ".etc"
                           : m_textureFormat == kTextureFormatPvr ? ".pvr"
                           : m_textureFormat == kTextureFormatPvx ? ".pvx"
                                                                  : "";
    }
    const auto accept = [&](std::string_view entry) {
        const std::size_t dot = entry.rfind('.');
        if (dot == std::string_view::npos) {
            return;
        }
        const std::string_view entryExtension = entry.substr(dot);
        if (entryExtension != extension && (textureExtension.empty() || entryExtension != textureExtension)) {
            return;
        }
        // The pattern was lowered but the entry name is compared as the reader holds it, so a
        // capital letter in the entry's prefix or extension prevents a match.
        if (!stem.empty() && entry.substr(0, stem.size()) != stem) {
            return;
        }
        names.emplace_back(entry);
    };
    for (const Ptr<CCustomPakReader>& reader : m_packReaders) {
        for (int32_t i = 0; i < reader->GetEntryCount(); ++i) {
            accept(reader->GetEntry(i).name);
        }
    }
    for (const Ptr<CScrambledZipReader>& reader : m_scrambledZipReaders) {
        for (int32_t i = 0; i < reader->GetEntryCount(); ++i) {
            accept(reader->GetEntry(i).name);
        }
    }
}

// "Maps/Town.BDAE" gives "town", and null gives an empty string. The folder is cut off before the
// '.' is searched, so a '.' in a folder name does no harm; only the last extension goes, and
// "a.b.c" becomes "a.b".
std::string GetLowerBaseName(const char* path) {
    if (path == nullptr) {
        return {};
    }
    std::string base(WithoutFolder(path));
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos) {
        base.erase(dot);
    }
    Lower(base);
    return base;
}

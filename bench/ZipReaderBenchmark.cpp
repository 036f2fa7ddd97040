// The engine file system's ZIP archives against zlib's minizip on the same generated archives (1,000
// and 10,000 members): mounting, looking members up, and opening and reading them whole. Both sides do
// the same work: minizip reads the central directory and indexes every member at mount (a hash map from
// the case-folded simple name to the member's position), as the engine's table does; lookups ask for
// the names as stored (upper case, a folder) and both sides fold case and cut the folder.
// Run with --benchmark_repetitions and --benchmark_enable_random_interleaving=true on a shared machine.
#include "bkf/CrcRegistry.h"
#include "bkf/Fs.h"
#include "vantor/io/CBkfReadFile.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CZipReader.h"

#include "tools/vantor/ZipArchiveWriter.h"

#include <benchmark/benchmark.h>
#include <unzip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::bench::zip_reader {
namespace {

using vantor::Ptr;
using vantor::io::CFileSystem;
using vantor::io::IReadFile;

std::string Folded(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Text-like bytes that differ from member to member.
std::string MemberContent(int index) {
    static const char* const words[] = {"vantor ", "zone ", "portal ", "mesh ", "level ", "sound ", "texture "};
    std::string content;
    unsigned state = static_cast<unsigned>(index) * 2654435761u + 1;
    while (content.size() < 1500) {
        state = state * 1664525u + 1013904223u;
        content += words[(state >> 24) % 7];
    }
    return content;
}

// The generated archives, written once into a folder. The framework resolves paths through the file service
// made last, so each benchmark makes its own service on the folder for as long as it runs (another benchmark's
// service may have come and gone in between).
class Archives {
public:
    static Archives& get() {
        static Archives archives;
        return archives;
    }

    std::string name(int members, bool stored) const {
        return "bench" + std::to_string(members) + (stored ? "s" : "d") + ".zip";
    }
    std::string path(int members, bool stored) const { return m_folder + "/" + name(members, stored); }
    // The members' names as stored (a folder, upper case), in member order.
    const std::vector<std::string>& names(int members) {
        std::vector<std::string>& list = m_names[members];
        if (list.empty()) {
            for (int i = 0; i < members; ++i) {
                list.push_back(storedName(i));
            }
        }
        return list;
    }
    // The folder, as a framework data path.
    std::string dataPath() const { return m_folder + "/"; }

private:
    Archives() {
        char pattern[] = "/tmp/vesk-zip-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        for (const int members : {1000, 10000}) {
            for (const bool stored : {false, true}) {
                tools::ZipArchiveWriter writer;
                for (int i = 0; i < members; ++i) {
                    tools::ZipMember member(storedName(i), MemberContent(i), stored ? 0 : 8);
                    writer.add(member);
                }
                std::ofstream(path(members, stored), std::ios::binary) << writer.write();
            }
        }
    }
    ~Archives() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    static std::string storedName(int i) {
        char name[32];
        std::snprintf(name, sizeof name, "Data/Member%05d.DAT", i);
        return name;
    }

    std::string m_folder;
    std::map<int, std::vector<std::string>> m_names;
};

// The key both sides look a requested name up by: what follows its last separator, case-folded.
std::string LookupKey(const std::string& name) {
    return Folded(name.substr(name.find_last_of("/\\") + 1));
}

// minizip with an index from folded simple name to member position.
struct MinizipArchive {
    explicit MinizipArchive(const std::string& path) : file(unzOpen64(path.c_str())) {
        char name[256];
        unz_file_info64 info;
        for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file)) {
            unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0);
            unz64_file_pos position;
            unzGetFilePos64(file, &position);
            index.emplace(LookupKey(name), position);
        }
    }
    ~MinizipArchive() { unzClose(file); }
    MinizipArchive(const MinizipArchive&) = delete;
    MinizipArchive& operator=(const MinizipArchive&) = delete;

    // Reads the member whole into the buffer; its size, or -1.
    int64_t read(const std::string& name, std::vector<char>& buffer) {
        const auto found = index.find(LookupKey(name));
        if (found == index.end()) {
            return -1;
        }
        unz64_file_pos position = found->second;
        unzGoToFilePos64(file, &position);
        unz_file_info64 info;
        unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        buffer.resize(info.uncompressed_size);
        unzOpenCurrentFile(file);
        const int got = unzReadCurrentFile(file, buffer.data(), static_cast<unsigned>(buffer.size()));
        unzCloseCurrentFile(file);
        return got;
    }

    unzFile file;
    std::unordered_map<std::string, unz64_file_pos> index;
};

void BM_Mount_Vantor(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    Archives& archives = Archives::get();
    bkf::Fs fs;
    fs.SetDataPath(archives.dataPath().c_str());
    Ptr<CFileSystem> fileSystem(new CFileSystem(fs));
    const std::string name = archives.name(members, false);
    for (auto _ : state) {
        fileSystem->addZipArchive(name.c_str(), true, true, 0);
        fileSystem->removeArchive(name.c_str());
    }
}

void BM_Mount_Minizip(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    const std::string path = Archives::get().path(members, false);
    for (auto _ : state) {
        MinizipArchive archive(path);
        benchmark::DoNotOptimize(archive.index.size());
    }
}

void BM_Lookup_Vantor(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    Archives& archives = Archives::get();
    const std::vector<std::string>& names = archives.names(members);
    Ptr<IReadFile> file = vantor::io::createReadFile(archives.name(members, false).c_str());
    Ptr<vantor::io::CZipReader> reader(new vantor::io::CZipReader(file.get(), true, true, 0));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader->findFile(names[next].c_str()));
        next = (next + 7919) % names.size();
    }
}

// The anchor of lookups: a hash map of the folded simple names, asked with the same folding.
void BM_Lookup_HashedFolding(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    Archives& archives = Archives::get();
    const std::vector<std::string>& names = archives.names(members);
    MinizipArchive archive(archives.path(members, false));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(archive.index.find(LookupKey(names[next])));
        next = (next + 7919) % names.size();
    }
}

// Opens and reads whole a deflated or stored member through the mounted archive.
void OpenAndReadVantor(benchmark::State& state, bool stored, int32_t poolSize, bool checksummed) {
    const int members = static_cast<int>(state.range(0));
    Archives& archives = Archives::get();
    const std::vector<std::string>& names = archives.names(members);
    const std::string name = archives.name(members, stored);
    bkf::Fs fs;
    fs.SetDataPath(archives.dataPath().c_str());
    bkf::CrcRegistry::Clear();
    if (checksummed) {
        // The framework checks a registered file whole whenever it opens it, clones included.
        std::ifstream input(archives.path(members, stored), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        const std::string list = archives.path(members, stored) + ".crc";
        std::ofstream(list) << name;
        bkf::CrcRegistry::Load((name + ".crc").c_str(), false);
        bkf::CrcRegistry::Set(name.c_str(), bkf::CrcRegistry::Checksum(bytes.data(), bytes.size()), false);
    }
    Ptr<CFileSystem> fileSystem(new CFileSystem(fs));
    fileSystem->addZipArchive(name.c_str(), true, true, poolSize);
    std::vector<char> buffer(4096);
    std::size_t next = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        Ptr<IReadFile> file = fileSystem->createAndOpenFile(names[next].c_str());
        bytes += file->read(buffer.data(), static_cast<int32_t>(buffer.size()));
        next = (next + 7919) % names.size();
    }
    state.SetBytesProcessed(bytes);
    bkf::CrcRegistry::Clear();
}

void OpenAndReadMinizip(benchmark::State& state, bool stored) {
    const int members = static_cast<int>(state.range(0));
    Archives& archives = Archives::get();
    const std::vector<std::string>& names = archives.names(members);
    MinizipArchive archive(archives.path(members, stored));
    std::vector<char> buffer;
    std::size_t next = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes += archive.read(names[next], buffer);
        next = (next + 7919) % names.size();
    }
    state.SetBytesProcessed(bytes);
}

void BM_ReadDeflated_Vantor(benchmark::State& state) {
    OpenAndReadVantor(state, false, 0, false);
}
void BM_ReadDeflated_Minizip(benchmark::State& state) {
    OpenAndReadMinizip(state, false);
}
void BM_ReadStored_Vantor(benchmark::State& state) {
    OpenAndReadVantor(state, true, 0, false);
}
void BM_ReadStored_VantorPooled(benchmark::State& state) {
    OpenAndReadVantor(state, true, 4, false);
}
void BM_ReadStored_VantorChecksummed(benchmark::State& state) {
    OpenAndReadVantor(state, true, 0, true);
}
void BM_ReadStored_Minizip(benchmark::State& state) {
    OpenAndReadMinizip(state, true);
}

BENCHMARK(BM_Mount_Vantor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mount_Minizip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookup_Vantor)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Lookup_HashedFolding)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReadDeflated_Vantor)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReadDeflated_Minizip)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReadStored_Vantor)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReadStored_VantorPooled)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReadStored_VantorChecksummed)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReadStored_Minizip)->Arg(1000)->Arg(10000);

} // namespace
} // namespace vesk::bench::zip_reader

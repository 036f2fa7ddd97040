// The sound archive reader over arbitrary bytes: the directory is read from the index or by a scan
// without reading past the file, and every member a lookup hands out lies inside the file.
#include "SonqMemoryFiles.h"

#include "sonq/src/Archive.h"
#include "sonq/src/SonqLog.h"

#include <cstddef>
#include <cstdint>
#include <string>

int FuzzSoundArchive(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    sonq::SetLogSink([](const std::string&) {});
    sonqfuzz::InstallMemoryFile("archive.bin", data, size);
    for (int flags = 0; flags < 4; ++flags) {
        sonq::Archive archive("archive.bin", (flags & 1) != 0, (flags & 2) != 0);
        if (!archive.IsValid() && !archive.GetEntries().empty()) {
            __builtin_trap();
        }
        // A key may hold a zero byte or a backslash, so a lookup by it can find another entry: only the
        // bounds of what is handed out are checked.
        for (const auto& item : archive.GetEntries()) {
            int offset = -1;
            int memberSize = -1;
            if (archive.Lookup(item.first.c_str(), &offset, &memberSize) &&
                (offset < 0 || memberSize < 0 ||
                 static_cast<std::size_t>(offset) + static_cast<std::size_t>(memberSize) > size)) {
                __builtin_trap();
            }
        }
    }
    sonq::DestroyFileSystem();
    sonq::SetLogSink({});
    return 0;
}

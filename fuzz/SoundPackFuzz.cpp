// The sound-pack description over arbitrary bytes: loading never fails on readable text, every query
// answers within its tables, and event picks only ever name members of their event.
#include "SonqMemoryFiles.h"

#include "sonq/src/SonqLog.h"
#include "sonq/src/SoundPack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Loads the input as a pack from an in-memory file, then asks about its sounds and draws
// repeatedly from its events. Sound queries are made only for their memory accesses, with the
// results ignored, whereas loading and event picks are checked and trap on a mismatch. The log
// sink and the file system are global, so both are set before the load and reset at the end.
int FuzzSoundPack(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    sonq::SetLogSink([](const std::string&) {});
    sonqfuzz::InstallMemoryFile("pack.xml", data, size);
    sonq::SoundPack pack;
    // Success must match whether there was input: zero bytes must fail, and a single byte or more
    // must load even if it is not XML.
    if (pack.Load("pack.xml") != (size > 0)) {
        __builtin_trap();
    }
    // Runs one past each end: with 3 sounds the indexes are -1 to 3, so out-of-range queries are
    // exercised too.
    for (int index = -1; index <= pack.GetSoundCount(); ++index) {
        const char* fileName = nullptr;
        int format = 0, group = 0, bank = 0, flags = 0, priority = 0, pos3d = 0;
        uint8_t loop = 0;
        const char* bus = nullptr;
        sonq::SoundPlayInfo info;
        pack.GetSoundLoadInfo(index, &fileName, &format, &group, &bank, &flags);
        pack.GetSoundPlayInfo(index, &info);
        pack.GetSoundGroupInfo(index, &priority, &group, &loop, &pos3d, &bus);
        pack.GetSoundCustomParamCount(index);
        if (const sonq::SoundPackSound* sound = pack.GetSound(index); sound != nullptr && sound->label != nullptr) {
            pack.FindSoundByLabel(sound->label);
        }
    }
    for (int index = 0; index < pack.GetEventCount(); ++index) {
        const sonq::SoundPackEvent& event = *pack.GetEvent(index);
        // Members and history are copied before the picks, since a pick may move a uid from one
        // list to the other.
        std::vector<int32_t> all(event.members.begin(), event.members.end());
        all.insert(all.end(), event.history.begin(), event.history.end());
        for (int trigger = 0; trigger < 8; ++trigger) {
            int uid = -2;
            if (pack.ChooseEventSound(index, &uid) && uid != -1 && uid != -2 &&
                std::find(all.begin(), all.end(), uid) == all.end()) {
                __builtin_trap();
            }
        }
        // Eight picks may shift uids between the lists but not gain or lose any: 3 members and no
        // history may become 2 and 1.
        if (event.members.size() + event.history.size() != all.size()) {
            __builtin_trap();
        }
        for (int i = 0; i < event.customParamCount; ++i) {
            if (event.customParams[i] == nullptr) {
                __builtin_trap();
            }
        }
    }
    sonq::DestroyFileSystem();
    sonq::SetLogSink({});
    return 0;
}

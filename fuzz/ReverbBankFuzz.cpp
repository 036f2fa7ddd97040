// The reverb's bank reader over arbitrary bytes: a bank loads whole or leaves nothing (count 0), its count
// never above what the file holds; a bank that is cleared finds nothing.
#include "SonqMemoryFiles.h"

#include "sonq/src/HQReverbBank.h"
#include "sonq/src/SonqLog.h"

#include <cstddef>
#include <cstdint>
#include <string>

int FuzzReverbBank(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    sonq::SetLogSink([](const std::string&) {});
    sonqfuzz::InstallMemoryFile("bank.fxb", data, size);
    sonq::HQReverbBank bank;
    const bool loaded = bank.Load("bank.fxb");
    const int64_t room =
        size >= sonq::HQReverbBank::kHeaderSize
            ? static_cast<int64_t>(size - sonq::HQReverbBank::kHeaderSize) / sonq::HQReverbBank::kProgramSize
            : 0;
    if (loaded != (bank.GetCount() > 0) || bank.GetCount() > room) {
        __builtin_trap();
    }
    sonq::HQReverbPreset preset;
    if (bank.FindPreset("", preset) && !loaded) {
        __builtin_trap();
    }
    bank.Clear();
    if (bank.GetCount() != 0 || bank.FindPreset("", preset)) {
        __builtin_trap();
    }
    sonq::DestroyFileSystem();
    sonq::SetLogSink({});
    return 0;
}

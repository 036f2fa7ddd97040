// Writes the seeds of the reverb bank's fuzz target: a bank of three programs, one whose count claims more
// programs than it holds, one of a newer version, one with a program of another plug-in, and one cut inside
// its last program.
#include "WriteSeed.h"

#include "tools/sound/FxbWriter.h"

#include <string>
#include <vector>

namespace {

tools::FxbBank reverbSeedBank() {
    tools::FxbBank bank;
    for (const char* name : {"VESK3_MediumLargeMetalRo", "Hall", "small"}) {
        tools::FxbProgram program;
        program.name = name;
        program.parameters = tools::DefaultReverbParameters();
        bank.programs.push_back(program);
    }
    return bank;
}

} // namespace

bool WriteReverbBankSeeds(const std::filesystem::path& folder) {
    const tools::FxbBank bank = reverbSeedBank();
    tools::FxbBank claiming = bank;
    claiming.programCount = 100000;
    tools::FxbBank newer = bank;
    newer.version = 3;
    tools::FxbBank foreign = bank;
    foreign.programs[1].pluginId = "xxxx";
    const std::string written = tools::WriteFxb(bank);
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"three.fxb", written},
        {"claims-more.fxb", tools::WriteFxb(claiming)},
        {"version-3.fxb", tools::WriteFxb(newer)},
        {"foreign-program.fxb", tools::WriteFxb(foreign)},
        {"cut.fxb", written.substr(0, written.size() - 7)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

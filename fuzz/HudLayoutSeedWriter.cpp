// Writes the seeds of the HUD layout fuzz target into the folder given: the records every control scheme
// writes, whole, cut inside a scheme's record, and with places at the ends of their range.
#include "WriteSeed.h"

#include "Device/ScreenSize.h"
#include "HUD/CControlScheme.h"

#include "tools/vantor/StringWriteFile.h"

bool WriteHudLayoutSeeds(const std::filesystem::path& folder) {
    ScreenWidth = 480;
    ScreenHeight = 320;
    const vantor::Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        const std::unique_ptr<CControlScheme> scheme = CControlScheme::Create(index);
        scheme->SetLeftHanded(index % 2 == 1);
        scheme->SaveLayout(*file);
    }
    const std::string layout = file->getBytes();
    std::string extremes = layout;
    for (std::size_t i = 1; i < extremes.size(); ++i) {
        extremes[i] = static_cast<char>(i % 2 == 0 ? 0x80 : 0x7F);
    }
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"layout.bin", layout},
        {"layout-cut.bin", layout.substr(0, 20)},
        {"extremes.bin", extremes},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

// The HUD's layout records from arbitrary bytes, as a level with a user interface reads them: every control
// scheme, one after another, takes its record (the left-handed byte, then x and y of each role control) from
// the one file. A scheme whose record was whole writes the same bytes back.
#include "Device/ScreenSize.h"
#include "FuzzProperty.h"
#include "HUD/CControlScheme.h"

#include "tools/vantor/StringWriteFile.h"

#include "vantor/io/CMemoryReadFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

int FuzzHudLayout(const uint8_t* data, std::size_t size) {
    if (size > (1u << 12)) {
        return 0;
    }
    ScreenWidth = 480;
    ScreenHeight = 320;
    const vantor::Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), "layout", false);
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        const std::unique_ptr<CControlScheme> scheme = CControlScheme::Create(index);
        const int32_t start = file->getPos();
        scheme->UpdateTouchRects();
        if (!scheme->LoadLayout(*file)) {
            break;
        }
        const vantor::Ptr<tools::StringWriteFile> written(new tools::StringWriteFile);
        RequireProperty(scheme->SaveLayout(*written), "a loaded layout is written");
        const std::string& bytes = written->getBytes();
        RequireProperty(static_cast<int32_t>(bytes.size()) == file->getPos() - start,
                        "a record is as long as what was read");
        // The left-handed byte is written as 0 or 1.
        RequireProperty(bytes.size() <= 1 || std::memcmp(bytes.data() + 1, data + start + 1, bytes.size() - 1) == 0,
                        "the places read are written back");
    }
    return 0;
}

// Writes the seeds of the header-line parser's fuzz target: a redirect's header blocks, a name with
// blanks before its colon, a value with colons, lines without a colon or a value, and control bytes.
#include "WriteSeed.h"

bool WriteHeaderLineSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"redirect.txt", "HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\nHTTP/1.1 200 OK\r\nX-Last: 3\r\n\r\n"},
        {"spaced-name.txt", "Name  : v\r\n"},
        {"colons.txt", "X: :: a: b  \r\n"},
        {"no-colon.txt", "just text\r\n"},
        {"no-value.txt", "Empty:   \r\n"},
        {"controls.txt", std::string("\x01Na\x7Fme:\x00\xFFv\r\n", 13)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

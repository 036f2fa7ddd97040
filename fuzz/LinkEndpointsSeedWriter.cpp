// Writes the seeds of the "links.cfg" fuzz target into the folder given: every key with blanks around,
// repeated keys, lines without "=", and CR LF endings.
#include "WriteSeed.h"

bool WriteLinkEndpointsSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"links.cfg", "redirect=https://127.0.0.1:8443/redirect\nprices = https://127.0.0.1:8443/prices.xml \n"
                      "product=1457\n"},
        {"odd.cfg", "# a comment\r\nproduct=1\r\nproduct=2=3\r\n=orphan\r\nno equals sign\r\nredirect=\t\r\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

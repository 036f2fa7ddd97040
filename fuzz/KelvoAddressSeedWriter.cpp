// Writes the seeds of the social address classifier's fuzz target: signals of the service, a signal on
// another host and inside a query, and the page markers.
#include "WriteSeed.h"

bool WriteKelvoAddressSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"upload.txt", "https://social.example.com/KELVO/account/signal-upload"},
        {"photo.txt", "https://example.com/kelvo/account/signal-choose-photo?x=1#y"},
        {"foreign.txt", "https://example.com.evil.test/kelvo/logout"},
        {"credentials.txt", "https://example.com@evil.test/kelvo/account/signal-download"},
        {"query.txt", "https://social.example.com/a?next=/kelvo/account/signal-upload"},
        {"markers.txt", "https://social.example.com/kelvo/messages/sent/iDelete=12&bNoBackground&transition="
                        "transition_left"},
        {"no-scheme.txt", "/kelvo/logout"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

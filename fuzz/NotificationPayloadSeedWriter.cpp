// Writes the seeds of the notification payload's fuzz target into the folder given: payloads with
// quotes and dotted keys, a damaged one, a list of screen modes and a life-cycle name.
#include "WriteSeed.h"

bool WriteNotificationPayloadSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"play.txt", "type=play fromPRX=1457 username=Ann \"aps.alert.body=Ann invites you\" button_ignore=Later"},
        {"promotion.txt", "type=xpmcode xpmcode=VSK3"},
        {"damaged.txt", "=value key= \"open quote a=b c"},
        {"modes.txt", "640x480,1280x720"},
        {"lifecycle.txt", "background"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

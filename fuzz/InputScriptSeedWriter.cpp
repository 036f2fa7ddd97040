// Writes the seeds of the input script's fuzz target into the folder given: a script with every action,
// and one with steps out of frame order and bad arguments.
#include "WriteSeed.h"

bool WriteInputScriptSeeds(const std::filesystem::path& folder) {
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"every-action.input",
         "# every action\n1 active\n2 resign\n3 background\n4 foreground\n5 memory\n"
         "6 touch-began 0 100 200\n7 touch-moved 0 110.5 210\n8 touch-ended 0 110 210\n9 touch-cancelled 1 5 5\n"
         "10 motion 0.1 -0.2 0.3\n11 acceleration 0 0 -1\n12 orientation 4\n13 screen-connect 640x480,1280x720\n"
         "14 screen-disconnect\n15 notification type=play fromPRX=1457 \"aps.alert.body=Ann invites you\"\n"
         "16 alert Play\n17 type hello\\n\n17 wait play\n18 terminate\n"},
        {"damaged.input", "20 resign\n10 active\nx touch-began 0 1 2\n3 touch-began 0\n4 orientation 9\n"
                          "5 screen-connect 0x0\n6 notification \"open\n7 unknown\n8 wait\n9 wait match\n"
                          "99999999999999999999999 active\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

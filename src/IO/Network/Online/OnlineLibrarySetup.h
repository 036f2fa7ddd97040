#pragma once

// Prepares the online libraries at launch: reads the bundle's server settings ("oconf.bar"), points every
// TLS client of the program at the trust anchors they name, and installs the game's reachability check
// (Wi-Fi or internet) that the host-name look-ups ask before they start.
void SetUpOnlineLibrary();

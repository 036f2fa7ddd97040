#pragma once

#include <string>

// Where the cross-promotion service lives, from the bundle's "oconf.bar": "XpmAddress" (scheme and
// host of the report's redirect endpoint and of the cross-promotion page), "XpmAutoLoginAddress" (the
// social feature's auto-login host, HTTPS only) and "XpmQueryKey" (the report's 8-character DES key,
// shared with the service). A bundle that names no address has no such server: nothing is sent to it
// (as for the social feature's own address). A bundle that names no key gets the default. Values are
// never logged.
std::string XpmAddress();
std::string XpmAutoLoginAddress();
std::string XpmQueryKey();

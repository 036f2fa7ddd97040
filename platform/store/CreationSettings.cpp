/*
 * Takes the two connection choices; other fields keep their defaults.
 */
#include "platform/store/CreationSettings.h"

CreationSettings::CreationSettings(bool test, bool secure) : testServer(test), secureTransport(secure) {}

/*
 * Defines the destructor out of line; it has nothing to release.
 */
#include "Store/CInAppStoreManager.h"

CInAppStoreManager::~CInAppStoreManager() = default;

#pragma once

// Points the store at the bundle's e-commerce servers: the settings "EcommerceHost" (host or host:port),
// "StoreConfigHost" and "StoreConfigPort" (the configuration service; 20001 by default) of the bundle's
// server configuration. A missing setting leaves the store's own value. "StorePromotions" "1" has the
// catalogue build fetch the promotions too; anything else (the default) leaves them off.
void ApplyStoreServerSettings();

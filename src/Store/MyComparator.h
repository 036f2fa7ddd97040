#pragma once

#include "in_app_purchase/source/ios/StoreItem.h"

// The order the store pages list packs in: the smaller "amount" first.
struct MyComparator {
    bool operator()(const iap::StoreItem* first, const iap::StoreItem* second) const {
        return first->GetInt("amount") < second->GetInt("amount");
    }
};

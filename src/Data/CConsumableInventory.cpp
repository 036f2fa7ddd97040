/*
 * Publishes the inventory built last through a static pointer and reads its save file through a
 * data stream.
 */
#include "Data/CConsumableInventory.h"

#include "Data/CDataStream.h"
#include "Save/SaveFileContainer.h"

CConsumableInventory* CConsumableInventory::s_instance = nullptr;

CConsumableInventory::CConsumableInventory() {
    s_instance = this;
}

CConsumableInventory::~CConsumableInventory() {
    // An inventory built later has taken over the pointer and keeps it.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool CConsumableInventory::Load() {
    CDataStream stream(1024);
    return ReadSaveFile(kFileName, kFileFormat, stream);
}

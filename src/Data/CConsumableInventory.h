#pragma once

#include <cstdint>

class IComponentData;

// The player's consumables, kept in "../Documents/a8.dat" (save container of format 0). Its constructor
// publishes it through Get(); destroying it clears that pointer. So far it holds its designer records
// and whether its file was read; the consumables come with the inventory itself.
class CConsumableInventory {
public:
    static constexpr const char* kFileName = "../Documents/a8.dat";
    static constexpr int32_t kFileFormat = 0;

    CConsumableInventory();
    CConsumableInventory(const CConsumableInventory&) = delete;
    CConsumableInventory& operator=(const CConsumableInventory&) = delete;
    virtual ~CConsumableInventory();

    static CConsumableInventory* Get() { return s_instance; }

    // Reads the file; the defaults stay when it is missing or refused (false).
    virtual bool Load();
    // The designer records (template 245003, type 15).
    void SetData(IComponentData* data) { m_data = data; }
    IComponentData* GetData() const { return m_data; }

private:
    static CConsumableInventory* s_instance;

    IComponentData* m_data = nullptr;
};

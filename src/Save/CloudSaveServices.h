#pragma once

// What the iCloud copy of a save needs of the application above it: two flags the application owns and
// the conflict question its delegate shows. They are read on the document queue while the game thread
// and the main thread may set them, so all of them are atomic.

// Asks the player, when the local save is newer than the iCloud copy, which of the two to keep.
class ICloudSaveDelegate {
public:
    virtual ~ICloudSaveDelegate() = default;
    // The two dates in seconds since 1970.
    virtual void showiCloudConflict(double iCloudDate, double localDate) = 0;
    // Stops the timer that retries reading the iCloud copy.
    virtual void ReleaseiCloudTimer() = 0;
};

// The installed delegate, or null (then no question is asked). It stays the installer's.
ICloudSaveDelegate* GetICloudSaveDelegate();
void SetICloudSaveDelegate(ICloudSaveDelegate* delegate);

// Set while an opened iCloud copy may replace the local save; set at start.
bool GetICloudLoadNeeded();
void SetICloudLoadNeeded(bool needed);
// Set when the player answered the conflict question with the iCloud copy.
bool GetPlayerChoseICloudSave();
void SetPlayerChoseICloudSave(bool chose);

// Back to the state at start (tests).
void ResetCloudSaveServices();

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Process-wide queries about the device: its model code and the processor and memory classes
// derived from it, the system version and device family, iCloud and peer-session support, the
// preferred language, the hardware address, the bundle path and the shape of the screen.

enum EDeviceFamily : int32_t { EDF_IPHONE = 2, EDF_IPOD_TOUCH = 3, EDF_IPAD = 4 };

// Processor class 0, 1 or 2 (initially 2) and memory class 0, 1 or 2 (initially 1), set by
// ClassifyDevice; the device profiles choose their processor and memory files by them.
extern int32_t DeviceCpuClass;
extern int32_t DeviceMemoryClass;

// The model code of a machine name: 10 to 39 for the known iPhone, iPod and iPad names and
// families, 0 for anything else. Exact names are compared without regard to case, the family
// prefixes with it.
int32_t DeviceModelCodeFromName(const char* machineName);
int32_t CpuClassFromModelCode(int32_t modelCode);
int32_t MemoryClassFromModelCode(int32_t modelCode);

// The model code of this device, read from the system's machine name on the first call and cached.
int32_t GetDeviceModelCode();
// The machine name read by GetDeviceModelCode (at most 63 characters; empty when unreadable).
const char* GetMachineName();
// Sets the processor and memory classes from the model code.
void ClassifyDevice();

// Reads the system version (a major version of 4 or less rules iCloud out) and the device family.
void ReadSystemInfo();
int32_t GetDeviceFamily();
bool IsICloudSupported();
// True when the peer-to-peer session class exists and the device is neither model 10 nor 20.
bool IsBluetoothSessionAvailable();

// Copies the user's first preferred language ("en") into the buffer, cut to fit.
void GetPreferredLanguage(char* buffer, size_t size);

// The file-system path of the application bundle; an empty text when it is unknown or does not fit.
inline constexpr size_t kBundlePathSize = 1024;
void GetBundlePath(char (&buffer)[kBundlePathSize]);

// Screen shape from ScreenWidth and ScreenHeight.
bool IsIPadAspectRatio();
bool IsIPadScreen();
bool IsLowResScreen();

// Forgets the cached model code and restores the initial values (tests).
void ResetDeviceInfo();

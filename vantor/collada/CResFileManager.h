#pragma once

namespace vantor {
class CDevice;
}

namespace vantor::collada {

// The cache of loaded scene-database files, one per engine device. So far it holds its flags.
class CResFileManager {
public:
    explicit CResFileManager(CDevice* device);
    ~CResFileManager();
    CResFileManager(const CResFileManager&) = delete;
    CResFileManager& operator=(const CResFileManager&) = delete;

    // The manager of the engine device that exists; null without one.
    static CResFileManager* getInstance();

    CDevice* getDevice() const { return m_device; }
    // Set by the device once its driver exists: the driver is a fixed-function (OpenGL ES 1.1) one.
    void setFixedFunctionDriver(bool fixedFunction) { m_fixedFunctionDriver = fixedFunction; }
    bool isFixedFunctionDriver() const { return m_fixedFunctionDriver; }
    // With the ZIP lookup on, stops looking inside ZIP-held databases after the first plain file.
    void setStopZipLookupAfterPlainFile(bool stop) { m_stopZipLookupAfterPlainFile = stop; }
    bool stopsZipLookupAfterPlainFile() const { return m_stopZipLookupAfterPlainFile; }

private:
    CDevice* m_device;
    bool m_fixedFunctionDriver = false;
    bool m_stopZipLookupAfterPlainFile = true;
};

} // namespace vantor::collada

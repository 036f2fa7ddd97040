#pragma once

#include <cstdint>
#include <string>

namespace BKBaseLib {

class Configuration {
public:
    virtual ~Configuration() = default;
    virtual const std::string& SetCAFileFullPath(const char* path) = 0;
    virtual std::string GetCAFileFullPath() = 0;
    virtual void SetVerifyCert(int32_t verify) = 0;
    virtual int32_t GetVerifyCert() const = 0;
};

// The transport's settings: the CA file is the program's one trust setting (the bundle's "CAFilePath",
// platform::net::TrustAnchorFile), so every TLS client trusts the same anchors. The certificate check
// switch is kept for its callers, but a certificate that fails verification is refused whatever it says.
class ConfigurationComponent : public Configuration {
public:
    static ConfigurationComponent& Instance();

    // Sets the program's trust setting (null clears it); answers the stored path.
    const std::string& SetCAFileFullPath(const char* path) override;
    // Empty, with two trace lines, while none is set.
    std::string GetCAFileFullPath() override;
    void SetVerifyCert(int32_t verify) override { m_verify = verify; }
    int32_t GetVerifyCert() const override { return m_verify; }

private:
    ConfigurationComponent() = default;

    std::string m_path;
    int32_t m_verify = 0;
};

inline ConfigurationComponent& sConfiguration() {
    return ConfigurationComponent::Instance();
}

} // namespace BKBaseLib

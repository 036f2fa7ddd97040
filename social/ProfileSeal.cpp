#include "social/ProfileSeal.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::ProfileSeal {

namespace {

constexpr std::size_t kKeyBytes = 16;

std::string KeyPath() {
    return platform::app::NSHomeDirectory() + "/Library/kelvo_profile.key";
}

bool ReadKey(const std::string& path, uint8_t (&key)[kKeyBytes]) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const ssize_t got = ::read(fd, key, kKeyBytes);
    ::close(fd);
    return got == static_cast<ssize_t>(kKeyBytes);
}

// The installation's key: read, or made once and written owner-only.
bool LoadKey(uint8_t (&key)[kKeyBytes]) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (platform::app::NSHomeDirectory().empty()) {
        return false;
    }
    const std::string path = KeyPath();
    if (ReadKey(path, key)) {
        return true;
    }
    if (RAND_bytes(key, static_cast<int>(kKeyBytes)) != 1) {
        return false;
    }
    ::mkdir((platform::app::NSHomeDirectory() + "/Library").c_str(), 0700);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        bkf::Printf("kelvo: cannot keep the profile key in %s", path.c_str());
        return false;
    }
    const bool written = ::write(fd, key, kKeyBytes) == static_cast<ssize_t>(kKeyBytes);
    ::close(fd);
    return written;
}

} // namespace

bool Apply(bool seal, uint8_t (&field)[kFieldBytes]) {
    uint8_t key[kKeyBytes];
    bool done = LoadKey(key);
    if (done) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        uint8_t out[kFieldBytes + kKeyBytes];
        int length = 0;
        done = context != nullptr &&
               EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr, seal ? 1 : 0) == 1 &&
               EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
               EVP_CipherUpdate(context, out, &length, field, static_cast<int>(kFieldBytes)) == 1 &&
               length == static_cast<int>(kFieldBytes);
        EVP_CIPHER_CTX_free(context);
        if (done) {
            std::memcpy(field, out, kFieldBytes);
        }
        OPENSSL_cleanse(out, sizeof(out));
    }
    OPENSSL_cleanse(key, sizeof(key));
    if (!done) {
        std::memset(field, 0, kFieldBytes);
    }
    return done;
}

} // namespace kelvo::ProfileSeal

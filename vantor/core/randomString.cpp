#include "vantor/core/randomString.h"

#include "vantor/os/Randomizer.h"

namespace vantor::core {

stringc randomString(std::size_t length) {
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::size_t kCount = sizeof kCharacters - 1;
    stringc text;
    for (std::size_t i = 0; i < length; ++i) {
        text.append(1, kCharacters[static_cast<std::size_t>(os::Randomizer::rand()) % kCount]);
    }
    return text;
}

} // namespace vantor::core

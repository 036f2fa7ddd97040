// The hover-bike's records as the object library stores them: the bike's own (type 46) and the handling a
// configuration object carries (type 48), read in stream order and written back to the same bytes.
#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentPlayerBikeComponent.h"
#include "Objects/Records/CComponentPlayerBikeConfig.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Big-endian numbers; a string as its byte count and one little-endian 32-bit word per character.
std::string BigEndian(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
std::string Text(const std::string& text) {
    std::string bytes = BigEndian(static_cast<uint32_t>(4 * text.size()));
    for (const char c : text) {
        bytes += c;
        bytes.append(3, '\0');
    }
    return bytes;
}

// The handling in stream order: 0.5, 0.25, 2.0, 1.0 (0x3F000000, 0x3E800000, 0x40000000, 0x3F800000), 36.0
// (0x42100000), 10.0 (0x41200000), 1.5 (0x3FC00000), 50, 4.0 (0x40800000) and 0.25.
const std::string kHandling = BigEndian(0x3F000000) + BigEndian(0x3E800000) + BigEndian(0x40000000) +
                              BigEndian(0x3F800000) + BigEndian(0x42100000) + BigEndian(0x41200000) +
                              BigEndian(0x3FC00000) + BigEndian(50) + BigEndian(0x40800000) + BigEndian(0x3E800000);

class PlayerBikeRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearComponentRegistrations();
        RegisterComponentRecords();
    }
    void TearDown() override { ClearComponentRegistrations(); }

    // Reads the record, which must end right where the bytes do, and writes it back.
    template <class T> std::unique_ptr<T> ReadExactly(const std::string& bytes, std::string& written) {
        std::string data = bytes + '\x55';
        CDataStream stream(data.data(), static_cast<int>(data.size()), false);
        std::unique_ptr<IComponentData> read(CreateComponentData(T::kTypeId, stream));
        EXPECT_EQ(stream.GetPosition(), static_cast<int>(bytes.size()));
        CDataStream again(64);
        if (read != nullptr) {
            read->Write(again);
        }
        written.assign(again.GetData(), static_cast<size_t>(again.GetSize()));
        return std::unique_ptr<T>(static_cast<T*>(ComponentDataCast<T>(read.release())));
    }
};

TEST_F(PlayerBikeRecordTest, TheBikeReadsItsSoundsHandlingAndEffectPoolInStreamOrder) {
    const std::string bytes = Text("a") + Text("") + Text("crash") + Text("fire") + Text("") + BigEndian(0x3F800000) +
                              BigEndian(7) + kHandling + Text("sparks");
    std::string written;
    const auto bike = ReadExactly<CComponentPlayerBikeComponent>(bytes, written);
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(written, bytes);
    EXPECT_EQ(bike->crashSound, "crash");
    EXPECT_EQ(bike->fireSound, "fire");
    EXPECT_FLOAT_EQ(bike->steerRateGround, 0.5f);
    EXPECT_FLOAT_EQ(bike->steerRateAir, 0.25f);
    EXPECT_FLOAT_EQ(bike->turnRateGround, 2.0f);
    EXPECT_FLOAT_EQ(bike->turnRateAir, 1.0f);
    EXPECT_FLOAT_EQ(bike->maxSpeed, 36.0f);
    EXPECT_FLOAT_EQ(bike->gravity, 10.0f);
    EXPECT_FLOAT_EQ(bike->tiltRate, 1.5f);
    EXPECT_EQ(bike->hardTurnThreshold, 50);
    EXPECT_FLOAT_EQ(bike->hardTurnSlowdown, 4.0f);
    EXPECT_FLOAT_EQ(bike->hardTurnMinSpeed, 0.25f);
    EXPECT_EQ(bike->effectPool, "sparks");
}

TEST_F(PlayerBikeRecordTest, TheConfigurationCarriesTheSameTenValuesInFortyBytes) {
    std::string written;
    const auto config = ReadExactly<CComponentPlayerBikeConfig>(kHandling, written);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(kHandling.size(), 40u);
    EXPECT_EQ(written, kHandling);
    CComponentPlayerBikeComponent bike;
    bike.SetHandling(*config);
    EXPECT_FLOAT_EQ(bike.steerRateGround, 0.5f);
    EXPECT_FLOAT_EQ(bike.maxSpeed, 36.0f);
    EXPECT_EQ(bike.hardTurnThreshold, 50);
    EXPECT_FLOAT_EQ(bike.hardTurnMinSpeed, 0.25f);
}

} // namespace

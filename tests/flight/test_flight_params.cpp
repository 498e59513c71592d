#include "vek_flight_params.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Parses text from memory into a record whose slots all start at `fill`.
VEK_FlightParams ParseWithFill(const std::string& text, float fill)
{
    VEK_FlightParams p;
    for (float& v : p.slot) v = fill;
    EXPECT_TRUE(VEK_LoadFlightParamsMemory(&p, reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<int32_t>(text.size())));
    return p;
}

}  // namespace

TEST(FlightParams, StartZeroed)
{
    VEK_FlightParams p;
    for (float v : p.slot) EXPECT_EQ(v, 0.0f);
    for (float& v : p.slot) v = 3.0f;
    VEK_InitFlightParams(&p);
    for (float v : p.slot) EXPECT_EQ(v, 0.0f);
}

TEST(FlightParams, EveryKeyReachesItsSlot)
{
    // Lines in the reader's own key order differ from the slot order (front
    // and right swap places); each key must still land in its own slot.
    std::string text;
    for (int s = 0; s < VEK_FLIGHT_SLOT_COUNT; s++)
        text += std::string(VEK_GetFlightParamKey(s)) + " " + std::to_string(s + 1) + ".5\n";
    VEK_FlightParams p = ParseWithFill(text, -1.0f);
    for (int s = 0; s < VEK_FLIGHT_SLOT_COUNT; s++) EXPECT_FLOAT_EQ(p.slot[s], s + 1.5f) << VEK_GetFlightParamKey(s);
    EXPECT_STREQ(VEK_GetFlightParamKey(VEK_FLIGHT_LINEAR_SPEED_FRONT), "#linear_speed_front");
    EXPECT_STREQ(VEK_GetFlightParamKey(VEK_FLIGHT_ANGULAR_FFORCE), "#angular_fforce");
    EXPECT_EQ(VEK_GetFlightParamKey(-1), nullptr);
    EXPECT_EQ(VEK_GetFlightParamKey(18), nullptr);
}

TEST(FlightParams, LineRules)
{
    struct Case {
        const char* text;
        int slot;
        float expected;  // the slot's value afterwards (fill 9)
    } cases[] = {
        {"#LINEAR_SPEED 2.5", VEK_FLIGHT_LINEAR_SPEED, 2.5f},                   // key in any case
        {"#linear_speed_up,7", VEK_FLIGHT_LINEAR_SPEED_UP, 7.0f},               // comma separator
        {"#linear_fdrag     ,, 4", VEK_FLIGHT_LINEAR_FDRAG, 4.0f},              // any run of separators
        {"#linear_fforce fast", VEK_FLIGHT_LINEAR_FFORCE, 0.0f},                // a word reads as 0
        {"#angular_speed 1.5\r", VEK_FLIGHT_ANGULAR_SPEED, 1.5f},               // trailing CR
        {"#angular_fdrag 3 extra tokens", VEK_FLIGHT_ANGULAR_FDRAG, 3.0f},      // further tokens ignored
        {"#angular_speed_up", VEK_FLIGHT_ANGULAR_SPEED_UP, 9.0f},               // no value: unchanged
        {"#linear_speed_upx 5", VEK_FLIGHT_LINEAR_SPEED_UP, 9.0f},              // whole-key match only
        {"; #linear_speed 5", VEK_FLIGHT_LINEAR_SPEED, 9.0f},                   // comment line
        {"\"#angular_fforce\" 6", VEK_FLIGHT_ANGULAR_FFORCE, 6.0f},             // quoted key
        {"#linear_stabilise_speed_up -2e1", VEK_FLIGHT_LINEAR_STABILISE_UP, -20.0f},
        // Past the float range reads as inf, which is refused: the slot stays.
        {"#angular_stabilise_speed_right 1e60", VEK_FLIGHT_ANGULAR_STABILISE_RIGHT, 9.0f},
    };
    for (const Case& c : cases) {
        VEK_FlightParams p = ParseWithFill(c.text, 9.0f);
        EXPECT_EQ(p.slot[c.slot], c.expected) << c.text;
        for (int s = 0; s < VEK_FLIGHT_SLOT_COUNT; s++)
            if (s != c.slot) EXPECT_EQ(p.slot[s], 9.0f) << c.text << " touched slot " << s;
    }
}

TEST(FlightParams, ReaderEdges)
{
    // The same key twice keeps the last; a last line without LF still counts;
    // a byte 255 ends a line like LF; empty and one-byte lines do nothing.
    VEK_FlightParams p =
        ParseWithFill("#linear_speed 1\n\n#\n#linear_speed 2\n#linear_fdrag 3\xff#linear_fforce 4", 7.0f);
    EXPECT_EQ(p.slot[VEK_FLIGHT_LINEAR_SPEED], 2.0f);
    EXPECT_EQ(p.slot[VEK_FLIGHT_LINEAR_FDRAG], 3.0f);
    EXPECT_EQ(p.slot[VEK_FLIGHT_LINEAR_FFORCE], 4.0f);
    EXPECT_EQ(p.slot[VEK_FLIGHT_ANGULAR_SPEED], 7.0f);

    // A line far longer than any fixed buffer is read whole.
    std::string padded = "#angular_speed" + std::string(5000, ' ') + "8.25\n";
    p = ParseWithFill(padded, 0.0f);
    EXPECT_EQ(p.slot[VEK_FLIGHT_ANGULAR_SPEED], 8.25f);

    VEK_FlightParams q;
    EXPECT_FALSE(VEK_LoadFlightParamsMemory(&q, nullptr, 10));
    const unsigned char one[] = {'#'};
    EXPECT_TRUE(VEK_LoadFlightParamsMemory(&q, one, 0));
    EXPECT_TRUE(VEK_LoadFlightParamsMemory(&q, one, -5));
}

TEST(FlightParams, FileReaderAndWriterRoundTrip)
{
    vektest::TempDir dir;
    VEK_FlightParams p;
    EXPECT_FALSE(VEK_LoadFlightParamsFile(&p, dir.file("missing.ini").c_str()));

    VEK_FlightParams out;
    for (int s = 0; s < VEK_FLIGHT_SLOT_COUNT; s++) out.slot[s] = 0.125f * (s + 1) - 1.0f;
    const std::string path = dir.file("vehicle_phy.ini");
    ASSERT_TRUE(VEK_SaveFlightParamsFile(&out, path.c_str()));

    // Windows text: every line ends CR LF; every key is written, padded to the
    // editor's columns.
    const std::string text = vektest::ReadText(path);
    EXPECT_EQ(text.find("#linear_speed        -0.875000\r\n"), 0u);
    EXPECT_NE(text.find("#linear_stabilise_speed_up     0.250000\r\n"), std::string::npos);
    EXPECT_NE(text.find("#angular_stabilise_speed_right 0.875000\r\n"), std::string::npos);
    size_t lines = 0;
    for (size_t i = 0; i + 1 < text.size(); i++) lines += text[i] == '\r' && text[i + 1] == '\n';
    EXPECT_EQ(lines, 18u);
    EXPECT_EQ(text.find('\n', text.find("#angular_fforce")), text.find("#angular_fforce") + 30);

    for (float& v : p.slot) v = 99.0f;
    ASSERT_TRUE(VEK_LoadFlightParamsFile(&p, path.c_str()));
    EXPECT_EQ(std::memcmp(p.slot, out.slot, sizeof p.slot), 0);

    // The editor's older files lack the three linear stabilise keys: those
    // slots keep what the record held.
    vektest::WriteBytes(dir.file("old.ini"), std::string("#linear_speed 1\r\n#angular_speed 2\r\n"));
    VEK_FlightParams old;
    old.slot[VEK_FLIGHT_LINEAR_STABILISE_UP] = 5.0f;
    ASSERT_TRUE(VEK_LoadFlightParamsFile(&old, dir.file("old.ini").c_str()));
    EXPECT_EQ(old.slot[VEK_FLIGHT_LINEAR_SPEED], 1.0f);
    EXPECT_EQ(old.slot[VEK_FLIGHT_ANGULAR_SPEED], 2.0f);
    EXPECT_EQ(old.slot[VEK_FLIGHT_LINEAR_STABILISE_UP], 5.0f);
    EXPECT_EQ(old.slot[VEK_FLIGHT_LINEAR_STABILISE_FRONT], 0.0f);

    // An empty file reads as true and changes nothing.
    vektest::WriteBytes(dir.file("empty.ini"), std::string());
    EXPECT_TRUE(VEK_LoadFlightParamsFile(&old, dir.file("empty.ini").c_str()));
    EXPECT_EQ(old.slot[VEK_FLIGHT_LINEAR_SPEED], 1.0f);

    // A folder where the file must go: the save fails.
    EXPECT_FALSE(VEK_SaveFlightParamsFile(&out, dir.path().c_str()));
}

TEST(FlightParams, NonFiniteValuesAreRefusedWithALineNamingFileAndKey)
{
    // A NaN or inf gain reaches the helicopter's body and the ground-distance
    // step turns it into an int: each is refused, the slot keeps its value,
    // and one line names the file and the key.
    struct Case {
        const char* line;
        int slot;
        const char* logged;  // the value as the line prints it
    } cases[] = {
        {"#linear_speed nan", VEK_FLIGHT_LINEAR_SPEED, "nan"},
        {"#linear_speed_up NAN(123)", VEK_FLIGHT_LINEAR_SPEED_UP, "nan"},
        {"#angular_fforce inf", VEK_FLIGHT_ANGULAR_FFORCE, "inf"},
        {"#angular_speed_right -Infinity", VEK_FLIGHT_ANGULAR_SPEED_RIGHT, "-inf"},
        {"#linear_fdrag 1e39", VEK_FLIGHT_LINEAR_FDRAG, "inf"},
        {"#linear_stabilise_speed_front -3e50", VEK_FLIGHT_LINEAR_STABILISE_FRONT, "-inf"},
    };
    vektest::TempDir dir;
    const std::string path = dir.file("vehicle_phy.ini");
    for (const Case& c : cases) {
        // A good line before the bad one, and one after it, are still read.
        vektest::WriteBytes(path, std::string("#angular_speed 2\r\n") + c.line + "\r\n#angular_fdrag 3\r\n");
        VEK_FlightParams p;
        p.slot[c.slot] = 0.5f;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(VEK_LoadFlightParamsFile(&p, path.c_str()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(p.slot[c.slot], 0.5f) << c.line;
        EXPECT_EQ(p.slot[VEK_FLIGHT_ANGULAR_SPEED], 2.0f) << c.line;
        EXPECT_EQ(p.slot[VEK_FLIGHT_ANGULAR_FDRAG], 3.0f) << c.line;
        for (float v : p.slot) EXPECT_TRUE(std::isfinite(v)) << c.line;
        EXPECT_EQ(out, path + ": " + VEK_GetFlightParamKey(c.slot) + " value " + c.logged +
                           " is not a finite number, 0.5 kept\n")
            << c.line;
    }

    // The largest finite floats are numbers and are taken; from memory the
    // line names no file but still the key.
    testing::internal::CaptureStdout();
    VEK_FlightParams p = ParseWithFill("#linear_speed 3.4e38\n#angular_speed nan\n", 1.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.slot[VEK_FLIGHT_LINEAR_SPEED], 3.4e38f);
    EXPECT_EQ(p.slot[VEK_FLIGHT_ANGULAR_SPEED], 1.0f);
    EXPECT_EQ(out, "flight parameters: #angular_speed value nan is not a finite number, 1 kept\n");

    // What the test panel writes back afterwards holds no NaN.
    VEK_FlightParams back;
    ASSERT_TRUE(VEK_SaveFlightParamsFile(&p, path.c_str()));
    ASSERT_TRUE(VEK_LoadFlightParamsFile(&back, path.c_str()));
    EXPECT_EQ(std::memcmp(back.slot, p.slot, sizeof p.slot), 0);
}

/*
 * Saves and loads game states as binary files in the profile folder. Each file holds a fixed-size
 * header block, then each movable object's transform and velocities, the burning terrain cells,
 * the time-of-day pair, the mission flag and the current part's target done flags, in that order.
 * EncodeSaveState and ApplySaveState must agree on that order. Loading walks the data with a
 * bounds-checked Reader, so a short file stops applying at the first missing field. Loaded values
 * are range-checked, and refused ones are logged. HandleSaveHotkeys maps Ctrl+digit, Alt+digit, F5
 * and F9 to the slot files, and per-key latches make a held key act only once.
 */
#include "save_states.h"

#include "buildings.h"
#include "day_lighting.h"
#include "fire_dousing.h"
#include "log.h"
#include "mission_block.h"
#include "placed_buildings.h"
#include "profile.h"
#include "terrain_grid.h"
#include "user_files.h"
#include "vek_keys.h"
#include "vek_physics_body.h"
#include "vek_utils.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

SaveStateHeader gSaveStateHeaders[SAVE_STATE_SLOTS] = {};

namespace {

enum : int32_t { kLeftCtrl = 0xA2, kLeftAlt = 0xA4, kDigit1 = 0x31, kF5 = 0x74, kF9 = 0x78 };

struct Latches {
    // The digit itself is the index, so entry 0 of each array is never used.
    uint8_t save[10], load[10];  // by digit, 1..9
    uint8_t quickSave, quickLoad;
} sLatch;

// Held while the latch is clear fires once; a key looked at and not held
// clears its latch.
bool Fires(uint8_t* latch, int32_t key)
{
    if (!VEK_IsKeyDown(key)) {
        *latch = 0;
        return false;
    }
    if (*latch)
        return false;
    *latch = 1;
    return true;
}

// The movable placed objects, in index order: a mass above 0 and a body.
std::vector<btRigidBody*> MovableBodies()
{
    std::vector<btRigidBody*> bodies;
    // Position in this list is the only link between saved records and bodies. A record is
    // therefore applied to whichever object holds that place when the file is loaded.
    for (int32_t i = 0; i < gBuildingCount && i < BUILDING_CAPACITY; ++i)
        if (gBuildingBodyInfos[i].mass > 0.0f && gBuildingBodies[i].body)
            bodies.push_back(gBuildingBodies[i].body);
    return bodies;
}

// The grid part whose cells are saved and cleared: columns 0 .. columns - 3
// and rows 0 .. rows - 3; nothing with fewer than 3 of either.
bool InSavedGrid(int32_t a, int32_t b)
{
    return gTerrain.cells && a >= 0 && b >= 0 && a <= gTerrain.columns - 3 && b <= gTerrain.rows - 3;
}

// Raw bytes in the host's layout and byte order; Reader::Get copies them back the same way.
template <typename T>
void Put(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A Get with too few bytes left returns false and leaves at unchanged, so it never reads past
// size.
struct Reader {
    const uint8_t* data;
    size_t size, at;
    size_t Left() const { return size - at; }
    template <typename T>
    bool Get(T* value)
    {
        if (Left() < sizeof *value)
            return false;
        memcpy(value, data + at, sizeof *value);
        at += sizeof *value;
        return true;
    }
};

// A part holds at most 20 targets, whatever a count says.
int32_t TargetCountHeld(int32_t count)
{
    // Example: −3 gives 0 and 25 gives 20.
    return count < 0 ? 0 : (count > MISSION_TARGET_CAPACITY ? MISSION_TARGET_CAPACITY : count);
}

// What a saved object record may hold: positions within a few island widths
// (25000 units) of the origin, a rotation's entries, and speeds no body
// reaches; all finite. Anything else puts NaN or inf into the physics world.
const float kWorldReach = 100000.0f, kRotationEntry = 2.0f, kTopSpeed = 10000.0f;

bool Within(float v, float limit) { return std::fabs(v) <= limit; }  // false for NaN

// Entries 0 to 15 are the matrix, with 12 to 15 as its translation row. Entries 16 to 18 and 20 to
// 22 are the linear and angular velocities. Entries 19 and 23, the fourth floats, are not checked.
bool UsableRecord(const float record[24])
{
    for (int i = 0; i < 16; ++i) {
        const bool translation = i >= 12;
        if (!Within(record[i], translation ? kWorldReach : kRotationEntry))
            return false;
    }
    for (int i : {16, 17, 18, 20, 21, 22})
        if (!Within(record[i], kTopSpeed))
            return false;
    return true;
}

// The time of day the game can be at: the clock's day runs from 184.5 down
// one turn, and the hotkeys and the weather page wrap near it; a turn of
// margin on either side. The second value follows the first by 3.
const double kDayLow = 177.3 - 6.2831, kDayHigh = 184.5 + 6.2831;

// Example: 180.0 with 183.0 passes. 200.0 fails, because the first value's top is 190.7831.
bool UsableDay(double first, double second)
{
    return first >= kDayLow && first <= kDayHigh && second >= kDayLow + 3.0 && second <= kDayHigh + 3.0;
}

void LogSaveFault(const char* name, const std::string& fault) { LogText((std::string(name) + ": " + fault).c_str()); }

void PutVector(std::string& out, const btVector3& v)
{
    for (int k = 0; k < 4; ++k)
        Put(out, (float)v.m_floats[k]);
}

}  // namespace

// Slot 0 is the quick save. Slot 3, for example, is the profile folder plus "/slot3.bin".
std::string SaveStatePath(int32_t slot)
{
    const std::string folder = ProfileFolder(gProfile);
    return slot == 0 ? folder + "/quick.bin" : folder + "/slot" + std::to_string(slot) + ".bin";
}

std::string EncodeSaveState(const SaveStateHeader& block)
{
    // The header bytes are written exactly as they are, so a zeroed header writes zeros.
    std::string out(reinterpret_cast<const char*>(block.bytes), SAVE_STATE_HEADER_SIZE);
    const std::vector<btRigidBody*> bodies = MovableBodies();
    Put(out, (int32_t)bodies.size());
    for (btRigidBody* body : bodies) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        out.append(reinterpret_cast<const char*>(m.m), sizeof m.m);
        // Four floats each, the fourth included. With the 16 matrix floats they make the 24-float
        // record that the loader expects.
        PutVector(out, body->getLinearVelocity());
        PutVector(out, body->getAngularVelocity());
    }
    // The cells are gathered first because their count has to come before them in the file.
    std::string cells;
    int32_t burning = 0;
    for (int32_t a = 0; gTerrain.cells && a <= gTerrain.columns - 3; ++a)
        for (int32_t b = 0; b <= gTerrain.rows - 3; ++b)
            if (gTerrain.cells[a][b].burning) {
                Put(cells, a);
                Put(cells, b);
                ++burning;
            }
    Put(out, burning);
    out += cells;
    Put(out, gStartPoint[0]);
    Put(out, gStartPoint[1]);
    // The flag decides whether a target list follows. The loader branches on it the same way.
    Put(out, gMission.active);
    if (gMission.active) {
        const MissionPart* part = CurrentMissionPart();
        const int32_t count = part ? TargetCountHeld(part->targetCount) : 0;
        Put(out, count);
        // A null part gives count 0, so part is never read in that case.
        for (int32_t t = 0; t < count; ++t)
            Put(out, part->targets[t].done);
    }
    return out;
}

// A failed write is only logged; no caller learns of it.
void WriteSaveFile(SaveStateHeader block, const char* path)
{
    if (!path)
        return;
    const std::string bytes = EncodeSaveState(block);
    std::string fault;
    if (!WriteUserFile(path, bytes.data(), bytes.size(), &fault))
        LogSaveFault(path, fault + ", nothing saved");
}

SaveStateHeader ApplySaveState(const uint8_t* data, size_t size, const char* name)
{
    if (!name)
        name = "save state";
    SaveStateHeader block = {};
    Reader in = {data, size, 0};
    // A file shorter than the header fills what it can and leaves the rest of the block zero.
    const size_t head = in.Left() < SAVE_STATE_HEADER_SIZE ? in.Left() : SAVE_STATE_HEADER_SIZE;
    if (head > 0)  // an empty file's bytes may be a null pointer
        memcpy(block.bytes, data, head);
    in.at = head;

    int32_t n = 0;
    if (in.Get(&n)) {
        const std::vector<btRigidBody*> bodies = MovableBodies();
        int32_t refused = 0;
        // Records beyond the current bodies are still read so the stream stays in step, but they
        // are applied to nothing. The loop also stops once less than a whole record is left.
        for (int32_t k = 0; k < n && in.Left() >= SAVE_STATE_RECORD_SIZE; ++k) {
            float record[24];
            in.Get(&record);
            if (k >= (int32_t)bodies.size())
                continue;
            if (!UsableRecord(record)) {
                ++refused;  // the object stays where it is
                continue;
            }
            VEK_Matrix m;
            memcpy(m.m, record, sizeof m.m);
            VEK_SetBodyTransform(bodies[k], m);
            VEK_SetBodyLinearVelocity(bodies[k], record[16], record[17], record[18]);
            VEK_SetBodyAngularVelocity(bodies[k], record[20], record[21], record[22]);
        }
        if (refused > 0)
            LogSaveFault(name, std::to_string(refused) +
                                   " object records not finite or out of range, those objects left where they are");
    }

    // Every cell is cleared before the saved cells are set, even when the file ends before the
    // cell count.
    for (int32_t a = 0; gTerrain.cells && a <= gTerrain.columns - 3; ++a)
        for (int32_t b = 0; b <= gTerrain.rows - 3; ++b)
            gTerrain.cells[a][b].burning = 0;
    gAnyCellBurning = 0;
    int32_t m = 0;
    if (in.Get(&m)) {
        int32_t outside = 0;
        // Each cell takes 8 bytes, two int32 indices.
        for (int32_t k = 0; k < m && in.Left() >= 8; ++k) {
            int32_t a = 0, b = 0;
            in.Get(&a);
            in.Get(&b);
            if (InSavedGrid(a, b))
                gTerrain.cells[a][b].burning = 1;
            else
                ++outside;
        }
        if (outside > 0)
            LogSaveFault(name, std::to_string(outside) + " burning cells outside the terrain grid skipped");
        if (m > 0)
            gAnyCellBurning = 1;
    }

    // The pair is taken whole or not at all.
    double day[2];
    // A file holding only the first value gets first + 3 as its second for the range check, and
    // only the first value is applied.
    const bool haveFirst = in.Get(&day[0]);
    const bool haveSecond = haveFirst && in.Get(&day[1]);
    if (haveFirst) {
        if (!haveSecond)
            day[1] = day[0] + 3.0;
        if (UsableDay(day[0], day[1])) {
            gStartPoint[0] = day[0];
            if (haveSecond)
                gStartPoint[1] = day[1];
        } else {
            char text[160];
            snprintf(text, sizeof text, "time of day %g, %g out of range, %.4f kept", day[0], day[1], gStartPoint[0]);
            LogSaveFault(name, text);
        }
    }
    uint8_t active = 0;
    if (!in.Get(&active))
        return block;
    MissionPart* part = CurrentMissionPart();
    if (active && !part)
        return block;  // a mission's targets, with no mission to take them
    gMission.active = active;
    int32_t count = 0;
    if (!active || !in.Get(&count))
        return block;
    const int32_t held = TargetCountHeld(count);
    if (held != count)
        LogSaveFault(name, "target count " + std::to_string(count) + " out of range 0.." +
                               std::to_string(MISSION_TARGET_CAPACITY) + ", " + std::to_string(held) + " used");
    // targetCount takes the clamped count from the file, replacing the part's own count.
    part->targetCount = count = held;
    // A file that ends partway through the list leaves the remaining done flags unchanged.
    for (int32_t t = 0; t < count; ++t)
        if (!in.Get(&part->targets[t].done))
            break;
    return block;
}

// Only a refused read is logged. A missing file or a null path loads nothing and returns a zeroed
// header.
SaveStateHeader ReadSaveState(const char* path)
{
    std::vector<uint8_t> data;
    std::string fault;
    const UserFileRead got = path ? ReadUserFile(path, data, SIZE_MAX, &fault) : USER_FILE_MISSING;
    if (got == USER_FILE_REFUSED)
        LogSaveFault(path, fault + ", nothing loaded");
    if (got != USER_FILE_READ)
        return SaveStateHeader{};
    return ApplySaveState(data.data(), data.size(), path);
}

void QuickSave() { WriteSaveFile(gSaveStateHeaders[0], SaveStatePath(0).c_str()); }

int32_t LoadQuickSlot()
{
    gSaveStateHeaders[0] = ReadSaveState(SaveStatePath(0).c_str());
    // Always returns 0, the quick slot's number.
    return 0;
}

bool HandleSaveHotkeys()
{
    if (VEK_IsKeyDown(kLeftCtrl)) {
        // Latches that are not checked this frame keep their state, since Fires clears only the
        // latch it is given. Ctrl takes priority over Alt.
        for (int32_t d = 1; d <= 9; ++d)
            if (Fires(&sLatch.save[d], kDigit1 + d - 1))
                WriteSaveFile(gSaveStateHeaders[d], SaveStatePath(d).c_str());
    } else if (VEK_IsKeyDown(kLeftAlt)) {
        for (int32_t d = 1; d <= 9; ++d)
            if (Fires(&sLatch.load[d], kDigit1 + d - 1)) {
                gSaveStateHeaders[d] = ReadSaveState(SaveStatePath(d).c_str());
                return true;
            }
    }
    if (Fires(&sLatch.quickSave, kF5))
        QuickSave();
    if (Fires(&sLatch.quickLoad, kF9)) {
        LoadQuickSlot();
        return true;
    }
    return false;
}

// Zeroes every header and every latch, so a key held across the reset fires again.
void ResetSaveStates()
{
    memset(gSaveStateHeaders, 0, sizeof gSaveStateHeaders);
    sLatch = Latches();
}

// The vehicle placement files: save and load of the helicopters, ground
// vehicles and ships standing in the world.
#include "vehicle_placement.h"

#include "car_def.h"
#include "car_instance.h"
#include "log.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_utils.h"
#include "world_extent.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void PutI32(std::vector<uint8_t>& out, int32_t v) { PutU32(out, (uint32_t)v); }

void PutF32(std::vector<uint8_t>& out, float v)
{
    uint32_t bits;
    memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

void PutEntry(std::vector<uint8_t>& out, int32_t kind, const VEK_Matrix& m)
{
    PutI32(out, kind);
    for (int i = 0; i < 16; ++i)
        PutF32(out, m[i]);
}

// The body's world matrix, or where the vehicle was made when it has none.
VEK_Matrix PoseOf(btRigidBody* body, const VEK_Matrix& spawn)
{
    VEK_Matrix m = spawn;
    if (body)
        VEK_GetBodyTransform(&m, body);
    return m;
}

btRigidBody* BodyOf(const VEK_PhysicObject* object) { return object ? object->body : nullptr; }

class PlacementReader {
public:
    PlacementReader(const uint8_t* data, size_t size, const char* path) : data_(data), size_(size), path_(path) {}

    // Whole entries left in the data.
    size_t EntriesLeft() const { return (size_ - pos_) / PLACEMENT_ENTRY_BYTES; }
    void SkipEntries(size_t n) { pos_ = n < EntriesLeft() ? pos_ + n * PLACEMENT_ENTRY_BYTES : size_; }
    const char* Path() const { return path_; }

    // A count that is not there reads 0: a file may end after any section.
    int32_t Count()
    {
        uint32_t v = 0;
        return U32(&v) ? (int32_t)v : 0;
    }

    // False at the end of the data; a partial entry is reported once.
    bool Entry(int32_t* kind, VEK_Matrix* m)
    {
        if (size_ - pos_ < PLACEMENT_ENTRY_BYTES) {
            if (!truncated_)
                LogFileFault(path_, "file ends inside an entry, the rest is skipped");
            truncated_ = true;
            pos_ = size_;
            return false;
        }
        uint32_t v;
        U32(&v);
        *kind = (int32_t)v;
        for (int i = 0; i < 16; ++i) {
            U32(&v);
            float f;
            memcpy(&f, &v, 4);
            (*m)[i] = f;
        }
        return true;
    }

private:
    bool U32(uint32_t* v)
    {
        if (size_ - pos_ < 4) {
            pos_ = size_;
            return false;
        }
        *v = (uint32_t)data_[pos_] | (uint32_t)data_[pos_ + 1] << 8 | (uint32_t)data_[pos_ + 2] << 16 |
             (uint32_t)data_[pos_ + 3] << 24;
        pos_ += 4;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    const char* path_;
    size_t pos_ = 0;
    bool truncated_ = false;
};

// Reads count entries and hands each usable one to make; the entries are
// read even where nothing can be made, so that the next section follows. A
// matrix that is not finite or stands outside the world makes nothing: the
// physics would drop the body or overflow on it.
template <typename Usable, typename Make>
void ReadSection(PlacementReader& in, int32_t count, const char* what, Usable usable, Make make)
{
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind;
        VEK_Matrix m;
        if (!in.Entry(&kind, &m))
            return;
        if (kind < 0)
            continue;
        if (!usable(kind)) {
            LogFileFault(in.Path(), std::string("no ") + what + " definition " + std::to_string(kind) + ", entry skipped");
            continue;
        }
        if (!MatrixInWorld(m.m)) {
            LogFileFault(in.Path(), std::string(what) + " entry " + std::to_string(i) + " " + WorldMatrixFault(m.m) +
                                        ", entry skipped");
            continue;
        }
        make(kind, m);
    }
}

// A count beyond its pool that also runs past the end of the file cannot come
// from a save: read as it stands, it would take the later sections' entries
// for its own kind. Such a file is refused before anything changes; a count
// that fits its pool and is cut short is a file cut short, read to its end.
bool CountsFitTheFile(const uint8_t* data, size_t size, const char* path)
{
    PlacementReader in(data, size, path);
    const struct {
        const char* what;
        int32_t capacity;
        int32_t notInFile;  // the player's helicopter is counted but never written
    } sections[] = {{"helicopter", VEHICLE_INSTANCE_CAPACITY, 1},
                    {"ground vehicle", CAR_INSTANCE_CAPACITY, 0},
                    {"ship", SHIP_INSTANCE_CAPACITY, 0}};
    for (const auto& section : sections) {
        const int32_t count = in.Count();
        const int64_t entries = (int64_t)count - section.notInFile;
        if (entries <= 0)
            continue;
        if (count > section.capacity && (uint64_t)entries > in.EntriesLeft()) {
            LogFileFault(path, std::string(section.what) + " count " + std::to_string(count) +
                                   " is more than the file holds, file not loaded");
            return false;
        }
        in.SkipEntries((size_t)entries);
    }
    return true;
}

}  // namespace

bool SaveVehiclePlacement(const char* path)
{
    std::vector<uint8_t> out;
    PutI32(out, gVehicleInstanceCount);
    if (gVehicleInstances)
        for (int32_t i = 1; i < gVehicleInstanceCount; ++i) {
            const VehicleInstance& heli = gVehicleInstances[i];
            PutEntry(out, heli.defIndex, PoseOf(BodyOf(heli.hullBody), heli.spawnMatrix));
        }
    PutI32(out, gCarInstanceCount);
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i) {
        const CarInstance& car = gCarInstances[i];
        PutEntry(out, car.defIndex, PoseOf(CarBody(&car), car.spawnMatrix));
    }
    PutI32(out, gShipInstanceCount);
    for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i) {
        const ShipInstance& ship = gShipInstances[i];
        PutEntry(out, ship.defIndex, PoseOf(BodyOf(ship.body), ship.spawnMatrix));
    }
    if (!VEK_WriteFile(path, out.data(), out.size())) {
        LogText((std::string("vehicle placement: could not write ") + path).c_str());
        return false;
    }
    return true;
}

void LoadVehiclePlacementData(const uint8_t* data, size_t size, const char* path)
{
    if (!path)
        path = "vehicle placement";
    if (!CountsFitTheFile(data, size, path))
        return;
    PlacementReader in(data, size, path);

    const int32_t h = in.Count();
    if (h >= 1) {
        for (int32_t i = 1; gVehicleInstances && i < gVehicleInstanceCount; ++i)
            ReleaseVehiclePhysics(&gVehicleInstances[i]);
        if (gVehicleInstanceCount > 1)
            gVehicleInstanceCount = 1;
        ReadSection(
            in, h - 1, "helicopter", [](int32_t kind) { return kind < gVehicleDefCount && kind < VEHICLE_DEF_CAPACITY; },
            [](int32_t kind, const VEK_Matrix& m) {
                if (gVehicleInstances)
                    SpawnVehicleInstance(&gVehicleDefs[kind], m);
            });
    }

    const int32_t c = in.Count();
    if (c >= 1) {
        ReleaseAllCars();
        // A definition without its wheeled vehicle makes no car.
        ReadSection(
            in, c, "ground vehicle",
            [](int32_t kind) { return kind < gCarDefCount && kind < CAR_DEF_CAPACITY && gCarDefs[kind].vehicle; },
            [](int32_t kind, const VEK_Matrix& m) {
                if (gCarInstances)
                    CreateCar(&gCarDefs[kind], m);
            });
    }

    const int32_t s = in.Count();
    if (s >= 1) {
        ReleaseShips();
        ReadSection(
            in, s, "ship", [](int32_t kind) { return kind < gShipDefCount && kind < SHIP_DEF_CAPACITY; },
            [](int32_t kind, const VEK_Matrix& m) { CreateShip(&gShipDefs[kind], m); });
    }
}

bool LoadVehiclePlacement(const char* path)
{
    std::vector<uint8_t> data;
    if (!VEK_ReadFile(path, data))
        return false;
    LoadVehiclePlacementData(data.data(), data.size(), path);
    return true;
}

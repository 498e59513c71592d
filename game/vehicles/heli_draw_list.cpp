/*
 * Builds, without GL, the ordered list of draws for one pass over one helicopter, and the
 * camera-sorted door list. BuildHeliDrawList empties the output and returns early when there are
 * no values, or when the player is on foot and the hull lies off the grid (except in the shadow
 * and placement passes); otherwise it hands a ListBuilder one pass routine. Each routine appends
 * HeliDrawItems through Add, and rotor choices hinge on Fast and on addedMeshes: at least 1 for
 * the main rotor, 2 for the second, above 2 for the cockpit, above 3 for the people. The full pass
 * also refills the shared gDoorDrawList.
 */
#include "heli_draw_list.h"

#include <cmath>

// Shared by every full-pass build, so it holds the doors of whichever helicopter was built last.
DoorDrawList gDoorDrawList;

namespace {

const float kDegToRad = 0.017453292f;
const float kFiveMeshTilt = -0.3490658f;  // -20 degrees

// Shifts the translation along m's own Y axis (column m[4..6]) by up and its Z axis (m[8..10]) by
// forward, leaving rotation untouched; an identity m with up 2 and forward 3 ends at (0, 2, 3).
VEK_Matrix Moved(const VEK_Matrix& m, float up, float forward)
{
    VEK_Matrix w = m;
    for (int i = 0; i < 3; ++i)
        w.m[12 + i] += m.m[4 + i] * up + m.m[8 + i] * forward;
    return w;
}

// W·R: R applied in W's local frame.
VEK_Matrix Local(const VEK_Matrix& w, const VEK_Matrix& r)
{
    return VEK_MultiplyMatrices(&r, &w);
}

// The translation moved back by R·c.
void CentreCorrected(const VEK_Matrix& m, const float c[3], float out[3])
{
    // c is taken in m's local axes: with identity rotation, translation (5, 0, 0) and c (1, 0, 0),
    // out is (4, 0, 0).
    for (int i = 0; i < 3; ++i)
        out[i] = m.m[12 + i] - (m.m[i] * c[0] + m.m[4 + i] * c[1] + m.m[8 + i] * c[2]);
}

float Distance(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Borrows the subject, scene and output by reference, so it lives only for one BuildHeliDrawList
// call.
struct ListBuilder {
    const HeliDrawSubject& h;
    const HeliDrawScene& scene;
    std::vector<HeliDrawItem>& out;

    bool Visible(const VEK_Ms3d_model* m, const VEK_Matrix& at) const
    {
        // With no test in the scene every model counts as visible.
        return !scene.visible || scene.visible(m, at);
    }

    // The returned reference points into out and is invalidated by the next push_back, so callers
    // set extra fields at once.
    HeliDrawItem& Add(HeliPartRole role, VEK_Ms3d_model* model, const VEK_Matrix& at, HeliDrawKind draw,
                      HeliProgram program, const VEK_Matrix& programMatrix)
    {
        // Value-initialised, so both texture binds start as HELI_TEXTURE_KEEP with no model.
        HeliDrawItem item = {};
        item.role = role;
        item.index = -1;
        item.model = model;
        item.group = 0;
        item.draw = draw;
        item.matrix = at;
        item.program = program;
        item.programMatrix = programMatrix;
        item.depthWrite = 1;
        item.blendAlpha = 0;
        out.push_back(item);
        return out.back();
    }
    // A model that is not there (an empty slot) is not listed.
    void AddIf(HeliPartRole role, VEK_Ms3d_model* model, const VEK_Matrix& at, HeliDrawKind draw,
               HeliProgram program, const VEK_Matrix& programMatrix)
    {
        if (model)
            Add(role, model, at, draw, program, programMatrix);
    }

    // A speed of 20 or more is fast; 19.9 still draws the slow blades.
    bool Fast() const { return h.rotorSpeed >= kFullRotorSpeed; }
    // Zero without values, so every mesh-count gate below fails.
    int32_t Meshes() const { return h.values ? h.values->addedMeshes : 0; }
    // At speed a broken rotor shows its body model, else the fast blades.
    VEK_Ms3d_model* MainFastModel() const { return h.elementCount != 0 ? h.mainRotorBodyModel : h.add[4]; }

    // ---- The full shaded draw --------------------------------------------------------

    void FullRotors()
    {
        // Main rotor with a body: the body's model when slow, fast blades plus disc when fast.
        // Without a body: add[0] at the offset matrix at any speed, with no fast blades or disc.
        const HeliProgram heli = HELI_PROGRAM_HELI;
        if (Meshes() >= 1) {
            if (h.hasMainRotorBody) {
                const VEK_Matrix& w = h.mainRotorMatrix;
                if (!Fast()) {
                    AddIf(HELI_PART_MAIN_ROTOR, h.mainRotorBodyModel, w, HELI_DRAW_FULL, heli, w);
                } else {
                    FastMain(w);
                }
            } else {
                const VEK_Matrix w = MainRotorMatrix(h);
                AddIf(HELI_PART_MAIN_ROTOR, h.add[0], w, HELI_DRAW_FULL, heli, w);
            }
        }
        if (Meshes() >= 2) {
            // The flag only matters with a body while slow: vertical picks add[0], else add[1].
            const bool vertical = h.values->secondRotorVertical != 0;
            if (h.hasSecondRotorBody) {
                const VEK_Matrix& w = h.secondRotorMatrix;
                if (!Fast()) {
                    // With a body the fast blades and disc reuse add[4] and add[5] like the main
                    // rotor; without a body they come from add[6] and add[7].
                    AddIf(HELI_PART_SECOND_ROTOR, vertical ? h.add[0] : h.add[1], w, HELI_DRAW_FULL, heli, w);
                } else {
                    AddIf(HELI_PART_SECOND_FAST, h.add[4], w, HELI_DRAW_FULL, heli, w);
                    Disc(HELI_PART_SECOND_DISC, h.add[5], w);
                }
            } else {
                const VEK_Matrix w = SecondRotorMatrix(h);
                if (!Fast()) {
                    AddIf(HELI_PART_SECOND_ROTOR, h.add[1], w, HELI_DRAW_FULL, heli, w);
                } else {
                    AddIf(HELI_PART_SECOND_FAST, h.add[6], w, HELI_DRAW_FULL, heli, w);
                    Disc(HELI_PART_SECOND_DISC, h.add[7], w);
                }
            }
        }
    }

    void FastMain(const VEK_Matrix& w)
    {
        AddIf(HELI_PART_MAIN_FAST, MainFastModel(), w, HELI_DRAW_FULL, HELI_PROGRAM_HELI, w);
        Disc(HELI_PART_MAIN_DISC, h.add[5], w);
    }

    // The blur disc: rotor program, no depth writes.
    void Disc(HeliPartRole role, VEK_Ms3d_model* model, const VEK_Matrix& w)
    {
        if (!model)
            return;
        // Depth writes are turned off for the disc's draw.
        Add(role, model, w, HELI_DRAW_FULL, HELI_PROGRAM_ROTOR, w).depthWrite = 0;
    }

    void FullCockpitAndPeople()
    {
        const VEK_Matrix& m = h.hullMatrix;
        // Cockpit and people appear only when all four shading values are below 0.5; a mirror
        // value of 1.0, for example, skips them all.
        const bool inScene = scene.mirror < 0.5f && scene.shadow < 0.5f && scene.b4r < 0.5f && scene.refr < 0.5f;
        if (!inScene || Meshes() <= 2 || !h.add[2])
            return;
        // Cockpit and meters draw groups 0 and 1 of the same add[2] model, each through its own
        // program.
        HeliDrawItem& cockpit = Add(HELI_PART_COCKPIT, h.add[2], m, HELI_DRAW_GROUP, HELI_PROGRAM_COCKPIT, m);
        cockpit.unit1 = {HELI_TEXTURE_UNIT4, h.add[2]};
        cockpit.unit0 = {HELI_TEXTURE_MAIN, h.add[2]};
        HeliDrawItem& meters =
            Add(HELI_PART_INSTRUMENTS, h.add[2], m, HELI_DRAW_GROUP, HELI_PROGRAM_COCKPITMETERS, m);
        meters.group = 1;
        meters.unit0 = {HELI_TEXTURE_INSTRUMENTS, nullptr};
        // Someone is aboard when the player controls this helicopter and is not walking, or when
        // any passenger is seated.
        const bool aboard = (h.controlled && !scene.playerOnFoot) || h.passengerCount > 0;
        if (Meshes() <= 3 || scene.playerMode == 2 || !aboard)
            return;
        // The seated pilot is listed only without a ragdoll; with one, the ragdoll passes draw the
        // player instead.
        if (!scene.hasRagdoll && !scene.playerOnFoot && scene.playerModel) {
            HeliDrawItem& pilot = Add(HELI_PART_PILOT, scene.playerModel, m, HELI_DRAW_FULL, HELI_PROGRAM_MAN, m);
            pilot.unit1 = {HELI_TEXTURE_UNIT4, scene.playerModel};
        }
        // Capped by the seat capacity even if passengerCount is larger; null actors are skipped
        // without shifting the seats of later ones.
        for (int32_t i = 0; i < h.passengerCount && i < PASSENGER_SEAT_CAPACITY; ++i) {
            VEK_Ms3d_model* actor = h.passengers[i];
            if (!actor)
                continue;
            HeliDrawItem& p = Add(HELI_PART_PASSENGER, actor, m, HELI_DRAW_FULL, HELI_PROGRAM_MAN, m);
            // The seat number, not the loop position, is recorded.
            p.index = h.passengerSeats[i];
            p.unit1 = {HELI_TEXTURE_UNIT4, actor};
        }
    }

    void Elements(HeliDrawKind draw, HeliProgram program, bool bindHull)
    {
        // At most 10 pieces, the size of the elements array.
        for (int32_t i = 0; i < h.elementCount && i < 10; ++i) {
            const HeliElementView& e = h.elements[i];
            if (!e.model)
                continue;
            const VEK_Matrix at = MatrixAtBody(e.bodyMatrix, e.model);
            if (!Visible(e.model, at))
                continue;
            // Drawn at its own body, but the program still receives the hull's matrix.
            HeliDrawItem& item = Add(HELI_PART_ELEMENT, e.model, at, draw, program, h.hullMatrix);
            item.index = i;
            // Unit 1 takes the hull's "#TextureUnit4", not the element's.
            if (bindHull)
                item.unit1 = {HELI_TEXTURE_UNIT4, h.hull};
        }
    }

    // Step 8 of the full draw: the doors sorted into gDoorDrawList.
    void SortedDoors()
    {
        // Fills the shared list with the visible doors, nearest to the camera first, so they are
        // appended in that order.
        CollectDoorDrawList(h.doors, h.doorCount, h.hullMatrix, scene.camera, scene.visible, &gDoorDrawList);
        for (int32_t i = 0; i < gDoorDrawList.count; ++i) {
            const DoorDrawEntry& e = gDoorDrawList.entries[i];
            Add(HELI_PART_DOOR, h.doors[e.door].model, e.matrix, HELI_DRAW_FULL, HELI_PROGRAM_HELI, h.hullMatrix)
                .index = e.door;
        }
    }

    // Order: rotors, cockpit and people, elements, hull, sorted doors, glass, then, for a main
    // rotor with a body at speed, FastMain once more after the glass.
    void Full()
    {
        const VEK_Matrix& m = h.hullMatrix;
        FullRotors();
        FullCockpitAndPeople();
        Elements(HELI_DRAW_FULL, HELI_PROGRAM_HELI, true);
        if (h.hull)
            Add(HELI_PART_HULL, h.hull, m, HELI_DRAW_FULL, HELI_PROGRAM_HELI, m).unit1 = {HELI_TEXTURE_UNIT4, h.hull};
        SortedDoors();
        AddIf(HELI_PART_GLASS, h.glass, m, HELI_DRAW_FULL, HELI_PROGRAM_HELI, m);
        if (Meshes() >= 1 && h.hasMainRotorBody && Fast())
            FastMain(h.mainRotorMatrix);
    }

    // ---- The geometry passes ------------------------------------------------------------

    // Slow blades in the rays and normal passes; at speed a rotor with a body
    // shows nothing there.
    void GeometryRotors(HeliProgram program)
    {
        // The main rotor with a body at speed gives nothing here; without a body add[0] is listed
        // at any speed. The second rotor is left out entirely at speed.
        const HeliDrawKind g = HELI_DRAW_GEOMETRY;
        const bool normals = program == HELI_PROGRAM_NORMAL;
        if (Meshes() >= 1) {
            VEK_Ms3d_model* model = nullptr;
            VEK_Matrix w;
            if (h.hasMainRotorBody) {
                w = h.mainRotorMatrix;
                model = Fast() ? nullptr : h.mainRotorBodyModel;
            } else {
                w = MainRotorMatrix(h);
                model = h.add[0];
            }
            if (model) {
                HeliDrawItem& item = Add(HELI_PART_MAIN_ROTOR, model, w, g, program, w);
                // The main rotor's normal-pass texture comes from add[0] even when the body's
                // model is drawn.
                if (normals)
                    item.unit0 = {HELI_TEXTURE_MAIN, h.add[0]};
            }
        }
        if (Meshes() >= 2 && !Fast()) {
            const bool vertical = h.values->secondRotorVertical != 0;
            const VEK_Matrix w = h.hasSecondRotorBody ? h.secondRotorMatrix : SecondRotorMatrix(h);
            // add[0] only for a vertical second rotor with a body; otherwise add[1].
            VEK_Ms3d_model* model = h.hasSecondRotorBody && vertical ? h.add[0] : h.add[1];
            if (model) {
                HeliDrawItem& item = Add(HELI_PART_SECOND_ROTOR, model, w, g, program, w);
                if (normals)
                    item.unit0 = {HELI_TEXTURE_MAIN, model};
            }
        }
    }

    void Ragdoll(HeliProgram program, bool withTextures)
    {
        // Needs a ragdoll, a player not on foot and a player model.
        if (!scene.hasRagdoll || scene.playerOnFoot || !scene.playerModel)
            return;
        // The visibility test applies only without textures, so the normal pass lists the ragdoll
        // even when the test rejects it.
        if (!Visible(scene.playerModel, scene.ragdollMatrix) && !withTextures)
            return;
        // HELI_PROGRAM_NONE gives a geometry draw; any other program, including KEEP and NORMAL, a
        // full draw.
        HeliDrawItem& r = Add(HELI_PART_RAGDOLL, scene.playerModel, scene.ragdollMatrix,
                              program == HELI_PROGRAM_NONE ? HELI_DRAW_GEOMETRY : HELI_DRAW_FULL, program,
                              scene.ragdollMatrix);
        if (withTextures) {
            r.unit1 = {HELI_TEXTURE_UNIT4, scene.playerModel};
            r.unit0 = {HELI_TEXTURE_MAIN, scene.playerModel};
        }
    }

    // Loose doors at their bodies when visible; attached doors at the hull
    // only when drawAttached, untested.
    void GeometryDoors(HeliProgram program, bool drawAttached)
    {
        // Slots beyond VEHICLE_DOOR_CAPACITY are never read; empty slots are skipped.
        for (int32_t d = 0; d < h.doorCount && d < VEHICLE_DOOR_CAPACITY; ++d) {
            const HeliDoorView& door = h.doors[d];
            if (!door.model)
                continue;
            if (door.loose) {
                const VEK_Matrix at = MatrixAtBody(door.bodyMatrix, door.model);
                if (Visible(door.model, at))
                    Add(HELI_PART_DOOR, door.model, at, HELI_DRAW_GEOMETRY, program, h.hullMatrix).index = d;
            } else if (drawAttached) {
                // Attached doors are drawn at the hull matrix with no visibility test.
                Add(HELI_PART_DOOR, door.model, h.hullMatrix, HELI_DRAW_GEOMETRY, program, h.hullMatrix).index = d;
            }
        }
    }

    void Cockpit(HeliProgram program, bool normals)
    {
        if (Meshes() <= 2 || !h.add[2])
            return;
        const VEK_Matrix& m = h.hullMatrix;
        // Added and popped so a copy can be edited into the meters item before both go in, cockpit
        // first; copies are kept because push_back would invalidate references. The meters inherit
        // the cockpit's program.
        HeliDrawItem cockpit = Add(HELI_PART_COCKPIT, h.add[2], m, HELI_DRAW_GROUP, program, m);
        HeliDrawItem meters = cockpit;
        out.pop_back();
        meters.role = HELI_PART_INSTRUMENTS;
        meters.group = 1;
        if (normals) {
            cockpit.unit1 = {HELI_TEXTURE_UNIT4, h.add[2]};
            cockpit.unit0 = {HELI_TEXTURE_MAIN, h.add[2]};
            // In the normal pass the meters get the flat normal map on unit 1 and the instrument
            // screen on unit 0.
            meters.unit1 = {HELI_TEXTURE_FLAT_NORMAL, nullptr};
            meters.unit0 = {HELI_TEXTURE_INSTRUMENTS, nullptr};
        }
        out.push_back(cockpit);
        out.push_back(meters);
    }

    // Every item keeps the caller's program: rotors, cockpit, hull, ragdoll, elements, then all
    // doors including attached ones.
    void Rays()
    {
        const HeliProgram keep = HELI_PROGRAM_KEEP;
        GeometryRotors(keep);
        Cockpit(keep, false);
        AddIf(HELI_PART_HULL, h.hull, h.hullMatrix, HELI_DRAW_GEOMETRY, keep, h.hullMatrix);
        Ragdoll(keep, false);
        Elements(HELI_DRAW_GEOMETRY, keep, false);
        GeometryDoors(keep, true);
    }

    // Same order as the rays pass, with the normal program and the textures it samples bound per
    // item.
    void Normals()
    {
        const HeliProgram normal = HELI_PROGRAM_NORMAL;
        GeometryRotors(normal);
        Cockpit(normal, true);
        if (h.hull) {
            HeliDrawItem& hull = Add(HELI_PART_HULL, h.hull, h.hullMatrix, HELI_DRAW_GEOMETRY, normal, h.hullMatrix);
            hull.unit1 = {HELI_TEXTURE_UNIT4, h.hull};
            hull.unit0 = {HELI_TEXTURE_MAIN, h.hull};
        }
        Ragdoll(normal, true);
        Elements(HELI_DRAW_GEOMETRY, normal, false);
        GeometryDoors(normal, true);
    }

    // A hidden or missing hull also drops the glass, the attached doors and every rotor, while the
    // ragdoll, elements and loose doors are still listed.
    void Shadow()
    {
        const HeliProgram none = HELI_PROGRAM_NONE;
        const HeliDrawKind g = HELI_DRAW_GEOMETRY;
        const VEK_Matrix& m = h.hullMatrix;
        const bool visible = h.hull && Visible(h.hull, m);
        if (visible) {
            Add(HELI_PART_HULL, h.hull, m, g, none, m);
            AddIf(HELI_PART_GLASS, h.glass, m, g, none, m);
        }
        Ragdoll(none, false);
        Elements(g, none, false);
        GeometryDoors(none, visible);
        if (!visible)
            return;
        if (Meshes() >= 1) {
            const VEK_Matrix w = h.hasMainRotorBody ? h.mainRotorMatrix : MainRotorMatrix(h);
            if (!Fast()) {
                AddIf(HELI_PART_MAIN_ROTOR, h.hasMainRotorBody ? h.mainRotorBodyModel : h.add[0], w, g, none, w);
            } else {
                // The broken rotor's body model is chosen only when the rotor also has a body,
                // unlike MainFastModel.
                VEK_Ms3d_model* blades =
                    h.hasMainRotorBody && h.elementCount != 0 ? h.mainRotorBodyModel : h.add[4];
                if (blades)
                    Add(HELI_PART_MAIN_FAST, blades, w, g, none, w).blendAlpha = 1;
                ShadowDisc(HELI_PART_MAIN_DISC, h.add[5], w);
            }
        }
        if (Meshes() >= 2) {
            const VEK_Matrix w = h.hasSecondRotorBody ? h.secondRotorMatrix : SecondRotorMatrix(h);
            if (!Fast()) {
                // The slow second rotor always uses add[1] here, whatever its vertical flag.
                AddIf(HELI_PART_SECOND_ROTOR, h.add[1], w, g, none, w);
            } else {
                AddIf(HELI_PART_SECOND_FAST, h.add[6], w, g, none, w);
                ShadowDisc(HELI_PART_SECOND_DISC, h.add[7], w);
            }
        }
    }

    // A disc casts an alpha-tested shadow through the rotor program.
    void ShadowDisc(HeliPartRole role, VEK_Ms3d_model* model, const VEK_Matrix& w)
    {
        if (!model)
            return;
        HeliDrawItem& d = Add(role, model, w, HELI_DRAW_GEOMETRY, HELI_PROGRAM_ROTOR, w);
        d.blendAlpha = 1;
        // The disc's own main texture goes on unit 0.
        d.unit0 = {HELI_TEXTURE_MAIN, model};
    }

    // The editor's preview: the definition's own models at the matrix, blades
    // without spin or tilt.
    void Placement()
    {
        // Bodies, spin and elements are ignored: the main rotor sits at its offset matrix and the
        // second rotor only at its offsets, with no tilt or heading.
        const VEK_Matrix& m = h.hullMatrix;
        const HeliProgram heli = HELI_PROGRAM_HELI;
        if (Meshes() >= 1) {
            const VEK_Matrix w = MainRotorMatrix(h);
            AddIf(HELI_PART_MAIN_ROTOR, h.add[0], w, HELI_DRAW_FULL, heli, w);
        }
        if (Meshes() >= 2) {
            const VEK_Matrix w = Moved(m, h.values->secondRotorY, h.values->secondRotorZ);
            AddIf(HELI_PART_SECOND_ROTOR, h.add[1], w, HELI_DRAW_FULL, heli, w);
        }
        // Only the b4r value gates the cockpit here; the mesh and add[2] checks repeat the ones
        // inside Cockpit.
        if (scene.b4r < 0.5f && Meshes() > 2 && h.add[2]) {
            Cockpit(HELI_PROGRAM_COCKPIT, true);
            out.back().program = HELI_PROGRAM_KEEP;  // the meters stay with the cockpit program
        }
        if (h.hull)
            Add(HELI_PART_HULL, h.hull, m, HELI_DRAW_FULL, heli, m).unit1 = {HELI_TEXTURE_UNIT4, h.hull};
        // Every present door is drawn at the placement matrix; the loose flag is not read.
        for (int32_t d = 0; d < h.doorCount && d < VEHICLE_DOOR_CAPACITY; ++d)
            if (h.doors[d].model)
                Add(HELI_PART_DOOR, h.doors[d].model, m, HELI_DRAW_FULL, heli, m).index = d;
    }
};

}  // namespace

// With a null model the body's transform is returned unchanged.
VEK_Matrix MatrixAtBody(const VEK_Matrix& body, const VEK_Ms3d_model* model)
{
    VEK_Matrix m = body;
    if (model)
        CentreCorrected(body, model->boundCentre, &m.m[12]);
    return m;
}

bool HullOutsideGrid(const VEK_Matrix& hull, const HeliDrawScene& scene)
{
    // Zero, negative or NaN cell sizes make the hull count as outside; the negated comparison also
    // catches NaN.
    if (!(scene.cellWidth > 0.0f) || !(scene.cellDepth > 0.0f))
        return true;
    // Uses the hull's x and z. At x 25 with width 10, 2.5 truncates to column 2, inside a 3-column
    // grid; x -5 gives -0.5, truncated to -0, which still passes the >= 0 test.
    const float column = std::trunc(hull.m[12] / scene.cellWidth);
    const float row = std::trunc(hull.m[14] / scene.cellDepth);
    return !(column >= 0.0f && column < (float)scene.gridColumns && row >= 0.0f && row < (float)scene.gridRows);
}

VEK_Matrix MainRotorMatrix(const HeliDrawSubject& h)
{
    // Needs non-null values; only the translation moves.
    return Moved(h.hullMatrix, h.values->mainRotorY, h.values->mainRotorZ);
}

VEK_Matrix SecondRotorMatrix(const HeliDrawSubject& h)
{
    const VehicleValues& v = *h.values;
    VEK_Matrix w = Moved(h.hullMatrix, v.secondRotorY, v.secondRotorZ);
    // More than four added meshes adds the -20 degree tilt about the local X axis before the spin.
    if (v.addedMeshes > 4)
        w = Local(w, VEK_MakeRotationX(kFiveMeshTilt));
    // The heading in degrees becomes radians (90 gives about 1.5708), and zero without a main
    // rotor body, so that rotor does not spin then.
    const float a = h.hasMainRotorBody ? h.mainRotorHeading * kDegToRad : 0.0f;
    // A horizontal second rotor spins about local Z; a vertical one about local Y, with the angle
    // negated when reversed.
    if (!v.secondRotorVertical)
        w = Local(w, VEK_MakeRotationZ(a));
    else
        w = Local(w, VEK_MakeRotationY(v.secondRotorReversed ? -a : a));
    return w;
}

void BuildHeliDrawList(HeliPass pass, const HeliDrawSubject& h, const HeliDrawScene& scene,
                       std::vector<HeliDrawItem>& out)
{
    // Cleared first, so every early return leaves an empty list.
    out.clear();
    // Without values nothing is listed.
    if (!h.values)
        return;
    // The helicopters far outside the island are not drawn while the player walks.
    if (pass != HELI_PASS_SHADOW && pass != HELI_PASS_PLACEMENT && scene.playerOnFoot && HullOutsideGrid(h.hullMatrix, scene))
        return;
    // A pass value outside the switch leaves the list empty.
    ListBuilder b{h, scene, out};
    switch (pass) {
    case HELI_PASS_FULL:
        b.Full();
        break;
    case HELI_PASS_RAYS:
        b.Rays();
        break;
    case HELI_PASS_SHADOW:
        b.Shadow();
        break;
    case HELI_PASS_NORMALS:
        b.Normals();
        break;
    case HELI_PASS_PLACEMENT:
        b.Placement();
        break;
    }
}

void CollectDoorDrawList(const HeliDoorView* doors, int32_t count, const VEK_Matrix& hull, const float camera[3],
                         HeliVisibleTest visible, DoorDrawList* list)
{
    list->count = 0;
    // Doors past VEHICLE_DOOR_CAPACITY or past the count are ignored.
    for (int32_t d = 0; d < count && d < VEHICLE_DOOR_CAPACITY; ++d) {
        const HeliDoorView& door = doors[d];
        if (!door.model)
            continue;
        DoorDrawEntry e;
        e.door = d;
        float key[3];
        if (door.loose) {
            e.matrix = MatrixAtBody(door.bodyMatrix, door.model);
            for (int i = 0; i < 3; ++i)
                key[i] = door.bodyMatrix.m[12 + i];
        } else {
            e.matrix = hull;
            CentreCorrected(hull, door.model->boundCentre, key);
        }
        // The visibility test runs first; once 50 entries are stored, each later door is dropped.
        if ((visible && !visible(door.model, e.matrix)) || list->count >= DOOR_DRAW_LIST_CAPACITY)
            continue;
        // Distance from the camera to the key point, not to the drawn matrix's translation.
        e.distance = Distance(camera, key);
        list->entries[list->count++] = e;
    }
    SortDoorDrawList(list);
}

void SortDoorDrawList(DoorDrawList* list)
{
    // Repeats passes until one makes no swap, at most count passes for up to 50 entries; an empty
    // or one-entry list finishes after a single pass. Distances 5, 2, 2 become 2, 2, 5.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int32_t i = 0; i + 1 < list->count; ++i) {
            DoorDrawEntry& a = list->entries[i];
            DoorDrawEntry& b = list->entries[i + 1];
            // The strict comparison never swaps equal distances, so their door order stays.
            if (a.distance > b.distance) {
                const DoorDrawEntry t = a;
                a = b;
                b = t;
                swapped = true;
            }
        }
    }
}

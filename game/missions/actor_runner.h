#pragma once
// The frame step of the program actors: people walk, run, pause, stop for
// the player and vehicles, turn to whoever they look at, stand on the ground
// or swim; scripted vehicles accelerate, drive and brake. The same step
// switches the people's animations in the rotor wash and reels in the hoist.
#include <cstdint>

struct MissionPerson;
struct ProgramActor;

void UpdateProgramsFrame();
void UpdatePrograms(ProgramActor* a);
// Restarts the running clip for a negative or the current number, else takes
// clip a over with the loop flag given.
void SetActorAnimation(MissionPerson* person, int32_t a, uint8_t loop);
void UpdateApproachAnimation(MissionPerson* person, bool inWash);
void SetActorCarryMode(MissionPerson* person, int32_t animation);

// What the runner asks of parts of the game built elsewhere. Each may be
// null: then there is nothing of that kind (no rescue, no aircraft, no other
// vehicles) and the action does nothing.
struct ProgramRunnerSeams {
    uint32_t (*now)();                   // the frame tick in ms
    void (*updateRescue)();
    void (*updateMissionPersonModel)(MissionPerson* person);
    void (*editorPointHook)();           // developer map editor on
    // The aircraft while the player flies it: x, y, z and radius.
    bool (*controlledAircraft)(float sphere[4]);
    // The stretcher sequence of the mission actors has passed its third step.
    bool (*stretcherCarried)();
};
extern ProgramRunnerSeams gProgramRunnerSeams;

class btRigidBody;
// The program actor whose body is struck becomes a ragdoll with the struck
// body's speed (bone friction 2.0 when the struck body came first).
void RagdollStruckActor(btRigidBody* struck, const btRigidBody* striker, bool struckIsFirst);

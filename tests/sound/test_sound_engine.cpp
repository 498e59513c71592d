// Engine, pool, playback states and the setters, on OpenAL's null backend.
#include "sound_fixture.h"

#include <cmath>

namespace {

// Writes a 1 s, 22050 Hz, 16-bit mono tone into a temporary directory and loads it as tone, which
// most tests below play; the pool size comes from SoundTest, so there are 24 slots.
class SoundEngine : public SoundTest {
protected:
    void SetUp() override
    {
        // The engine has to be up first: a load made before init returns a record with no buffer,
        // as the next test shows.
        SoundTest::SetUp();
        ASSERT_TRUE(vektest::WriteBytes(dir.file("tone.wav"), ToneWav(1, 16, 22050, 1.0f)));
        tone = VEK_LoadSound(dir.file("tone.wav"));
        ASSERT_NE(tone.buffers[0], 0u);
    }
    void TearDown() override
    {
        // The record's buffer goes before the base TearDown shuts the audio down.
        VEK_FreeSound(&tone);
        SoundTest::TearDown();
    }
    vektest::TempDir dir;
    VEK_Sound tone;
};

// Uses no fixture, so audio was never initialised. Each call must return its failure value: -1 for
// slots, pitch and rolloff, 0 for gain. It must also leave the record and the global pitch as they
// were.
TEST(SoundDown, EveryCallFailsQuietlyBeforeInit)
{
    ASSERT_FALSE(VEK_SOUND_INITIALISED);
    VEK_Sound r;
    r.pitch = 0.25f;
    EXPECT_EQ(VEK_AcquireFreeSource(), -1);
    EXPECT_EQ(VEK_PlaySound2D(&r), -1);
    VEK_SetSoundPitch(&r, 3.0f);  // not stored while down
    EXPECT_EQ(r.pitch, 0.25f);
    EXPECT_EQ(VEK_GetSoundPitch(&r), -1.0f);
    EXPECT_EQ(VEK_GetSoundRolloff(&r), -1.0f);
    EXPECT_EQ(VEK_GetSoundGain(&r), 0.0f);
    // While audio is down the global pitch keeps its 1.0.
    VEK_SetGlobalPitch(1.7f);
    EXPECT_EQ(VEK_GLOBAL_PITCH, 1.0f);
    EXPECT_EQ(VEK_GetSourceBufferSize(0), -1);
    // A load while down gives an empty record: no buffer, slot -1.
    VEK_Sound loaded = VEK_LoadSound("/nonexistent.wav");
    EXPECT_EQ(loaded.buffers[0], 0u);
    EXPECT_EQ(loaded.sourceSlot, -1);
    VEK_ShutdownAudio();  // harmless
}

// Checks the state right after init: EFX is present, the listener has its default pose, and the
// pool matches PoolSize.
TEST_F(SoundEngine, InitSetsListenerAndReportsEfx)
{
    // OpenAL Soft has EFX, so the engine comes up with it.
    EXPECT_TRUE(VEK_EFX_AVAILABLE);
    // The listener starts at the origin, at rest, looking down -z with y up.
    ALfloat o[6], p[3], v[3];
    alGetListenerfv(AL_ORIENTATION, o);
    alGetListenerfv(AL_POSITION, p);
    alGetListenerfv(AL_VELOCITY, v);
    const float at[6] = {0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(o[i], at[i]) << "orientation " << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i], 0.0f) << "position " << i;
        EXPECT_EQ(v[i], 0.0f) << "velocity " << i;
    }
    EXPECT_EQ(VEK_SOUND_SOURCE_COUNT, 24);
    // Probing leaves nothing behind: a second probe gets just as many.
    EXPECT_EQ(VEK_ProbeSourceCount(24), 24);
    // A probe for zero sources gets zero.
    EXPECT_EQ(VEK_ProbeSourceCount(0), 0);
}

// Slots go out lowest index first, and a paused slot still counts as busy.
TEST_F(SoundEngine, SlotSearchTakesLowestFreeAndSkipsBusyOnes)
{
    const int a = VEK_PlaySound2D(&tone);
    const int b = VEK_PlaySound2D(&tone);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);  // a pooled record played twice sounds twice
    VEK_PauseSlot(b);
    EXPECT_EQ(SourceInt(b, AL_SOURCE_STATE), AL_PAUSED);
    // Slot b is paused, not free, so the search passes over 0 and 1 and returns 2.
    EXPECT_EQ(VEK_AcquireFreeSource(), 2);

    // After a successful search the orientation is degenerate until the
    // listener is set again.
    ALfloat o[6];
    alGetListenerfv(AL_ORIENTATION, o);
    for (float v : o)
        EXPECT_EQ(v, 0.0f);

    VEK_StopSound(&tone);  // stops both
    EXPECT_EQ(SourceInt(a, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(SourceInt(b, AL_SOURCE_STATE), AL_STOPPED);
    // Once both are stopped, slot 0 is again the lowest free slot.
    EXPECT_EQ(VEK_AcquireFreeSource(), 0);
}

TEST_F(SoundEngine, FullPoolRefusesNewSounds)
{
    VEK_Sound looped = tone;  // shares the buffer, owns nothing
    // Fills all 24 slots in index order, 0 through 23.
    for (int i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i)
        ASSERT_EQ(VEK_PlaySound2D(&tone), i);
    // With every slot busy, the next play is refused.
    EXPECT_EQ(VEK_PlaySound2D(&tone), -1);
    // Stopping slot 5 frees only that slot, so the copy's play lands exactly there.
    VEK_StopSlot(5);
    EXPECT_EQ(VEK_PlaySound2D(&looped), 5);
    VEK_StopSound(&tone);
}

TEST_F(SoundEngine, FreedSoundsGiveTheirSlotsBack)
{
    // Freeing deletes the sources of the slots the record played on; the
    // slot search must give such slots a new source, not drop them.
    for (int round = 0; round < 3; ++round) {
        VEK_Sound s = VEK_LoadSound(dir.file("tone.wav"));
        for (int i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i)
            ASSERT_EQ(VEK_PlaySound2D(&s), i) << "round " << round;
        VEK_FreeSound(&s);
        EXPECT_EQ(s.buffers[0], 0u);
        // The freed record's slots lose their sources, so after each round slot 0 holds source 0
        // and no owner.
        EXPECT_EQ(VEK_SOUND_SOURCES[0].source, 0u);
        EXPECT_EQ(VEK_SOUND_SOURCES[0].owner, nullptr);  // no pointer to a freed record
    }
    // Releasing one slot's source by hand has the same effect on that slot alone.
    VEK_ReleaseSlotSource(3);
    EXPECT_EQ(VEK_SOUND_SOURCES[3].source, 0u);
    // Slot 0 still has no source from the last round, yet it is picked as the lowest free slot and
    // plays. The search therefore creates a fresh source for it.
    const int slot = VEK_PlaySound2D(&tone);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(SoundEngine, Play2DIsListenerRelativeAtTheOrigin)
{
    const float far[3] = {100, 5, -20};
    // Moves the listener far from the origin with an identity view before playing.
    VEK_UpdateListenerMatrix(far, std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}.data());
    VEK_SetSoundReferenceDistance(&tone, 7.0f);
    // A 2D play puts the source relative to the listener, with reference distance and rolloff both
    // 0, whatever the record holds.
    const int slot = VEK_PlaySound2D(&tone);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_EQ(SourceFloat(slot, AL_REFERENCE_DISTANCE), 0.0f);
    EXPECT_EQ(SourceFloat(slot, AL_ROLLOFF_FACTOR), 0.0f);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PLAYING);
    // A 2D play does not switch the global listener-relative mode on.
    EXPECT_FALSE(VEK_IsListenerRelativeMode());
    ALfloat p[3];
    alGetListenerfv(AL_POSITION, p);
    EXPECT_EQ(p[0], 0.0f);  // left at the origin until the next update
    EXPECT_EQ(p[2], 0.0f);
}

// A 3D play copies the position, the velocity and the record's reference distance and rolloff onto
// the source. It binds the record's buffer and makes the record the slot's owner.
TEST_F(SoundEngine, Play3DUsesTheRecordsDistanceSettings)
{
    VEK_SetSoundReferenceDistance(&tone, 10.0f);
    VEK_SetSoundRolloff(&tone, 0.5f);
    const float at[3] = {3, 4, 5}, vel[3] = {1, 0, 0};
    const int slot = VEK_PlaySoundAt(&tone, at, vel);
    ASSERT_GE(slot, 0);
    ALfloat p[3], v[3];
    alGetSourcefv(VEK_SOUND_SOURCES[slot].source, AL_POSITION, p);
    alGetSourcefv(VEK_SOUND_SOURCES[slot].source, AL_VELOCITY, v);
    EXPECT_EQ(p[0], 3.0f);
    EXPECT_EQ(p[2], 5.0f);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_RELATIVE), AL_FALSE);
    EXPECT_EQ(SourceFloat(slot, AL_REFERENCE_DISTANCE), 10.0f);
    EXPECT_EQ(SourceFloat(slot, AL_ROLLOFF_FACTOR), 0.5f);
    EXPECT_EQ(SourceInt(slot, AL_BUFFER), (ALint)tone.buffers[0]);
    EXPECT_EQ(VEK_SOUND_SOURCES[slot].owner, &tone);

    // Moving the record moves its sources; not in 2D mode.
    const float moved[3] = {-1, -2, -3};
    VEK_SetSoundPosition(&tone, moved);
    alGetSourcefv(VEK_SOUND_SOURCES[slot].source, AL_POSITION, p);
    EXPECT_EQ(p[0], -1.0f);
    // With listener-relative mode on, neither the record setter nor the slot setter moves the
    // source, so it stays at x = -1.
    VEK_SetListenerRelativeMode(true);
    VEK_SetSoundPosition(&tone, at);
    VEK_SetSlotPosition(slot, at);
    alGetSourcefv(VEK_SOUND_SOURCES[slot].source, AL_POSITION, p);
    EXPECT_EQ(p[0], -1.0f);
}

// The record is loaded at volume 0.7 and played on two slots, a and b.
TEST_F(SoundEngine, VolumePitchAndLoopReachEveryOwnedSource)
{
    VEK_Sound r;
    VEK_LoadSoundFile(&r, dir.file("tone.wav"), 0.7f, 1.0f);
    const int a = VEK_PlaySound2D(&r), b = VEK_PlaySound2D(&r);
    // The gain is volume times factor, capped at 1: 0.7 * 0.5 = 0.35, 0.7 * 2 = 1.4 becomes 1.0,
    // and 0.7 * 0 = 0.
    struct { float factor, gain; } cases[] = {{0.5f, 0.35f}, {2.0f, 1.0f}, {0.0f, 0.0f}};
    for (auto c : cases) {
        VEK_SetSoundVolume(&r, c.factor);
        EXPECT_NEAR(r.gain, c.gain, 1e-6);
        EXPECT_NEAR(SourceFloat(a, AL_GAIN), c.gain, 1e-6);
        EXPECT_NEAR(SourceFloat(b, AL_GAIN), c.gain, 1e-6);
    }
    // The source pitch is the record pitch times the global pitch, 1.5 * 2.0 = 3.0. GetSoundPitch
    // reports only the record's own 1.5.
    VEK_SetGlobalPitch(2.0f);
    VEK_SetSoundPitch(&r, 1.5f);
    EXPECT_FLOAT_EQ(SourceFloat(a, AL_PITCH), 3.0f);
    EXPECT_FLOAT_EQ(SourceFloat(b, AL_PITCH), 3.0f);
    EXPECT_FLOAT_EQ(VEK_GetSoundPitch(&r), 1.5f);

    EXPECT_EQ(r.looping, 0);
    // Toggling the record flips looping on every source it owns. Toggling a slot flips only that
    // one source.
    VEK_ToggleSoundLoop(&r);
    EXPECT_EQ(SourceInt(a, AL_LOOPING), AL_TRUE);
    VEK_ToggleSlotLoop(a);
    EXPECT_EQ(SourceInt(a, AL_LOOPING), AL_FALSE);
    EXPECT_EQ(SourceInt(b, AL_LOOPING), AL_TRUE);

    // The slot volume also scales the record's volume of 0.7, not its current gain of 0: 0.7 * 0.5
    // = 0.35.
    VEK_SetSlotVolume(a, 0.5f);
    EXPECT_NEAR(SourceFloat(a, AL_GAIN), 0.35f, 1e-6);
    // A slot pitch of 0.5 times the global 2.0 gives 1.0.
    VEK_SetSlotPitch(b, 0.5f);
    EXPECT_FLOAT_EQ(SourceFloat(b, AL_PITCH), 1.0f);

    // Saved and restored gain touch the record only.
    EXPECT_TRUE(VEK_SaveSlotGain(a));
    VEK_SetSoundVolume(&r, 1.0f);
    // Restore puts the saved 0 back on r.gain, while source a keeps the 0.7 set just before.
    // GetSlotGain agrees with the record's value, not the source's.
    EXPECT_TRUE(VEK_RestoreSlotGain(a));
    EXPECT_EQ(r.gain, 0.0f);
    EXPECT_NEAR(SourceFloat(a, AL_GAIN), 0.7f, 1e-6);
    EXPECT_EQ(VEK_GetSlotGain(a), 0.0f);
    VEK_FreeSound(&r);
}

TEST_F(SoundEngine, LoadClampsVolume)
{
    // Volume is clamped to [0, 1] and copied into gain. The distance argument is kept as given,
    // and rolloff starts at 1.
    struct { float in, out; } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (auto c : cases) {
        VEK_Sound r;
        VEK_LoadSoundFile(&r, dir.file("tone.wav"), c.in, 3.0f);
        EXPECT_FLOAT_EQ(r.volume, c.out);
        EXPECT_FLOAT_EQ(r.gain, c.out);
        EXPECT_EQ(r.referenceDistance, 3.0f);
        EXPECT_EQ(r.rolloffFactor, 1.0f);
        VEK_FreeSound(&r);
    }
}

TEST_F(SoundEngine, GlobalPitchIsClampedAndApplied)
{
    const int slot = VEK_PlaySound2D(&tone);
    // A request of 3.0 is clamped to 2.0 and reaches the source that is already playing. A
    // negative request is clamped to 0.
    VEK_SetGlobalPitch(3.0f);
    EXPECT_EQ(VEK_GLOBAL_PITCH, 2.0f);
    EXPECT_EQ(SourceFloat(slot, AL_PITCH), 2.0f);
    VEK_SetGlobalPitch(-1.0f);
    EXPECT_EQ(VEK_GLOBAL_PITCH, 0.0f);
}

TEST_F(SoundEngine, PauseResumeAndStates)
{
    const int slot = VEK_PlaySound2D(&tone);
    VEK_PauseSound(&tone);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PAUSED);
    VEK_ResumeSound(&tone);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PLAYING);
    VEK_PauseSlot(slot);
    VEK_ResumeSlot(slot);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PLAYING);
    VEK_StopSlot(slot);
    VEK_ResumeSlot(slot);  // only paused sources resume
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_STOPPED);

    // With sound disabled every play is refused; TearDown turns sound back on.
    VEK_SetSoundEnabled(false);
    EXPECT_EQ(VEK_PlaySound2D(&tone), -1);
}

TEST_F(SoundEngine, BufferSizeAndOffsets)
{
    EXPECT_EQ(VEK_GetSourceBufferSize(7), -1);  // never played
    EXPECT_EQ(VEK_GetSourceBufferSize(-1), -1);
    EXPECT_EQ(VEK_GetSourceBufferSize(VEK_SOUND_SOURCE_COUNT), -1);
    const int slot = VEK_PlaySound2D(&tone);
    EXPECT_EQ(VEK_GetSourceBufferSize(slot), 44100);  // 1 s of 16-bit mono at 22050 Hz
    VEK_PauseSlot(slot);
    // The offset is set while the slot is paused. The read-back may land up to 64 bytes below the
    // request, never above it.
    VEK_SetSourceByteOffset(slot, 22050);
    EXPECT_GE(VEK_GetSourceByteOffset(slot), 22050 - 64);
    EXPECT_LE(VEK_GetSourceByteOffset(slot), 22050);
}

TEST_F(SoundEngine, ListenerFollowsTheCameraMatrix)
{
    const float pos[3] = {1, 2, 3}, vel[3] = {4, 5, 6};
    // A camera turned by 90 degrees about y: the modelview's third column
    // holds (-sin, 0, cos) of the turn in m[8] and m[10].
    const float m[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    // Position and velocity are copied as given; the orientation is built from the matrix.
    VEK_SetListenerMatrix(pos, vel, m);
    ALfloat p[3], v[3], o[6];
    alGetListenerfv(AL_POSITION, p);
    alGetListenerfv(AL_VELOCITY, v);
    alGetListenerfv(AL_ORIENTATION, o);
    EXPECT_EQ(p[1], 2.0f);
    EXPECT_EQ(v[2], 6.0f);
    // Both matrices here fit a facing vector of (m[8], 0, -m[10]) with up (0, 1, 0). The turn
    // gives (-1, 0, 0) and the identity gives (0, 0, -1).
    const float want[6] = {-1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(o[i], want[i]) << i;

    // The identity view looks down -z.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // This update takes no velocity, and the listener's velocity is reset to zero.
    VEK_UpdateListenerMatrix(pos, identity);
    alGetListenerfv(AL_ORIENTATION, o);
    EXPECT_EQ(o[2], -1.0f);
    alGetListenerfv(AL_VELOCITY, v);
    EXPECT_EQ(v[2], 0.0f);

    // In 2D mode the listener stays at the origin.
    VEK_SetListenerRelativeMode(true);
    // Turning relative mode on moves the listener to the origin at once, even though its position
    // was x = 1.
    alGetListenerfv(AL_POSITION, p);
    EXPECT_EQ(p[0], 0.0f);
    VEK_UpdateListenerMatrix(pos, identity);
    alGetListenerfv(AL_POSITION, p);
    EXPECT_EQ(p[0], 0.0f);
    VEK_SetListenerRelativeMode(false);
    // Once the mode is off, the next update applies the position again.
    VEK_UpdateListenerMatrix(pos, identity);
    alGetListenerfv(AL_POSITION, p);
    EXPECT_EQ(p[0], 1.0f);
}

// For -1, the pool size and 1000, slot setters do nothing. The getters return -1 for the offset,
// false for saving a gain and 0 for the gain.
TEST_F(SoundEngine, SlotOperationsIgnoreBadIndices)
{
    const float p[3] = {1, 1, 1};
    for (int bad : {-1, VEK_SOUND_SOURCE_COUNT, 1000}) {
        VEK_StopSlot(bad);
        VEK_ReleaseSlotSource(bad);
        VEK_SetSlotPosition(bad, p);
        VEK_SetSlotVolume(bad, 1.0f);
        EXPECT_EQ(VEK_GetSourceByteOffset(bad), -1);
        EXPECT_FALSE(VEK_SaveSlotGain(bad));
        EXPECT_EQ(VEK_GetSlotGain(bad), 0.0f);
    }
}

// A missing file gives a record with no buffer. Setters still store their values on it, but it
// cannot play.
TEST_F(SoundEngine, NotLoadedRecordOnlyStoresSettings)
{
    VEK_Sound r = VEK_LoadSound(dir.file("missing.wav"));
    EXPECT_EQ(r.buffers[0], 0u);
    EXPECT_EQ(VEK_PlaySound2D(&r), -1);
    VEK_SetSoundPitch(&r, 0.5f);
    EXPECT_EQ(r.pitch, 0.5f);
    VEK_FreeSound(&r);  // safe on a record that never loaded
}

}  // namespace

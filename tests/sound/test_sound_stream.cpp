// Ogg streaming across buffer refills, and the EFX reverb with and without
// the extension.
#include "sound_fixture.h"

#include <AL/efx.h>

#include <cstring>

namespace {

// Each test gets a fresh 0.6 s mono 22050 Hz Ogg tone: 13230 samples × 2 bytes = 26460 bytes of
// PCM.
class SoundStream : public SoundTest {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs before the file is written.
        SoundTest::SetUp();
        // 0.6 s of 22050 Hz mono: 26460 bytes of PCM.
        ASSERT_TRUE(vektest::WriteBytes(dir.file("music.ogg"), ToneOgg(1, 22050, 0.6f)));
    }
    vektest::TempDir dir;
};

TEST_F(SoundStream, OpenReservesASlotAndCloseGivesItBack)
{
    // The volume of 1.5 passed in is expected back as 1.0. The reference distance of 4 is kept as
    // given.
    VEK_Sound s = VEK_OpenSoundStream(dir.file("music.ogg"), 1.5f, 4.0f);
    ASSERT_NE(s.buffers[0], 0u);
    ASSERT_NE(s.buffers[1], 0u);
    EXPECT_EQ(s.sourceSlot, 0);
    EXPECT_EQ(VEK_SOUND_SOURCES[0].reserved, 1);
    EXPECT_EQ(s.format, AL_FORMAT_MONO16);
    EXPECT_EQ(s.chunkSize, 32768);
    EXPECT_EQ(VEK_GetStreamChunkSize(s), 32768);
    EXPECT_EQ(s.volume, 1.0f);
    EXPECT_EQ(s.referenceDistance, 4.0f);
    // Slot 0 stays reserved for the stream, so the next free source handed out is 1.
    EXPECT_EQ(VEK_AcquireFreeSource(), 1);  // the reserved slot is never handed out

    VEK_CloseSoundStream(&s);
    EXPECT_EQ(s.buffers[0], 0u);
    EXPECT_EQ(s.sourceSlot, -1);
    EXPECT_EQ(VEK_SOUND_SOURCES[0].reserved, 0);
    EXPECT_EQ(VEK_AcquireFreeSource(), 0);

    // A file that does not open gives an empty record, and playing it returns -1.
    VEK_Sound bad = VEK_OpenSoundStreamDefault(dir.file("absent.ogg"));
    EXPECT_EQ(bad.buffers[0], 0u);
    EXPECT_EQ(VEK_PlaySound2D(&bad), -1);
}

TEST_F(SoundStream, ShortFileFillsOnceThenEnds)
{
    VEK_Sound s = VEK_OpenSoundStreamDefault(dir.file("music.ogg"));
    ASSERT_GE(s.sourceSlot, 0);
    // The default chunk of 32768 bytes is larger than the 26460-byte file, so one fill takes the
    // whole file.
    EXPECT_TRUE(VEK_FillStreamBuffer(&s, &s.buffers[0]));  // the whole file
    ALint size = 0;
    alGetBufferi(s.buffers[0], AL_SIZE, &size);
    EXPECT_EQ(size, 26460);
    // Nothing is left to decode, so a second fill reports false.
    EXPECT_FALSE(VEK_FillStreamBuffer(&s, &s.buffers[1]));
    // A chunk size of 0 asks for nothing, so the fill reports false as well.
    VEK_SetStreamChunkSize(&s, 0);
    EXPECT_FALSE(VEK_FillStreamBuffer(&s, &s.buffers[0]));
    VEK_CloseSoundStream(&s);
}

TEST_F(SoundStream, PlaysAcrossRefillsToTheEnd)
{
    VEK_Sound s = VEK_OpenSoundStreamDefault(dir.file("music.ogg"));
    // 4096 bytes is 2048 samples.
    VEK_SetStreamChunkSize(&s, 4096);  // about 0.09 s per buffer: many refills
    // A 2D play uses the stream's reserved slot. Two buffers are queued and the source is
    // listener-relative.
    const int slot = VEK_PlaySound2D(&s);
    ASSERT_EQ(slot, s.sourceSlot);
    EXPECT_EQ(SourceInt(slot, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_RELATIVE), AL_TRUE);
    int refills = 0;
    bool ended = false;
    ALint lastState = 0;
    ASSERT_TRUE(WaitFor([&] {
        // The processed count is read before UpdateSoundStream refills those buffers, so `refills`
        // counts buffers that finished playing.
        const ALint processed = SourceInt(slot, AL_BUFFERS_PROCESSED);
        if (!VEK_UpdateSoundStream(&s))
            ended = true;
        refills += processed;
        lastState = SourceInt(slot, AL_SOURCE_STATE);
        // Waits until the decoder has run out and the source has stopped.
        return ended && lastState == AL_STOPPED;
    }));
    // 26460 bytes in 4096-byte chunks: 7 buffers, so at least 5 refills.
    EXPECT_GE(refills, 5);
    // Stopped for good: the buffer that got nothing did not go back in.
    EXPECT_FALSE(VEK_UpdateSoundStream(&s) && SourceInt(slot, AL_SOURCE_STATE) == AL_PLAYING);
    VEK_CloseSoundStream(&s);
}

TEST_F(SoundStream, ReplayRestartsFromTheStart)
{
    VEK_Sound s = VEK_OpenSoundStreamDefault(dir.file("music.ogg"));
    VEK_SetStreamChunkSize(&s, 4096);
    const int slot = VEK_PlaySound2D(&s);
    ASSERT_GE(slot, 0);
    // ov_pcm_tell counts samples. More than 6000 means the stream is well past its first two
    // chunks.
    ASSERT_TRUE(WaitFor([&] { VEK_UpdateSoundStream(&s); return ov_pcm_tell(s.vorbisFile) > 6000; }));
    // A play while it plays starts it over, through the decoder.
    EXPECT_EQ(VEK_PlaySound2D(&s), slot);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(slot, AL_BUFFERS_QUEUED), 2);
    // A value of exactly 4096 shows the decoder went back to sample 0 before both buffers were
    // refilled.
    EXPECT_EQ(ov_pcm_tell(s.vorbisFile), 4096);  // two 2048-sample chunks decoded again
    VEK_CloseSoundStream(&s);
}

TEST_F(SoundStream, PlayWhenNotPlayingGoesOnFromTheDecoder)
{
    // A paused or stopped stream is placed again and continues; only a
    // playing one starts over.
    struct Case { const char* name; bool pause; } cases[] = {{"paused", true}, {"stopped", false}};
    for (const Case& c : cases) {
        VEK_Sound s = VEK_OpenSoundStreamDefault(dir.file("music.ogg"));
        VEK_SetStreamChunkSize(&s, 4096);
        const float at[3] = {0, 0, 0};
        const int slot = VEK_PlaySoundAtPosition(&s, at);
        ASSERT_GE(slot, 0) << c.name;
        ASSERT_TRUE(WaitFor([&] { VEK_UpdateSoundStream(&s); return ov_pcm_tell(s.vorbisFile) > 6000; })) << c.name;
        // One case pauses through the API. The other stops the AL source directly, without the
        // wrapper.
        if (c.pause)
            VEK_PauseSound(&s);
        else
            alSourceStop(VEK_SOUND_SOURCES[slot].source);
        // The decoder position before the replay must not drop, which shows the stream was not
        // rewound.
        const ogg_int64_t before = ov_pcm_tell(s.vorbisFile);
        const float there[3] = {7, 8, 9};
        EXPECT_EQ(VEK_PlaySoundAtPosition(&s, there), slot) << c.name;
        EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PLAYING) << c.name;
        EXPECT_GE(ov_pcm_tell(s.vorbisFile), before) << c.name;
        EXPECT_GE(SourceInt(slot, AL_BUFFERS_QUEUED), 1) << c.name;
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << c.name;
        ALfloat pos[3] = {};
        alGetSourcefv(VEK_SOUND_SOURCES[slot].source, AL_POSITION, pos);
        // The replay moves the source to the new point, (7, 8, 9).
        EXPECT_EQ(pos[0], 7.0f) << c.name;
        EXPECT_EQ(pos[2], 9.0f) << c.name;
        VEK_CloseSoundStream(&s);
    }
}

TEST_F(SoundStream, StopLeavesStreamsAlonePauseAndUpdateResume)
{
    VEK_Sound s = VEK_OpenSoundStreamDefault(dir.file("music.ogg"));
    const int slot = VEK_PlaySound2D(&s);
    // StopSound leaves a stream record alone, so the source keeps playing.
    VEK_StopSound(&s);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PLAYING);
    VEK_PauseSound(&s);
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PAUSED);
    // Nothing has been processed yet, but the update still resumes the paused source and returns
    // true.
    EXPECT_TRUE(VEK_UpdateSoundStream(&s));  // no processed buffer
    EXPECT_EQ(SourceInt(slot, AL_SOURCE_STATE), AL_PLAYING);
    // The volume reaches the source's gain.
    VEK_SetSoundVolume(&s, 0.5f);
    EXPECT_FLOAT_EQ(SourceFloat(slot, AL_GAIN), 0.5f);
    // Streams loop through the decoder, never through the queue.
    VEK_SetSoundLoop(&s, true);
    // Looping stays off on the AL source; see the comment above.
    EXPECT_EQ(SourceInt(slot, AL_LOOPING), AL_FALSE);
    // Freeing a stream record closes the stream.
    VEK_FreeSound(&s);
    EXPECT_EQ(s.sourceSlot, -1);
    EXPECT_EQ(s.vorbisFile, nullptr);
    EXPECT_EQ(VEK_SOUND_SOURCES[slot].reserved, 0);
}

TEST_F(SoundStream, LoopingStreamRewindsAtTheEnd)
{
    VEK_Sound s = VEK_OpenSoundStreamDefault(dir.file("music.ogg"));
    VEK_SetSoundLoop(&s, true);
    VEK_SetStreamChunkSize(&s, 32768);
    // More than the file holds: the fill wraps to the start once.
    EXPECT_TRUE(VEK_FillStreamBuffer(&s, &s.buffers[0]));
    ALint size = 0;
    alGetBufferi(s.buffers[0], AL_SIZE, &size);
    EXPECT_EQ(size, 32768);
    // A looping stream never runs dry, so a second fill also succeeds.
    EXPECT_TRUE(VEK_FillStreamBuffer(&s, &s.buffers[1]));
    VEK_CloseSoundStream(&s);
}

TEST_F(SoundStream, StreamCopiedAfterOpenStillPlays)
{
    VEK_Sound opened = VEK_OpenSoundStreamDefault(dir.file("music.ogg"));
    // The copy must stand on its own. The original is then overwritten with a fill pattern, so the
    // play below can only work through `held`.
    VEK_Sound held = opened;  // the game keeps records in its own tables
    memset(static_cast<void*>(&opened), 0xAB, sizeof opened);
    const int slot = VEK_PlaySound2D(&held);
    ASSERT_GE(slot, 0);
    // The pool's owner points at the copy that was played.
    EXPECT_EQ(VEK_SOUND_SOURCES[slot].owner, &held);
    EXPECT_TRUE(VEK_UpdateSoundStream(&held));
    VEK_CloseSoundStream(&held);
}

TEST_F(SoundStream, NoFreeSlotGivesANotLoadedRecord)
{
    VEK_Sound streams[24];
    // Each open reserves one source, so after this loop every slot is taken.
    for (int i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i)
        VEK_OpenSoundStreamInto(&streams[i], dir.file("music.ogg"), 1.0f, 1.0f);
    // With no source to reserve, the open returns a record with no slot, no buffers and no
    // decoder, and it cannot play.
    VEK_Sound extra = VEK_OpenSoundStreamDefault(dir.file("music.ogg"));
    EXPECT_EQ(extra.sourceSlot, -1);
    EXPECT_EQ(extra.buffers[0], 0u);
    EXPECT_EQ(extra.vorbisFile, nullptr);
    EXPECT_EQ(VEK_PlaySound2D(&extra), -1);
    for (int i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i)
        VEK_CloseSoundStream(&streams[i]);
}

// ---- EFX ----

class SoundEfx : public SoundTest {};

TEST_F(SoundEfx, GateNeedsBothFlags)
{
    // The gate needs both the EFX extension and the reverb setting. With reverb still off, every
    // creation call below fails and leaves `effect` at 0.
    ASSERT_TRUE(VEK_EFX_AVAILABLE);
    uint32_t effect = 0, slot = 0;
    EXPECT_FALSE(VEK_IsReverbEnabled());
    EXPECT_FALSE(VEK_CreateEffect(&effect, AL_EFFECT_EAXREVERB));
    EXPECT_EQ(effect, 0u);
    EXPECT_FALSE(VEK_CreateEffectSlot(&slot));

    VEK_SetReverbEnabled(true);
    EXPECT_TRUE(VEK_IsReverbEnabled());
    ASSERT_TRUE(VEK_CreateEffect(&effect, AL_EFFECT_EAXREVERB));
    ASSERT_TRUE(VEK_CreateEffectSlot(&slot));
    // A null out-pointer is refused even while the gate is open.
    EXPECT_FALSE(VEK_CreateEffect(nullptr, AL_EFFECT_EAXREVERB));
    EXPECT_FALSE(VEK_CreateEffect(&effect, 0x7777));  // a type OpenAL does not know

    // Sets a few EAX fields and checks where they land after conversion. Decay time and the
    // reflections pan carry over. flReverbDelay appears as flLateReverbDelay. Gains are expected
    // at 1, the late reverb pan x at 0, and the decay HF limit at 0, whatever was set.
    EAXREVERBPROPERTIES eax = {};
    eax.flDecayTime = 1.49f;
    eax.lRoom = -1000;
    eax.flReverbDelay = 0.011f;
    eax.vReflectionsPan[1] = 0.5f;
    eax.vReverbPan[0] = 0.9f;
    eax.flHFReference = 5000.0f;
    eax.flLFReference = 250.0f;
    eax.flEchoTime = 0.25f;
    eax.flModulationTime = 0.25f;
    eax.flDecayHFRatio = 0.83f;
    eax.flDecayLFRatio = 1.0f;
    eax.flAirAbsorptionHF = 0.994f;
    EFXEAXREVERBPROPERTIES efx;
    VEK_ConvertReverbPreset(&eax, &efx);
    EXPECT_FLOAT_EQ(efx.flDecayTime, 1.49f);
    EXPECT_EQ(efx.flGain, 1.0f);
    EXPECT_EQ(efx.flReflectionsGain, 1.0f);
    EXPECT_EQ(efx.flLateReverbDelay, 0.011f);
    EXPECT_EQ(efx.flLateReverbPan[0], 0.0f);
    EXPECT_EQ(efx.flReflectionsPan[1], 0.5f);
    EXPECT_EQ(efx.iDecayHFLimit, 0);
    // Valid properties apply. Null properties are refused.
    EXPECT_TRUE(VEK_SetReverbEffect(&efx, effect));
    EXPECT_FALSE(VEK_SetReverbEffect(nullptr, effect));
    VEK_AttachEffectToSlot(slot, effect);

    // The send rule: the record's own slot while no global slot is named.
    vektest::TempDir dir;
    vektest::WriteBytes(dir.file("t.wav"), ToneWav(1, 16, 22050, 1.0f));
    VEK_Sound r = VEK_LoadSound(dir.file("t.wav"));
    // The record keeps its own send slot, which its play uses while no global slot is set.
    VEK_SetSoundReverbSlot(&r, slot);
    EXPECT_EQ(r.effectSlot, slot);
    const int playing = VEK_PlaySound2D(&r);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    uint32_t slot2 = 0;
    ASSERT_TRUE(VEK_CreateEffectSlot(&slot2));
    // Setting a global slot must raise no AL error, and the global value must then read back as
    // slot2.
    VEK_SetGlobalReverbSlot(slot2);
    EXPECT_EQ(VEK_REVERB_SLOT, slot2);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    VEK_SetSlotReverbSlot(playing, slot);
    // A negative pool index must not cause an AL error.
    VEK_SetSlotReverbSlot(-3, slot);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    // Cleanup runs in this order: free the sound, detach the effect, delete the effect and both
    // slots, then clear the global slot so later tests find none set.
    VEK_FreeSound(&r);
    VEK_DetachEffectFromSlot(slot);
    VEK_DeleteEffect(&effect);
    VEK_DeleteEffectSlot(&slot);
    VEK_DeleteEffectSlot(&slot2);
    VEK_SetGlobalReverbSlot(0);
}

// Extension look-ups that fail, for the "no EFX" paths.
ALCboolean NoAlcExtension(ALCdevice*, const ALCchar*) { return ALC_FALSE; }
// Every name goes to the real lookup except alIsFilter, which comes back null. This stands for one
// missing EFX entry point.
void* NoFilterFunctions(const ALchar* name)
{
    return strcmp(name, "alIsFilter") == 0 ? nullptr : alGetProcAddress(name);
}

TEST(SoundEfxAbsent, InitReportsNoEfxAndGatedCallsFail)
{
    // Each case replaces a single lookup: the ALC extension check or the AL function lookup.
    struct Case { const char* name; VEK_SoundExtensionHooks hooks; } cases[2];
    cases[0].name = "no ALC_EXT_EFX";
    cases[0].hooks.alcIsExtensionPresent = NoAlcExtension;
    cases[1].name = "an entry point missing";
    cases[1].hooks.alGetProcAddress = NoFilterFunctions;
    for (const Case& c : cases) {
        VEK_SetSoundExtensionHooks(&c.hooks);
        EXPECT_EQ(VEK_InitAudio(), 1) << c.name;
        EXPECT_FALSE(VEK_EFX_AVAILABLE);
        // Without EFX, turning reverb on is refused, and the gated calls below all fail.
        VEK_SetReverbEnabled(true);
        EXPECT_FALSE(VEK_IsReverbEnabled());
        uint32_t effect = 0, slot = 0;
        EXPECT_FALSE(VEK_CreateEffect(&effect, AL_EFFECT_EAXREVERB));
        EXPECT_FALSE(VEK_CreateEffectSlot(&slot));
        EFXEAXREVERBPROPERTIES efx = {};
        EXPECT_FALSE(VEK_SetReverbEffect(&efx, 1));
        // Without EFX, a global slot value does not stick.
        VEK_SetGlobalReverbSlot(5);
        EXPECT_EQ(VEK_REVERB_SLOT, 0u);
        VEK_ShutdownAudio();
        // The flag is reset so the next case starts with reverb off.
        VEK_SetReverbEnabled(false);
    }
    VEK_SetSoundExtensionHooks(nullptr);
    EXPECT_EQ(VEK_InitAudio(), 2);
    VEK_ShutdownAudio();
}

// Fake EAX-RAM entry points. Only their presence matters to detection.
int gFakeSet(ALsizei, ALuint*, ALint) { return AL_TRUE; }
ALenum gFakeGet(ALuint, ALint*) { return 0; }

TEST(SoundEaxRam, DetectedOnlyWithEverything)
{
    ASSERT_NE(VEK_InitAudio(), 0);
    // OpenAL Soft has no EAX-RAM: the real path says no.
    EXPECT_FALSE(VEK_LoadEaxRamFunctions());

    VEK_SoundExtensionHooks h;
    // Only the "EAX-RAM" extension is reported present.
    h.alIsExtensionPresent = [](const ALchar* name) -> ALboolean { return strcmp(name, "EAX-RAM") == 0; };
    h.alGetProcAddress = [](const ALchar* name) -> void* {
        if (strcmp(name, "EAXSetBufferMode") == 0)
            return (void*)gFakeSet;
        if (strcmp(name, "EAXGetBufferMode") == 0)
            return (void*)gFakeGet;
        return nullptr;
    };
    // Every name resolves to a nonzero value that depends on its length, so detection succeeds.
    h.alGetEnumValue = [](const ALchar* name) -> ALenum { return 0x202001 + (ALenum)strlen(name); };
    VEK_SetSoundExtensionHooks(&h);
    EXPECT_TRUE(VEK_LoadEaxRamFunctions());
    EXPECT_NE(VEK_EAXRAM_FUNCTIONS.ramSize, 0);
    // Now AL_STORAGE_HARDWARE resolves to 0 while the rest stay nonzero. A single missing enum is
    // enough to fail detection.
    h.alGetEnumValue = [](const ALchar* name) -> ALenum { return strcmp(name, "AL_STORAGE_HARDWARE") ? 1 : 0; };
    VEK_SetSoundExtensionHooks(&h);
    EXPECT_FALSE(VEK_LoadEaxRamFunctions());
    // The entry points now come back null, which also fails detection.
    h.alGetProcAddress = [](const ALchar*) -> void* { return nullptr; };
    VEK_SetSoundExtensionHooks(&h);
    EXPECT_FALSE(VEK_LoadEaxRamFunctions());
    // Null restores the real lookups before audio shuts down.
    VEK_SetSoundExtensionHooks(nullptr);
    VEK_ShutdownAudio();
}

}  // namespace

// The game's sound list on freshly generated content.
#include "contentgen.h"
#include "fifo_guard.h"
#include "log.h"
#include "sound_list.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Fixture whose tests all run inside one folder of generated game content. Each test gets its own
// user folder for the log and a fresh audio system with 24 sources.
class SoundList : public ::testing::Test {
protected:
    // Runs the step named "sound" once for the whole suite and writes into a shared temporary
    // folder. `generated` keeps the step's result so that each SetUp can stop early when
    // generation failed. If no step has that name, `found` stays false and the suite setup fails.
    static void SetUpTestSuite()
    {
        // The folder is held on the heap in a static because it must outlast every single test.
        // TearDownTestSuite deletes it and resets the pointer.
        content = new vektest::TempDir;
        bool found = false;
        for (const contentgen::StepInfo& s : contentgen::Steps())
            if (s.name == "sound") {
                contentgen::Output out(content->path());
                generated = s.run(out);
                found = true;
            }
        // An ASSERT inside a static void function only returns from that function. The failure is
        // still recorded for the suite.
        ASSERT_TRUE(found);
    }
    static void TearDownTestSuite()
    {
        delete content;
        content = nullptr;
    }
    // The order matters. Content must exist before the chdir. The chdir makes the relative
    // "sfx/..." and "music/..." paths resolve. gUserFolder must name this test's own folder before
    // LoadSounds writes its log. Sources must exist before anything can be played.
    void SetUp() override
    {
        ASSERT_TRUE(generated);
        // If the path does not fit in 4096 bytes, getcwd returns null. The test then fails instead
        // of keeping a cut-off path to return to.
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        ASSERT_EQ(chdir(content->path().c_str()), 0);
        // Each test gets a fresh user folder, so RFL/debug.txt holds only this test's log lines.
        gUserFolder = user.path();
        vektest::MakeDirs(user.file("RFL"));
        ASSERT_NE(VEK_InitAudio(), 0);
        // The test expects exactly 24 sources to be created, not just some.
        ASSERT_EQ(VEK_CreateSoundSources(24), 24);
    }
    // Every slot of both tables is freed, including the ones LoadSounds left empty, while audio is
    // still up. Then audio is shut down and the working folder restored, so the next test starts
    // from the original folder.
    void TearDown() override
    {
        for (VEK_Sound& s : gSoundEffects)
            VEK_FreeSound(&s);
        for (VEK_Sound& s : gMusic)
            VEK_FreeSound(&s);
        VEK_ShutdownAudio();
        ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    }
    static vektest::TempDir* content;
    static bool generated;
    vektest::TempDir user;
    std::string oldCwd;
};

vektest::TempDir* SoundList::content = nullptr;
bool SoundList::generated = false;

TEST_F(SoundList, EverySlotIsFilledWithItsSettings)
{
    gSoundEffects[28].pitch = 0.125f;  // left as it was
    gMusic[9].pitch = 0.25f;
    LoadSounds();
    // The check covers effects 0 to 33 except the unlisted 28. More than 1000 bytes of PCM rules
    // out an empty buffer.
    for (int i = 0; i < 34; ++i) {
        if (i == 28)
            continue;
        ASSERT_NE(gSoundEffects[i].buffers[0], 0u) << "effect " << i;
        // The content is what a person hears: not silence.
        ALint size = 0;
        alGetBufferi(gSoundEffects[i].buffers[0], AL_SIZE, &size);
        EXPECT_GT(size, 1000) << "effect " << i;
    }
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(gMusic[i].buffers[0], 0u) << "music " << i;
    EXPECT_EQ(gSoundEffects[28].buffers[0], 0u);
    EXPECT_EQ(gSoundEffects[28].pitch, 0.125f);
    EXPECT_EQ(gMusic[9].buffers[0], 0u);
    EXPECT_EQ(gMusic[9].pitch, 0.25f);

    // Only these nine effects may loop. The loop below also expects slot 28 to stay at 0.
    const int looping[] = {0, 1, 3, 4, 12, 17, 29, 31, 33};
    for (int i = 0; i < 34; ++i) {
        const bool loops = std::find(std::begin(looping), std::end(looping), i) != std::end(looping);
        EXPECT_EQ(gSoundEffects[i].looping, loops ? 1 : 0) << "effect " << i;
    }
    // These four are helistart, helistop, helistartlow and helistoplow in kListed, each expected
    // at pitch 2.
    for (int i : {2, 13, 18, 19})
        EXPECT_EQ(gSoundEffects[i].pitch, 2.0f) << i;
    // These are the car and ship engine sounds, slots 30 to 33.
    for (int i : {30, 31, 32, 33})
        EXPECT_EQ(gSoundEffects[i].referenceDistance, 10.0f) << i;
    // The explosion and crash sounds carry as far as a wreck's fire.
    for (int i : {5, 6, 7, 14, 15, 16})
        EXPECT_EQ(gSoundEffects[i].referenceDistance, 12.5f) << i;
    EXPECT_EQ(gSoundEffects[8].referenceDistance, 1.0f);
    // The menu track and tracks 1 to 6 loop. Success and failed (slots 7 and 8) play once.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(gMusic[i].looping, i <= 6 ? 1 : 0) << "music " << i;

    // Sound effects are 16-bit mono; music plays in stereo.
    ALint bits = 0, channels = 0;
    alGetBufferi(gSoundEffects[3].buffers[0], AL_BITS, &bits);
    alGetBufferi(gSoundEffects[3].buffers[0], AL_CHANNELS, &channels);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(channels, 1);
    alGetBufferi(gMusic[0].buffers[0], AL_CHANNELS, &channels);
    EXPECT_EQ(channels, 2);

    // The music search starts at the position of the sfx line, so it only succeeds if effects
    // finished before music.
    const std::string log = vektest::ReadText(user.file("RFL/debug.txt"));
    const size_t sfx = log.find("loading sfx - done");
    ASSERT_NE(sfx, std::string::npos);
    EXPECT_NE(log.find("loading music - done", sfx), std::string::npos);

    // A played loop and music track really start.
    EXPECT_GE(VEK_PlaySound2D(&gSoundEffects[3]), 0);
    EXPECT_GE(VEK_PlaySound2D(&gMusic[1]), 0);
}

TEST_F(SoundList, MissingTrackLeavesOnlyItsSlotSilent)
{
    const std::string track = content->file("music/3.ogg");
    const std::string aside = content->file("music/3.ogg.aside");
    // The track is put back right after LoadSounds and before any expectation. A failing check
    // therefore cannot leave the shared suite content without it.
    ASSERT_EQ(rename(track.c_str(), aside.c_str()), 0);
    LoadSounds();
    ASSERT_EQ(rename(aside.c_str(), track.c_str()), 0);
    EXPECT_EQ(gMusic[3].buffers[0], 0u);
    EXPECT_EQ(VEK_PlaySound2D(&gMusic[3]), -1);
    for (int i : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_NE(gMusic[i].buffers[0], 0u) << i;
}

// The list as the game defines it, slot by slot, apart from the code under test.
struct ListedSound {
    // Picks the table: gMusic when true, gSoundEffects otherwise.
    bool music;
    int slot;
    const char* file;
};
// 33 effects (0 to 33 without 28) and 9 tracks, 42 entries in all. An entry's index k in this
// array sets its file's length in SoundListSlots.
const ListedSound kListed[] = {
    {false, 0, "sfx/ambient.ogg"}, {false, 1, "sfx/waves.ogg"}, {false, 2, "sfx/helistart.wav"},
    {false, 3, "sfx/helilight.wav"}, {false, 4, "sfx/rain.wav"}, {false, 5, "sfx/explosion_1.wav"},
    {false, 6, "sfx/explosion_2.wav"}, {false, 7, "sfx/explosion_3.wav"}, {false, 8, "sfx/treehit.wav"},
    {false, 9, "sfx/menuoption.wav"}, {false, 10, "sfx/menurotate.wav"}, {false, 11, "sfx/menuhit.wav"},
    {false, 12, "sfx/fire.wav"}, {false, 13, "sfx/helistop.wav"}, {false, 14, "sfx/crash_1.wav"},
    {false, 15, "sfx/crash_2.wav"}, {false, 16, "sfx/crash_3.wav"}, {false, 17, "sfx/helilightlow.wav"},
    {false, 18, "sfx/helistartlow.wav"}, {false, 19, "sfx/helistoplow.wav"}, {false, 20, "sfx/warnangle.wav"},
    {false, 21, "sfx/warnpullup.wav"}, {false, 22, "sfx/voice_enginestart.wav"},
    {false, 23, "sfx/voice_enginestop.wav"}, {false, 24, "sfx/voice_hover on.wav"},
    {false, 25, "sfx/voice_hover off.wav"}, {false, 26, "sfx/voice_rope.wav"}, {false, 27, "sfx/info.wav"},
    {false, 29, "sfx/voices/radio/radiobackground.ogg"}, {false, 30, "sfx/car_engine_start.wav"},
    {false, 31, "sfx/car_engine.wav"}, {false, 32, "sfx/ship_engine_start.wav"}, {false, 33, "sfx/ship_engine.wav"},
    {true, 0, "music/menu.ogg"}, {true, 1, "music/1.ogg"}, {true, 2, "music/2.ogg"}, {true, 3, "music/3.ogg"},
    {true, 4, "music/4.ogg"}, {true, 5, "music/5.ogg"}, {true, 6, "music/6.ogg"}, {true, 7, "music/success.ogg"},
    {true, 8, "music/failed.ogg"},
};

// A 16-bit mono PCM WAV of the given number of samples. The loader goes by
// the bytes, not the name, so a ".ogg" name may hold it too.
std::vector<uint8_t> SilentWav(uint32_t samples)
{
    // Builds a 44-byte header followed by `samples` zero samples, which is silence.
    std::vector<uint8_t> b;
    auto put = [&](const char* four) { b.insert(b.end(), four, four + 4); };
    put("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data. For
    // 100 samples that is 36 + 200 = 236.
    vektest::PutU32(b, 36 + samples * 2);
    put("WAVE");
    put("fmt ");
    // The fmt chunk is 16 bytes long, with format 1 (PCM), one channel, 22050 Hz and 44100 bytes
    // per second (22050 × 2). Each sample frame is 2 bytes of 16 bits.
    vektest::PutU32(b, 16);
    vektest::PutU16(b, 1);
    vektest::PutU16(b, 1);
    vektest::PutU32(b, 22050);
    vektest::PutU32(b, 44100);
    vektest::PutU16(b, 2);
    vektest::PutU16(b, 16);
    put("data");
    // The data length is in bytes: 2 per 16-bit sample, for example 200 for 100 samples.
    vektest::PutU32(b, samples * 2);
    b.resize(b.size() + samples * 2, 0);
    return b;
}

// A run folder whose every listed file has a length of its own: entry k of
// the list holds 100 + k samples.
class SoundListSlots : public ::testing::Test {
protected:
    // Unlike SoundList, this fixture builds its own run folder. All files are written before the
    // chdir into it.
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd = cwd;
        gUserFolder = user.path();
        vektest::MakeDirs(user.file("RFL"));
        ASSERT_NE(VEK_InitAudio(), 0);
        ASSERT_EQ(VEK_CreateSoundSources(24), 24);
        // Entry k gets 100 + k samples, from 100 up to 141. A slot's length therefore tells which
        // list entry reached it.
        for (size_t k = 0; k < std::size(kListed); ++k) {
            // Parent folders such as sfx/voices/radio must exist before a file can be written
            // there.
            vektest::MakeDirs(fs::path(folder.file(kListed[k].file)).parent_path().string());
            ASSERT_TRUE(vektest::WriteBytes(folder.file(kListed[k].file), SilentWav(100 + (uint32_t)k)));
        }
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
    }
    // AL_SIZE is in bytes, and these are 16-bit mono files, so halving gives samples. An empty
    // slot gives -1, which can never equal an expected count of 100 or more.
    static ALint Samples(const VEK_Sound& s)
    {
        ALint size = 0;
        alGetBufferi(s.buffers[0], AL_SIZE, &size);
        return s.buffers[0] ? size / 2 : -1;
    }
    void TearDown() override
    {
        for (VEK_Sound& s : gSoundEffects)
            VEK_FreeSound(&s);
        for (VEK_Sound& s : gMusic)
            VEK_FreeSound(&s);
        VEK_ShutdownAudio();
        ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    }
    // Reads the whole log again on every call, so it sees lines written since the last call.
    std::string Log() { return vektest::ReadText(user.file("RFL/debug.txt")); }
    vektest::TempDir user;
    vektest::TempDir folder;
    std::string oldCwd;
};

// Entry 28 is {false, 29, radiobackground.ogg}, so gSoundEffects[29] must hold 128 samples. A
// shift caused by the gap at slot 28 would show here. The .ogg names hold WAV bytes here too.
TEST_F(SoundListSlots, EachFileLandsInItsSlot)
{
    LoadSounds();
    for (size_t k = 0; k < std::size(kListed); ++k) {
        const ListedSound& l = kListed[k];
        const VEK_Sound& s = l.music ? gMusic[l.slot] : gSoundEffects[l.slot];
        EXPECT_EQ(Samples(s), 100 + (ALint)k) << l.file;
    }
    // With every file present and readable, no "not loaded" line may appear.
    EXPECT_EQ(Log().find("not loaded"), std::string::npos);
}

// Each case copies the good folder, spoils one thing, loads from the copy and compares the "sound
// not loaded" lines exactly, both count and order.
TEST_F(SoundListSlots, EverySoundThatDoesNotLoadIsLogged)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& root)> spoil;
        std::vector<std::string> lines;  // exactly these, in load order
        bool pipes = false;              // named pipes the load must not wait on
    };
    // remove_all is used so the same action can delete a single file or a whole folder such as
    // "sfx".
    auto remove = [](const char* rel) { return [rel](const std::string& root) { fs::remove_all(root + "/" + rel); }; };
    // Overwrites a file with the given bytes. An empty string leaves a zero-length file.
    auto write = [](const char* rel, std::string bytes) {
        return [rel, bytes](const std::string& root) { vektest::WriteBytes(root + "/" + rel, bytes); };
    };
    std::vector<std::string> allEffects, allMusic;
    for (const ListedSound& l : kListed)
        if (l.music)
            allMusic.push_back(std::string("sound not loaded (missing): ") + l.file);
    // The effects are loaded in their own order, not by slot.
    const int effectOrder[] = {29, 12, 0, 1, 2, 13, 18, 19, 3, 17, 4, 5, 6, 7, 8, 9, 10,
                               11, 27, 14, 15, 16, 21, 20, 22, 23, 24, 25, 26, 30, 31, 32, 33};
    // Effect lines are built in effectOrder by finding each slot's file in kListed. Music lines
    // keep list order.
    for (int slot : effectOrder)
        for (const ListedSound& l : kListed)
            if (!l.music && l.slot == slot)
                allEffects.push_back(std::string("sound not loaded (missing): ") + l.file);
    const Case cases[] = {
        {"one effect missing", remove("sfx/fire.wav"), {"sound not loaded (missing): sfx/fire.wav"}},
        {"one track empty", write("music/3.ogg", ""), {"sound not loaded (unreadable): music/3.ogg"}},
        {"one effect damaged", write("sfx/voice_hover on.wav", std::string(300, 'x')),
         {"sound not loaded (unreadable): sfx/voice_hover on.wav"}},
        {"sfx folder missing", remove("sfx"), allEffects},
        {"music folder missing", remove("music"), allMusic},
        // What stands there is said: a folder or a pipe is not a missing file.
        {"one effect a folder",
         [](const std::string& root) {
             // The file is replaced by a folder of the same name, so the entry is present but is
             // not a file.
             fs::remove(root + "/sfx/helilight.wav");
             vektest::MakeDirs(root + "/sfx/helilight.wav");
         },
         {"sound not loaded (a directory, not a sound file): sfx/helilight.wav"}},
        {"one effect and one track named pipes",
         [](const std::string& root) {
             // Opening a FIFO for reading blocks until a writer appears. A load that opens these
             // would hang, which the pipe case checks with ReturnsWithoutWaitingOn.
             for (const char* rel : {"sfx/rain.wav", "music/2.ogg"}) {
                 fs::remove(root + "/" + rel);
                 ASSERT_EQ(mkfifo((root + "/" + rel).c_str(), 0600), 0) << rel;
             }
         },
         {"sound not loaded (a named pipe, not a sound file): sfx/rain.wav",
          "sound not loaded (a named pipe, not a sound file): music/2.ogg"},
         true},
    };
    for (const Case& c : cases) {
        vektest::TempDir run;
        // Each case gets a fresh copy, so one case's spoiling never reaches the next.
        fs::copy(folder.path(), run.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        c.spoil(run.path());
        ASSERT_EQ(chdir(run.path().c_str()), 0);
        // The old log is removed so lines from earlier cases do not mix in.
        fs::remove(user.file("RFL/debug.txt"));
        if (c.pipes) {
            const std::vector<std::string> pipes = {run.file("sfx/rain.wav"), run.file("music/2.ogg")};
            EXPECT_TRUE(vektest::ReturnsWithoutWaitingOn(pipes, [] { LoadSounds(); })) << c.name << ": the load waited";
        } else {
            LoadSounds();
        }
        std::vector<std::string> logged;
        std::istringstream lines(Log());
        // rfind with position 0 is a prefix test. It keeps only lines that start with "sound not
        // loaded".
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("sound not loaded", 0) == 0)
                logged.push_back(line);
        EXPECT_EQ(logged, c.lines) << c.name;
        // Failed files must not stop the load: music still has to finish.
        EXPECT_NE(Log().find("loading music - done"), std::string::npos) << c.name;
        // Each case's records are freed before the next case loads into the same tables.
        for (VEK_Sound& s : gSoundEffects)
            VEK_FreeSound(&s);
        for (VEK_Sound& s : gMusic)
            VEK_FreeSound(&s);
    }
}

TEST_F(SoundList, ContentStaysSmall)
{
    uintmax_t total = 0;
    // Only regular files count toward the total. Folder entries are skipped.
    for (const auto& e : fs::recursive_directory_iterator(content->path()))
        if (e.is_regular_file())
            total += e.file_size();
    EXPECT_LT(total, 10u * 1024 * 1024);
    // The file must still exist even if it is blank, since the "damaged effect" case overwrites
    // it.
    EXPECT_TRUE(fs::exists(content->file("sfx/voice_hover on.wav")));  // blanks kept
}

}  // namespace

namespace {

// The pool slot playing the record, -1 for none.
int SlotOf(const VEK_Sound* record)
{
    // Matches by address, so the record passed in must be the very object that was played, not a
    // copy.
    for (int i = 0; i < VEK_SOUND_SOURCE_COUNT; ++i)
        if (VEK_SOUND_SOURCES[i].owner == record)
            return i;
    return -1;
}

// Runs the same checks for a flight and for a quit. Both the start and stop sounds must be playing
// silently either way.
TEST_F(SoundList, FlightSoundsStartSilentAlsoWhenThePlayerQuits)
{
    for (bool flying : {false, true}) {
        SCOPED_TRACE(flying ? "flying" : "quit");
        LoadSounds();
        // The engine's loaded distance is saved first, so the quit case can check that it was left
        // alone.
        const float engineDistance = gSoundEffects[3].referenceDistance;
        PrepareFlightSounds(flying);
        // The engine start and stop sounds play, silent, in every case.
        for (int slot : {2, 18, 13, 19}) {
            // Each of the four start and stop effects must own a pool slot that is playing at gain
            // 0.
            const int s = SlotOf(&gSoundEffects[slot]);
            ASSERT_GE(s, 0) << "effect " << slot;
            ALint state = 0;
            alGetSourcei(VEK_SOUND_SOURCES[s].source, AL_SOURCE_STATE, &state);
            EXPECT_EQ(state, AL_PLAYING) << "effect " << slot;
            EXPECT_EQ(VEK_GetSlotGain(s), 0.0f) << "effect " << slot;
        }
        // The loops and distances only for a flight.
        EXPECT_EQ(gSoundEffects[3].gain, flying ? 0.0f : 1.0f);
        EXPECT_EQ(gSoundEffects[3].referenceDistance, flying ? 12.5f : engineDistance);
        EXPECT_EQ(gSoundEffects[8].referenceDistance, flying ? 12.5f : 1.0f);
        if (flying) {
            EXPECT_EQ(gSoundEffects[0].referenceDistance, 5.0f);
            EXPECT_EQ(gSoundEffects[1].referenceDistance, 2.0f);
        }
        // Freed so the second pass's LoadSounds starts from empty tables.
        for (VEK_Sound& s : gSoundEffects)
            VEK_FreeSound(&s);
        for (VEK_Sound& s : gMusic)
            VEK_FreeSound(&s);
    }
}

}  // namespace

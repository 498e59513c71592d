/*
 * Records sound calls for tests by pointing each sound-layer hook at a lambda that appends to one
 * shared static list, and restores the engine layer on destruction. Words turns that list into
 * short "op slot" strings, and Count tallies one such string. All recorders share the list, so a
 * new one wipes the calls of any other.
 */
#pragma once
// A sound layer that records every call in place of the sound device.
#include "sound_layer.h"
#include "sound_list.h"

#include <string>
#include <vector>

namespace menutest {

struct SoundCall {
    std::string op;  // "play", "stop", "pause", "resume", "volume"
    VEK_Sound* record;
    float value;
};

// A function-local static, because the hooks are captureless lambdas and cannot hold a pointer to
// the recorder.
inline std::vector<SoundCall>& Calls()
{
    static std::vector<SoundCall> calls;
    return calls;
}

class SoundRecorder {
public:
    SoundRecorder()
    {
        Calls().clear();
        gSoundLayer.play2D = [](VEK_Sound* s) { Calls().push_back({"play", s, 0.0f}); return 0; };
        gSoundLayer.stop = [](VEK_Sound* s) { Calls().push_back({"stop", s, 0.0f}); };
        gSoundLayer.pause = [](VEK_Sound* s) { Calls().push_back({"pause", s, 0.0f}); };
        gSoundLayer.resume = [](VEK_Sound* s) { Calls().push_back({"resume", s, 0.0f}); };
        gSoundLayer.setVolume = [](VEK_Sound* s, float v) { Calls().push_back({"volume", s, v}); };
    }
    // Restores every hook to kEngineSoundLayer, not to whatever was installed before construction.
    ~SoundRecorder() { gSoundLayer = kEngineSoundLayer; }
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    void Clear() { Calls().clear(); }
    // Calls as short words: "play m7", "stop m1", "play fx11" (music and effect slots).
    std::vector<std::string> Words() const
    {
        std::vector<std::string> out;
        for (const SoundCall& c : Calls()) {
            if (c.op == "volume")
                continue;
            std::string who = "?";
            // Named by pointer offset into the slot arrays, e.g. gMusic + 7 gives "m7"; a pointer
            // in neither array gives "?".
            if (c.record >= gMusic && c.record < gMusic + 25)
                who = "m" + std::to_string(c.record - gMusic);
            else if (c.record >= gSoundEffects && c.record < gSoundEffects + 34)
                who = "fx" + std::to_string(c.record - gSoundEffects);
            out.push_back(c.op + " " + who);
        }
        return out;
    }
    int Count(const std::string& word) const
    {
        int n = 0;
        for (const std::string& w : Words())
            n += w == word;
        return n;
    }
};

}  // namespace menutest

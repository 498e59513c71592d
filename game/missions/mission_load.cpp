/*
 * Loads a mission's localized texts and its file into gMission, can copy the map picture with the
 * new mission's markers into the menu backdrop, and plays a part's spoken text from a voice file.
 * LoadMission has to run first: MissionVoicePath takes its mission number from
 * gMission.missionNumber, which LoadMission sets.
 */
#include "mission_load.h"

#include <GL/glew.h>

#include "bitmap_font.h"
#include "language.h"
#include "map_description.h"
#include "mission_block.h"
#include "mission_file.h"
#include "mission_seams.h"
#include "profile.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "settings.h"

#include <cstdio>

VEK_Sound gMissionVoice;

bool LoadMission(int32_t n)
{
    char texts[160];
    // The texts are loaded before the existence check, so even a missing mission replaces the text
    // list.
    snprintf(texts, sizeof texts, "localization/%s/data/level%d/mission%d.txt", GetLanguageCode(), gCurrentLevel, n);
    if (gMissionDataSeams.loadMissionTexts)
        gMissionDataSeams.loadMissionTexts(texts);
    if (!MissionFileExists(gCurrentLevel, n))
        return false;
    gMission.missionNumber = n;
    // ReadMissionFile's result is not checked here; the file's existence was checked just above.
    ReadMissionFile(MissionFilePath(gCurrentLevel, n).c_str());
    gMission.logic = gMissionDataSeams.runMissionLogic;
    gMission.messageTimer = 150.0f;
    // Tests whether the following mission's file exists.
    gMission.nextMissionAvailable = MissionFileExists(gCurrentLevel, n + 1);
    return true;
}

bool LoadMissionAndMap(int32_t n)
{
    if (!LoadMission(n))
        return false;
    // Before the map is drawn, the current frame is copied into the backdrop texture.
    const uint32_t backdrop = gMissionDataSeams.menuBackdropTexture ? gMissionDataSeams.menuBackdropTexture() : 0;
    if (backdrop) {
        glBindTexture(GL_TEXTURE_2D, backdrop);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, gScreenWidth, gScreenHeight);
    }
    ReadMapDescription();
    if (gMissionDataSeams.renderMapTexture)
        gMissionDataSeams.renderMapTexture();
    if (gMissionDataSeams.scriptFont)
        SetTextFont(gMissionDataSeams.scriptFont(), 1);
    // The map picture was drawn into the frame: the copy puts it back.
    if (backdrop)
        DrawTexturedQuad2D(backdrop, 0, 1, 0, 1, 0, (float)gScreenWidth, 0, (float)gScreenHeight);
    return true;
}

int32_t MissionVoiceNumber(bool missionEnd)
{
    // The mission-end number is the stored 0-based index as is; part numbers below add 1.
    if (missionEnd)
        return gMission.endTextIndex;
    const MissionPart* part = CurrentMissionPart();
    if (!part)
        return -1;
    // The part-back text wins once partBackCount is at least 1 and the part has one: a
    // partBackTextIndex of 4 plays file 5.
    if (gMission.partBackCount >= 1 && part->partBackText)
        return part->partBackTextIndex + 1;
    return part->textIndex + 1;
}

std::string MissionVoicePath(int32_t number)
{
    char path[96];
    snprintf(path, sizeof path, "data/level%d/mission%d/voices/%d.wav", gCurrentLevel, gMission.missionNumber, number);
    return path;
}

void PlayMissionVoice(bool missionEnd)
{
    VEK_FreeSound(&gMissionVoice);
    const int32_t number = MissionVoiceNumber(missionEnd);
    // At the mission end the number is played whatever its value.
    if (number < 0 && !missionEnd)
        return;  // no current part: nothing to say
    gMissionVoice = VEK_LoadSound(MissionVoicePath(number));
    // The voice plays at half the sound volume.
    VEK_SetSoundVolume(&gMissionVoice, gSoundVolume * 0.5f);
    VEK_PlaySound2D(&gMissionVoice);
}

void RestartMissionVoice()
{
    VEK_StopSound(&gMissionVoice);
    VEK_SetSoundVolume(&gMissionVoice, gSoundVolume * 0.5f);
    VEK_PlaySound2D(&gMissionVoice);
}

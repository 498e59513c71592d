#pragma once
// The start-up asset lists: films, the fixed texture table, the global models
// and the global model list; the per-map textures; the event pump between
// loading steps.
#include "start_textures.h"
#include "vek_math.h"
#include "vek_model.h"

#include <SDL.h>
#include <cstdint>

enum { HUD_ICON_COUNT = 14, MAP_MARKER_COUNT = 4, MENU_MODEL_COUNT = 11 };
enum { START_TEXTURE_SLOTS = 140 };

// The file of every filled gTextureIds slot, 0 .. 139.
extern const char* const kStartTexturePaths[START_TEXTURE_SLOTS];
// The texture loaded at start-up from that file; 0 when the table does not hold it.
uint32_t StartTextureByPath(const char* path);

extern uint32_t gSsaoNoiseTexture;
extern uint32_t gHudIconTextures[HUD_ICON_COUNT];
extern uint32_t gMapMarkerTextures[MAP_MARKER_COUNT];
extern uint32_t gElevationTexture;
// gTerrainTextures are the terrain drawing's; gBushTexture and gTreesTexture are start_textures.h's.
extern uint32_t gDetailTexture;
extern uint32_t gDetailNormalTexture;

extern VEK_Ms3d_model gSkySphereModel;
extern VEK_Ms3d_model gDiskModel;
extern VEK_Ms3d_model gSphereModel;
extern VEK_Ms3d_model gSmallSphereModel;
extern VEK_Ms3d_model gMenuModels[MENU_MODEL_COUNT];
extern VEK_Ms3d_model gBuoyModel;
extern VEK_Ms3d_model gMarkerModel;
struct VEK_RagdollDef;
extern VEK_RagdollDef* gRagdollDef;  // "data/ragdoll.ini", null until loaded
extern SDL_Event gLoaderMessage;
extern float gDrawMatrixTransposed[16];

void PlayIntroAndShowLoading();
void LoadGraphicsAndModels();
void LoadMapTextures();
void RefreshLoadingScreen();
void SetShadowTextureMatrix(const VEK_Matrix* m);
// Reads "data/model_global.txt" line by line with the global flag and hands
// the tree models of slots 6 to 9 to the tree drawing; false when it is missing.
bool LoadGlobalModelList();
// The four tree models (global model slots 6 to 9); null until the loader
// above hands them over.
VEK_Ms3d_model* GetTreeModel(int32_t slot);
void SetTreeModel(int32_t slot, VEK_Ms3d_model* model);

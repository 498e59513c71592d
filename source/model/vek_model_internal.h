#pragma once
// Helpers shared by the model module's source files; not part of its interface.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vek_model.h"

namespace vekmodel {

// Whole file in binary; false when it cannot be opened or read.
bool ReadFileBytes(const char* path, std::vector<uint8_t>& out);
// After a read that failed: a folder, named pipe, device or socket at the
// path is said as what it is, one line for the file; a missing file is not.
void ReportIfNotRegular(const char* path);

// NUL-terminated copy made with new[]; at least minSize bytes (zero-filled).
char* CopyString(const char* text, size_t length, size_t minSize = 0);
inline char* CopyString(const char* text) { return CopyString(text, text ? std::strlen(text) : 0); }
void ReplaceString(char** field, const char* text);

void InitGroup(VEK_Ms3d_model* model, VEK_ModelGroup* group);
void InitMaterial(VEK_ModelMaterial* material);
void InitJoint(VEK_ModelJoint* joint);

// Folder (with its separator) and base name of a path, as the load entry and
// the silhouette cache split it.
std::string PathFolder(const char* path);
std::string PathBaseName(const char* path);

// Releases the material textures and decoded images of the model and its
// LODs; the texture loading that makes them comes with the texture stage.
void ReleaseMaterialTextures(VEK_Ms3d_model* model);
void DeleteInstanceBuffer(VEK_Ms3d_model* model);
void AllocateJointMatrices(VEK_Ms3d_model* model);
void FreeJointMatrices(VEK_Ms3d_model* model);
VEK_Ms3d_model* AllocateModelArray(int32_t n);  // null when out of memory
void FreeModelArray(VEK_Ms3d_model* models, int32_t n);

// The draws behind the entry points, for callers that already hold the busy byte.
void DrawModelHeld(VEK_Ms3d_model* model);
void DrawGroupHeld(VEK_Ms3d_model* model, int32_t group);
void DrawGeometryHeld(VEK_Ms3d_model* model);

// Key tracks: frees the keys, tangents and the track; builds the position
// tangents of one track (closed-track rule, zero for two keys or fewer).
void FreeTrack(VEK_JointKeyTrack* track);
void BuildTrackTangents(VEK_JointKeyTrack* track);
// A frame truncated toward zero as an int, saturating out of range; nan for
// a frame that is not a number.
int32_t TruncateFrame(float frame, int32_t nan);

// The last steps of every model reader: joint set-up (tangents, and the key
// tracks owned for good: a failed load had them marked owned only so that it
// frees them) and draw preparation, with the geometry state around it.
void FinishLoadedModel(VEK_Ms3d_model* m);

}  // namespace vekmodel

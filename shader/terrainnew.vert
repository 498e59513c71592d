#version 120

// Terrain: world-space position and normal, eye position for the searchlight,
// shadow-cascade coordinates and the single terrain shadow map's coordinates.
varying vec3 world;
varying vec3 eye;
varying vec3 eyeNormal;
#ifndef NO_SHADOWS
varying vec4 terrainShadow;
// The cascades a build takes, as in the fragment program.
#ifdef NO_CASCADES
#define FIRST_CASCADE 4
#endif
#ifndef FIRST_CASCADE
#define FIRST_CASCADE 0
#endif
#ifndef LAST_CASCADE
#define LAST_CASCADE 3
#endif
#if FIRST_CASCADE <= 0 && LAST_CASCADE >= 0
varying vec4 sc0;
#endif
#if FIRST_CASCADE <= 1 && LAST_CASCADE >= 1
varying vec4 sc1;
#endif
#if FIRST_CASCADE <= 2 && LAST_CASCADE >= 2
varying vec4 sc2;
#endif
#if FIRST_CASCADE <= 3 && LAST_CASCADE >= 3
varying vec4 sc3;
#endif
// Shadow coordinates of the cascades from the eye-space position.
void shadowCoords(vec4 eye)
{
#if FIRST_CASCADE <= 0 && LAST_CASCADE >= 0
    sc0 = gl_TextureMatrix[2] * eye;
#endif
#if FIRST_CASCADE <= 1 && LAST_CASCADE >= 1
    sc1 = gl_TextureMatrix[3] * eye;
#endif
#if FIRST_CASCADE <= 2 && LAST_CASCADE >= 2
    sc2 = gl_TextureMatrix[4] * eye;
#endif
#if FIRST_CASCADE <= 3 && LAST_CASCADE >= 3
    sc3 = gl_TextureMatrix[5] * eye;
#endif
}
// The single sun map of the ground is drawn from the ground itself by a
// light camera 10 to 40000 m away: one texel spans up to 30 m of ground
// there (at most 1.24e-3 of the distance across, for screens up to twice as
// wide as high), one step of its 24-bit depth is about 4 m at 25 km, and the
// float transforms of both sides lose a few steps more. Unbiased, every
// ground triangle shadows itself in wedges and bands. The reference moves
// toward the light by a texel's width plus three times the depth the ground
// gains across a texel (the filter's reach and the bends between triangles),
// and by five depth steps; the map keeps only the shadows of hills and
// ridges, which are far longer.
vec4 terrainShadowCoord(vec4 eye, vec3 eyeNormal)
{
    vec4 c = gl_TextureMatrix[6] * eye;
    vec4 light = gl_TextureMatrixInverse[6] * vec4(0.0, 0.0, 1.0, 0.0);
    vec3 toLight = normalize(light.xyz / light.w - eye.xyz);
    float cosine = clamp(dot(eyeNormal, toLight), 0.45, 1.0);
    float slope = sqrt(1.0 - cosine * cosine) / cosine;
    float metres = 1.24e-3 * c.w * (1.0 + 3.0 * slope);
    // Window depth per metre at distance w is 10 / w^2 (near 10, far 40000).
    c.z -= (metres * 10.0 / (c.w * c.w) + 3.0e-7) * c.w;
    return c;
}
#endif

void main()
{
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    world = gl_Vertex.xyz;
    eye = e.xyz;
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
#ifndef NO_SHADOWS
    shadowCoords(e);
    terrainShadow = terrainShadowCoord(e, eyeNormal);
#endif
    // CLIPPED: drawn in parts split by an eye-space clip plane.
#ifdef CLIPPED
    gl_ClipVertex = e;
#endif
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

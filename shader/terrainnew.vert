#version 120

// Terrain: world-space position and normal, eye position for the searchlight,
// shadow-cascade coordinates and the single terrain shadow map's coordinates.
varying vec3 world;
varying vec3 eye;
varying vec3 eyeNormal;
#ifndef NO_SHADOWS
varying vec4 terrainShadow;
varying vec4 sc0, sc1, sc2, sc3;
// Shadow coordinates of the four cascades from the eye-space position.
void shadowCoords(vec4 eye)
{
    sc0 = gl_TextureMatrix[2] * eye;
    sc1 = gl_TextureMatrix[3] * eye;
    sc2 = gl_TextureMatrix[4] * eye;
    sc3 = gl_TextureMatrix[5] * eye;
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
    terrainShadow = gl_TextureMatrix[6] * e;
#endif
    // CLIPPED: drawn in parts split by an eye-space clip plane.
#ifdef CLIPPED
    gl_ClipVertex = e;
#endif
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

#version 120

// Terrain: world-space position and normal, eye position for the searchlight,
// shadow-cascade coordinates and the single terrain shadow map's coordinates.
varying vec3 world;
varying vec3 eye;
varying vec3 eyeNormal;
varying vec4 terrainShadow;

void main()
{
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    world = gl_Vertex.xyz;
    eye = e.xyz;
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    
    terrainShadow = gl_TextureMatrix[6] * e;
    // CLIPPED: drawn in parts split by an eye-space clip plane.
#ifdef CLIPPED
    gl_ClipVertex = e;
#endif
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

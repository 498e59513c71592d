#version 120

// Camera-facing sprite drawn by the caller: colour, texture coordinates and
// eye position pass through.
varying vec3 eye;
void main()
{
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    eye = e.xyz;
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ProjectionMatrix * e;
}

#version 120

// Lava surface: world position and eye distance.
varying vec3 world;
varying vec3 eye;
void main()
{
    world = gl_Vertex.xyz;
    eye = (gl_ModelViewMatrix * gl_Vertex).xyz;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

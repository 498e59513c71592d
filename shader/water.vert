#version 120

// Sea surface: world position, projected position for the reflection and
// refraction lookups, eye position for the searchlight.
varying vec3 world;
varying vec4 proj;
varying vec3 eye;
void main()
{
    world = gl_Vertex.xyz;
    eye = (gl_ModelViewMatrix * gl_Vertex).xyz;
    gl_Position = ftransform();
    proj = gl_Position;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}

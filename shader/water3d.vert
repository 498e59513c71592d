#version 120

// The animated water grid near the eye: the grid's heights come displaced;
// the vertex carries its world, projected and eye-space positions.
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

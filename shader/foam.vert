#version 120

// Surf along the coast: the foam strip's vertices carry their world position;
// the strip's second coordinate is the distance from the shore line.
varying vec3 world;
varying vec3 eye;
void main()
{
    world = gl_Vertex.xyz;
    eye = (gl_ModelViewMatrix * gl_Vertex).xyz;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

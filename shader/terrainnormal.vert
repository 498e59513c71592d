#version 120

// Deferred normals of the terrain: the map's normal map over world x and z.
varying vec2 mapUv;
uniform float texscale;
void main()
{
    mapUv = gl_Vertex.xz * texscale;
    gl_Position = ftransform();
}

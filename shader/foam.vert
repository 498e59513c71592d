#version 120

// Surf along the coast: the strip's vertices carry the terrain grid point's
// position and, as the fourth value, 1 on the pairs at the strips' ends,
// whose triangles join one strip to the next across the map.
varying vec3 world;
varying vec3 eye;
varying float stripEnd;
void main()
{
    vec4 p = vec4(gl_Vertex.xyz, 1.0);
    world = p.xyz;
    stripEnd = gl_Vertex.w;
    eye = (gl_ModelViewMatrix * p).xyz;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}

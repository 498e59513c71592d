#version 120

// The light volume: the unit sphere placed at pos and scaled by its range.
uniform vec4 pos;
void main()
{
    vec4 p = vec4(gl_Vertex.xyz * pos.w + pos.xyz, 1.0);
    gl_Position = gl_ModelViewProjectionMatrix * p;
}

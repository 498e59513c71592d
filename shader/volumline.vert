#version 150 compatibility

// Spark lines: each end carries its radius; the geometry stage makes the strip.
in float radius;
out vec4 eyePos;
out float lineRadius;
out vec4 lineColour;
void main()
{
    eyePos = gl_ModelViewMatrix * gl_Vertex;
    lineRadius = radius;
    lineColour = gl_Color;
    gl_Position = ftransform();
}

#version 120

// Full-screen pass of the camera motion blur. A pixel's point at depth z in
// the current view is z * ((uv * 2 - 1), -1, 0) + (0, 0, 0, 1), so its place
// in the previous view is z times a direction that runs linearly over the
// screen, plus the camera's move: both worked out here, once a corner.
uniform mat4 PrevMatrix;
uniform mat4 InvMatrix;
varying vec3 along;
varying vec3 moved;
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
    vec2 uv = gl_MultiTexCoord0.st;
    along = (PrevMatrix * (InvMatrix * vec4(uv * 2.0 - 1.0, -1.0, 0.0))).xyz;
    moved = (PrevMatrix * (InvMatrix * vec4(0.0, 0.0, 0.0, 1.0))).xyz;
}

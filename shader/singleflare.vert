#version 120

// One sprite of the frame's flare batch. Position: the corner's offset (its
// signs times the half size, y also times the height factor) and the light's
// world x and y; texture coordinate: u, the corner's vertical sign times the
// distance, the light's world z and the turn in degrees; normal: the light's
// window position and depth. Texture matrix 5 holds the camera's pitch and
// heading: its transpose turns the screen-plane corner into the world.
//
// A light is seen only when nothing in the scene stands in front of it: one
// depth look-up at the light, the same for all four corners, so it is made
// here; a hidden or clear sprite is put outside the view, where it costs no
// pixels (its colour would have been fully transparent).
uniform sampler2D depthtex;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
float Linear(float d)
{
    return persp.x * persp.y / (persp.y - d * (persp.y - persp.x));
}
void main()
{
    float scene = texture2DLod(depthtex, gl_Normal.xy / rozm, 0.0).r;
    float hidden = step(Linear(scene) + scale * 1000.0, Linear(gl_Normal.z));
    float a = radians(gl_MultiTexCoord0.w);
    float s = sin(a), c = cos(a);
    vec2 corner = vec2(c * gl_Vertex.x - s * gl_Vertex.y, s * gl_Vertex.x + c * gl_Vertex.y);
    vec3 offset = (vec4(corner, 0.0, 0.0) * gl_TextureMatrix[5]).xyz;
    vec3 centre = vec3(gl_Vertex.z, gl_Vertex.w, gl_MultiTexCoord0.z);
    gl_Position = gl_ModelViewProjectionMatrix * vec4(centre + offset, 1.0);
    if (hidden > 0.5 || gl_Color.a <= 0.0)
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = vec4(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0, 0.0, 1.0);
}

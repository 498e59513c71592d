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

// The streak (the atlas past its first eighth, 112 x 128 texels) is clear
// outside a middle band, and a streak quad near the eye covers a thousand
// pixels or more. Its quad shrinks to the part a sample can be non-zero in at
// the mip level in use (nearest level; the coarser the level, the wider its
// texels reach), with the texture coordinates moved along, so that the same
// texels land on the same pixels. Past level 0 the glow beside the streak in
// the atlas bleeds into its ends, and past level 2 into every row: those keep
// their whole length, or the whole quad.
vec2 StreakKeep(vec3 centre, vec2 halfSize)
{
    vec4 c = gl_ModelViewProjectionMatrix * vec4(centre, 1.0);
    vec3 side = (vec4(1.0, 0.0, 0.0, 0.0) * gl_TextureMatrix[5]).xyz;
    vec4 s = gl_ModelViewProjectionMatrix * vec4(centre + side, 1.0);
    if (c.w <= 0.0 || s.w <= 0.0)
        return vec2(1.0);
    float pixelsPerUnit = length((s.xy / s.w - c.xy / c.w) * rozm * 0.5);
    float texelsPerPixel = max(56.0 / (halfSize.x * pixelsPerUnit), 64.0 / (halfSize.y * pixelsPerUnit));
    // A quarter level to spare over the sampler's own rounding.
    float level = floor(log2(texelsPerPixel) + 0.75);
    if (level <= 0.0)
        return vec2(0.894, 0.721);
    if (level <= 1.0)
        return vec2(1.0, 0.744);
    if (level <= 2.0)
        return vec2(1.0, 0.791);
    return vec2(1.0);
}

void main()
{
    float scene = texture2DLod(depthtex, gl_Normal.xy / rozm, 0.0).r;
    float hidden = step(Linear(scene) + scale * 1000.0, Linear(gl_Normal.z));
    vec3 centre = vec3(gl_Vertex.z, gl_Vertex.w, gl_MultiTexCoord0.z);
    vec2 uv = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    vec2 offset2 = gl_Vertex.xy;
    // A streak's right-hand corners take u = 1/8, its left-hand ones u = 1;
    // the round glow's take 0 and 1/8.
    bool streak = gl_Vertex.x > 0.0 ? uv.x > 0.0625 : uv.x > 0.5;
    if (streak) {
        vec2 keep = StreakKeep(centre, abs(gl_Vertex.xy));
        offset2 *= keep;
        uv = vec2(0.5625, 0.5) + (uv - vec2(0.5625, 0.5)) * keep;
    }
    float a = radians(gl_MultiTexCoord0.w);
    float s = sin(a), c = cos(a);
    vec2 corner = vec2(c * offset2.x - s * offset2.y, s * offset2.x + c * offset2.y);
    vec3 offset = (vec4(corner, 0.0, 0.0) * gl_TextureMatrix[5]).xyz;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(centre + offset, 1.0);
    if (hidden > 0.5 || gl_Color.a <= 0.0)
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = vec4(uv, 0.0, 1.0);
}

#version 120

// Full-screen pass of the bokeh. The lens's focus, the nearest thing in the
// middle of the view, is one distance for the whole frame: read here, once a
// corner, rather than for every pixel.
uniform sampler2D dtexture;
varying float sharpTo;

const float kNear = 0.05;
const float kFar = 200000.0;

float Metres(vec2 uv)
{
    float d = texture2DLod(dtexture, uv, 0.0).r;
    return kNear * kFar / (kFar - d * (kFar - kNear));
}

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
    float focus = min(Metres(vec2(0.5, 0.5)), Metres(vec2(0.5, 0.42)));
    sharpTo = clamp(8.0 * focus, 300.0, 3000.0);
}

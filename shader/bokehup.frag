#version 120

// The bokeh drawn at half size laid over the sharp picture. Each pixel opens
// its ring by its own depth, as the bokeh does, so a near pixel beside the far
// land stays exactly sharp (the edge keeps where the depth differs); where the
// ring opens it takes the half-size result, faded in over the first pixel and
// a half of the ring, where the half-size picture's own softness would show.
uniform sampler2D btexture;
uniform sampler2D dtexture;
uniform sampler2D htexture;
uniform float focalLength;
uniform float fstop;
varying float sharpTo;  // from bokeh.vert

const float kNear = 0.05;
const float kFar = 200000.0;

float Metres(vec2 uv)
{
    float d = texture2D(dtexture, uv).r;
    return kNear * kFar / (kFar - d * (kFar - kNear));
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 here = texture2D(btexture, uv);
    float z = texture2D(dtexture, uv).r < 1.0 ? Metres(uv) : 0.0;
    float open = clamp(1.0 - sharpTo / z, 0.0, 1.0);
    float coc = open * open * 2.0 * focalLength / fstop;
    float t = clamp((coc - 0.25) / 1.25, 0.0, 1.0);
    gl_FragColor = mix(here, texture2D(htexture, uv), t);
}

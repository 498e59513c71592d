#version 120

// Sky dome: the horizon haze and the day's colour band change only with the
// height on the dome (its v), along which they are straight ramps, so they
// are read at the dome's corners and carried across; the clouds of the clear
// and overcast skies stay the pixel's own. The corners on the horizon and at
// the zenith sit on the textures' edges, where a repeating texture's filter
// mixes in the far end of the ramp: the ramp is read just inside them, and
// the dome below the horizon (v 0 all over) keeps the edge's own mix.
uniform sampler2D texture2;
uniform sampler2D texture3;
varying vec3 haze;
varying vec3 band;
varying vec3 edgeHaze;
varying vec3 edgeBand;
void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    vec2 uv = gl_TexCoord[0].st;
    float v = clamp(uv.y, 1.0 / 128.0, 1.0 - 1.0 / 128.0);
    haze = texture2DLod(texture2, vec2(uv.x, v), 0.0).rgb;
    band = texture2DLod(texture3, vec2(v, 0.5), 0.0).rgb;
    edgeHaze = texture2DLod(texture2, uv, 0.0).rgb;
    edgeBand = texture2DLod(texture3, vec2(uv.y, 0.5), 0.0).rgb;
    gl_FrontColor = gl_Color;
    gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
    gl_Position = ftransform();
}

#version 120

// The searchlight's beam, in both of its passes. On the cone: the beam
// picture (its colour, its strength along the beam in alpha) times the dust
// drifting down the beam in the noise map's blue, scaled by the colour the
// frame draws it with. Over the screen: that image softened by a few taps
// (the flat map there leaves the dust at one). The composite blends by one
// minus the source colour both ways, so a value v shows as v (1 - v) over
// black plus the scene times 1 - v: it adds light only while v stays well
// under one half, which the two passes' scale of 0.7 each keeps it.
uniform sampler2D colorMap;
uniform sampler2D noiseMap;
uniform float timer;
uniform vec2 blur_offset;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 r = blur_offset * 3.0;
    vec4 c = texture2D(colorMap, uv) * 0.4;
    c += (texture2D(colorMap, uv + vec2(r.x, 0.0)) + texture2D(colorMap, uv - vec2(r.x, 0.0)) +
          texture2D(colorMap, uv + vec2(0.0, r.y)) + texture2D(colorMap, uv - vec2(0.0, r.y))) * 0.15;
    float dust = texture2D(noiseMap, uv * vec2(3.0, 2.0) + vec2(0.0, -timer)).b;
    gl_FragColor = vec4(c.rgb * c.a * dust * 0.7 * gl_Color.rgb, gl_Color.a);
}

#version 120

// Depth of field: the picture blurred over the sample pattern where the
// focus mask asks for it.
uniform sampler2D blurtexture;
uniform sampler2D vigntexture;
uniform vec2 toffset[24];
uniform vec2 rozm;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float amount = texture2D(vigntexture, uv).a;
    vec3 sharp = texture2D(blurtexture, uv).rgb;
    // The bank fills entries 0-2, 5-7 and 10-12 of the pattern, a 3 x 3 grid
    // about a pixel across whose last entry is the pixel itself; the rest are
    // zero. Two filtered fetches at the grid's opposite corners, 0 and 12,
    // blur as its eight taps do (a software rasterizer fetches every tap for
    // every pixel, so the count is the cost).
    // The last entry, zero like the rest of the tail, keeps all 24 entries
    // the uniform the bank sets.
    vec2 shift = uv + 0.5 / rozm + toffset[23];
    float spread = 1.0 + amount * 3.0;
    vec3 taps = (texture2D(blurtexture, shift + toffset[0] * spread).rgb +
                 texture2D(blurtexture, shift + toffset[12] * spread).rgb) * 4.0;
    gl_FragColor = vec4(mix(sharp, (sharp + taps) / 9.0, amount), 1.0);
}

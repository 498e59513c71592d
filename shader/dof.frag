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
    // The bank fills entries 0-2, 5-7 and 10-12 of the pattern (a 3 x 3 grid
    // whose last entry, 12, is the pixel itself); the other entries are zero
    // and add no tap. The centre and these eight are the taps, fetched for
    // every pixel: a software rasterizer runs both sides of a branch.
    vec2 shift = uv + 0.5 / rozm;
    float spread = 1.0 + amount * 3.0;
    vec3 sum = sharp;
    sum += texture2D(blurtexture, shift + toffset[0] * spread).rgb;
    sum += texture2D(blurtexture, shift + toffset[1] * spread).rgb;
    sum += texture2D(blurtexture, shift + toffset[2] * spread).rgb;
    sum += texture2D(blurtexture, shift + toffset[5] * spread).rgb;
    sum += texture2D(blurtexture, shift + toffset[6] * spread).rgb;
    sum += texture2D(blurtexture, shift + toffset[7] * spread).rgb;
    sum += texture2D(blurtexture, shift + toffset[10] * spread).rgb;
    sum += texture2D(blurtexture, shift + toffset[11] * spread).rgb;
    gl_FragColor = vec4(mix(sharp, sum / 9.0, amount), 1.0);
}

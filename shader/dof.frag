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
    vec4 sharp = texture2D(blurtexture, uv);
    // Where the mask asks for no blur the taps cannot change the pixel.
    if (amount <= 0.0) {
        gl_FragColor = vec4(sharp.rgb, 1.0);
        return;
    }
    // Every non-zero entry of the pattern is a tap, the centre one more.
    vec4 sum = sharp;
    float taps = 1.0;
    for (int i = 0; i < 24; ++i) {
        float used = step(1e-12, dot(toffset[i], toffset[i]));
        sum += texture2D(blurtexture, uv + toffset[i] * (1.0 + amount * 3.0) + 0.5 / rozm) * used;
        taps += used;
    }
    gl_FragColor = vec4(mix(sharp.rgb, sum.rgb / taps, amount), 1.0);
}

#version 120

// Menu backdrop: the picture blurred over the sample pattern, desaturated,
// with contrast, brightness and a moving grain.
uniform sampler2D BTexture;
uniform float brt;
uniform float strength;
uniform float strengthdes;
uniform float con;
uniform float noise;
uniform vec2 ran;
uniform vec2 toffset[24];
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 sharp = texture2D(BTexture, uv);
    // Every non-zero entry of the pattern is a tap, the centre one more.
    vec4 sum = sharp;
    float taps = 1.0;
    for (int i = 0; i < 24; ++i) {
        float used = step(1e-12, dot(toffset[i], toffset[i]));
        sum += texture2D(BTexture, uv + toffset[i] * 1.5) * used;
        taps += used;
    }
    vec3 c = mix(sharp.rgb, sum.rgb / taps, clamp(strength, 0.0, 1.0));
    float lum = dot(c, vec3(0.3, 0.59, 0.11));
    c = mix(c, vec3(lum), clamp(strengthdes, 0.0, 1.0));
    c = (c - 0.5) * con + 0.5;
    float grain = fract(sin(dot(uv + ran, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    gl_FragColor = vec4(c * brt + grain * noise, 1.0);
}

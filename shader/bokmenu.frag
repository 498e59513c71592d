#version 120

// The menu backdrop's soft focus: near and far parts blur, the middle stays
// sharp. Nine taps over the same five-texel reach as a 5 x 5 box: the trail
// laid over each frame smooths what the sparser taps leave.
uniform sampler2D bgl_RenderedTexture;
uniform sampler2D bgl_DepthTexture;
uniform vec2 texel;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float depth = texture2D(bgl_DepthTexture, uv).r;
    float blur = clamp(abs(depth - 0.995) * 200.0, 0.0, 1.0) * 4.0;
    vec4 sum = vec4(0.0);
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture2D(bgl_RenderedTexture, uv + vec2(float(x), float(y)) * 2.0 * texel * blur);
    gl_FragColor = sum / 9.0;
}

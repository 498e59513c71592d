#version 120

// The menu backdrop's soft focus: the helicopter on its stand, some 15 to 35 m
// from the lens, stays sharp; the picture behind it (nothing drawn there: the
// far plane) is softened over some six texels. The background's blur
// leaves out the taps that fall on the helicopter, so its paint does not
// bleed into a halo around it.
uniform sampler2D bgl_RenderedTexture;
uniform sampler2D bgl_DepthTexture;
uniform vec2 texel;

// The backdrop view's clip planes: window depth back to metres.
const float kNear = 0.01;
const float kFar = 500.0;
const float kSharpTo = 60.0;

float Metres(vec2 uv)
{
    float d = texture2D(bgl_DepthTexture, uv).r;
    return kNear * kFar / (kFar - d * (kFar - kNear));
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 here = texture2D(bgl_RenderedTexture, uv);
    float blur = clamp((Metres(uv) - kSharpTo) / 200.0, 0.0, 1.0) * 4.0;
    if (blur < 0.25) {
        gl_FragColor = here;
        return;
    }
    // Four filtered taps on the diagonals and the pixel itself: as many
    // fetches as a plain nine-tap blur without the depth test.
    vec4 sum = here;
    float n = 1.0;
    for (int i = 0; i < 4; ++i) {
        vec2 corner = vec2(i < 2 ? -1.0 : 1.0, mod(float(i), 2.0) < 0.5 ? -1.0 : 1.0);
        vec2 p = uv + corner * 1.4 * texel * blur;
        float behind = step(kSharpTo, Metres(p));
        sum += texture2D(bgl_RenderedTexture, p) * behind;
        n += behind;
    }
    gl_FragColor = sum / n;
}

#version 120

// Menu button: the button picture with a soft glow around its bright parts.
uniform sampler2D BloomTexture;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 c = texture2D(BloomTexture, uv);
    vec4 glow = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.7853982;
        glow += texture2D(BloomTexture, uv + vec2(cos(a), sin(a)) * 0.01);
    }
    glow *= 0.125;
    gl_FragColor = vec4(c.rgb + glow.rgb * 0.35, max(c.a, glow.a * 0.5)) * gl_Color;
}

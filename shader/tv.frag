#version 120

// Monitor picture: scan lines, a rolling bar and a little flicker.
uniform sampler2D dtexture;
uniform float timer;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 c = texture2D(dtexture, uv + vec2(sin(uv.y * 80.0 + timer * 3.0) * 0.002, 0.0));
    float lines = 0.85 + 0.15 * sin(gl_FragCoord.y * 3.1415927);
    float bar = 1.0 + 0.1 * smoothstep(0.9, 1.0, sin(uv.y * 6.0 - timer * 2.0));
    float flicker = 0.97 + 0.03 * sin(timer * 50.0);
    gl_FragColor = vec4(c.rgb * lines * bar * flicker, c.a) * gl_Color;
}

#version 120

// Final filter: a light unsharp mask at the target's pixel size and a warm
// grade in the shadows.
uniform sampler2D tex0;
uniform vec2 rt_wh;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 px = 1.0 / rt_wh;
    vec4 c = texture2D(tex0, uv);
    vec4 around = texture2D(tex0, uv + vec2(px.x, 0.0)) + texture2D(tex0, uv - vec2(px.x, 0.0)) +
                  texture2D(tex0, uv + vec2(0.0, px.y)) + texture2D(tex0, uv - vec2(0.0, px.y));
    vec3 sharp = c.rgb + (c.rgb - around.rgb * 0.25) * 0.35;
    float lum = dot(sharp, vec3(0.3, 0.59, 0.11));
    sharp = mix(sharp * vec3(1.03, 1.0, 0.95), sharp, smoothstep(0.0, 0.6, lum));
    gl_FragColor = vec4(clamp(sharp, 0.0, 1.0), c.a) * gl_Color;
}

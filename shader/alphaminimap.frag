#version 120

// Minimap: the map picture inside the round frame mask, fading towards its rim.
uniform sampler2D dtexture;
uniform sampler2D btexture;
uniform vec2 screenwh;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 map = texture2D(dtexture, uv);
    float mask = texture2D(btexture, uv).a;
    float rim = 1.0 - smoothstep(0.4, 0.5, length(uv - 0.5));
    float grain = fract(sin(dot(gl_FragCoord.xy / screenwh, vec2(12.9898, 78.233))) * 43758.5453) * 0.04;
    gl_FragColor = vec4(map.rgb + grain, map.a * mask * rim) * gl_Color;
}

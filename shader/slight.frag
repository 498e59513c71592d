#version 120

// Heat shimmer: the picture wobbles by a noise that drifts with the timer.
uniform sampler2D colorMap;
uniform sampler2D noiseMap;
uniform float timer;
uniform vec2 blur_offset;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 n = texture2D(noiseMap, uv * 1.5 + vec2(timer, timer * 0.7)).rg - 0.5;
    vec4 c = texture2D(colorMap, uv + n * blur_offset * 10.0);
    c += texture2D(colorMap, uv - n * blur_offset * 5.0);
    gl_FragColor = vec4(c.rgb * 0.5, gl_Color.a);
}

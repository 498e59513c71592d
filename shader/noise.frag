#version 120

// Film grain: two noise layers offset by the timer darken and lighten the picture.
uniform sampler2D colorMap;
uniform sampler2D noiseMap;
uniform sampler2D noiserMap;
uniform float timer;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 c = texture2D(colorMap, uv);
    float n1 = texture2D(noiseMap, uv * 3.0 + vec2(timer * 7.13, timer * 3.7)).r;
    float n2 = texture2D(noiserMap, uv * 1.3 - vec2(timer * 1.9, timer * 5.3)).r;
    float grain = (n1 * n2 - 0.25) * 0.35;
    gl_FragColor = vec4(c.rgb + grain, c.a);
}

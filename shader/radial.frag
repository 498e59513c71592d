#version 120

// Light rays: the ray source smeared towards the sun's position on screen.
uniform sampler2D dtexture;
uniform float sampleDist;
uniform float sampleStrength;
uniform vec2 sunf;
uniform float ralpha;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 dir = sunf - uv;
    float len = length(dir);
    dir /= max(len, 0.0001);
    vec4 sum = texture2D(dtexture, uv);
    for (int i = 1; i <= 10; ++i)
        sum += texture2D(dtexture, uv + dir * float(i) * sampleDist * 0.02 * len);
    sum /= 11.0;
    float falloff = clamp(1.0 - len * 0.7, 0.0, 1.0);
    gl_FragColor = vec4(sum.rgb * sampleStrength * falloff, ralpha);
}

#version 120

// Hangar backdrop: the picture darkened towards the edges and dimmed by strength.
uniform sampler2D colorMap;
uniform float strength;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 c = texture2D(colorMap, uv);
    float vignette = 1.0 - dot(uv - 0.5, uv - 0.5) * 1.6;
    gl_FragColor = vec4(c.rgb * vignette * strength, c.a) * gl_Color;
}

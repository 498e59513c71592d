#version 120

// Water running down the screen: a scrolling noise bends the picture.
uniform sampler2D colorMap;
uniform sampler2D noiseMap;
uniform float tscale;
uniform float timer;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 n = texture2D(noiseMap, uv * tscale + vec2(0.0, timer));
    vec2 bend = (n.rg - 0.5) * 0.03 * n.b;
    vec4 c = texture2D(colorMap, uv + bend);
    gl_FragColor = vec4(c.rgb * (1.0 + n.b * 0.15), 1.0);
}

#version 120

// Rain on the cockpit glass: drops from a scrolling noise, masked to the glass,
// refract the picture behind them.
uniform sampler2D colorMap;
uniform sampler2D noiseMap;
uniform sampler2D maskMap;
uniform float timer;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float mask = texture2D(maskMap, uv).r;
    vec4 drops = texture2D(noiseMap, uv * 2.0 + vec2(0.0, timer));
    vec4 still = texture2D(noiseMap, uv * 3.1 + vec2(0.37, 0.0));
    float wet = clamp((drops.b + still.b * 0.5 - 0.6) * 4.0, 0.0, 1.0) * mask;
    vec2 bend = (drops.rg - 0.5) * 0.04 * wet;
    vec4 c = texture2D(colorMap, uv + bend);
    gl_FragColor = vec4(c.rgb + wet * 0.08, 1.0);
}

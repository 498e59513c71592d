#version 120

// Depth of field with a bokeh ring: the circle of confusion grows with the
// distance of the pixel's depth from the depth at the screen centre.
uniform sampler2D btexture;
uniform sampler2D dtexture;
uniform vec2 texel;
uniform float focalLength;
uniform float fstop;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float focus = texture2D(dtexture, vec2(0.5)).r;
    float depth = texture2D(dtexture, uv).r;
    float coc = clamp(abs(depth - focus) * focalLength / fstop * 400.0, 0.0, 1.0) * 6.0;
    vec4 sum = texture2D(btexture, uv);
    float weight = 1.0;
    for (int i = 0; i < 12; ++i) {
        float a = float(i) * 0.5235988;
        vec4 c = texture2D(btexture, uv + vec2(cos(a), sin(a)) * texel * coc);
        float w = 1.0 + dot(c.rgb, vec3(0.3, 0.59, 0.11)) * 2.0;
        sum += c * w;
        weight += w;
    }
    gl_FragColor = sum / weight;
}

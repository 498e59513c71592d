#version 120

// Lens orbs over a softened background: the orb sprite takes the tint and the
// brightness of the blurred scene behind it.
uniform sampler2D orbstexture;
uniform sampler2D backtexture;
uniform float col;
uniform float cut;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 orb = texture2D(orbstexture, uv);
    vec3 back = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        float a = float(i) * 1.5707963;
        back += texture2D(backtexture, uv + vec2(cos(a), sin(a)) * 0.01).rgb;
    }
    back *= 0.25;
    float lum = dot(back, vec3(0.3, 0.59, 0.11));
    float bright = pow(clamp(lum, 0.0, 1.0), cut) * col;
    gl_FragColor = vec4(orb.rgb * mix(vec3(1.0), back * 2.0, 0.5) * bright, orb.a * bright) * gl_Color;
}

#version 120

// Lens orbs: the orb sprite lights up with the brightness of the scene behind it.
// The back texture holds the scene: the orbs add their light to it, so that
// under the usual blending they only ever brighten the picture.
uniform sampler2D orbstexture;
uniform sampler2D backtexture;
uniform float col;
uniform float cut;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 orb = texture2D(orbstexture, uv);
    vec3 back = texture2D(backtexture, uv).rgb;
    float lum = dot(back, vec3(0.3, 0.59, 0.11));
    float bright = pow(clamp(lum, 0.0, 1.0), cut) * col;
    vec3 glow = orb.rgb * orb.a * bright;
    gl_FragColor = vec4(back + glow, clamp(orb.a * 4.0, 0.0, 1.0)) * gl_Color;
}

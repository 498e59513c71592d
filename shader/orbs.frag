#version 120

// Lens orbs: the orb sprite lights up with the brightness of the scene behind it.
// Each orb blends towards a near-white of its tint by its coverage and that
// brightness, so under the usual blending it only ever brightens the picture.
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
    vec3 tint = mix(vec3(1.0), orb.rgb, 0.4);
    gl_FragColor = vec4(tint, clamp(orb.a * bright, 0.0, 1.0)) * gl_Color;
}

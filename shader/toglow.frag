#version 120

// Bright pass of the bloom: what is brighter than the threshold, scaled.
// Only light that is bright as a whole glows (the sun, its glitter, snow):
// a clear blue sky is bright in its blue alone and must not bloom.
uniform sampler2D dtexture;
uniform float strength;
void main()
{
    vec4 c = texture2D(dtexture, gl_TexCoord[0].st);
    float lum = dot(c.rgb, vec3(0.3, 0.59, 0.11));
    vec3 bright = max(c.rgb - vec3(0.55), vec3(0.0)) * 2.2 * smoothstep(0.7, 0.9, lum);
    gl_FragColor = vec4(bright * strength, 1.0);
}

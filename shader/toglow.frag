#version 120

// Bright pass of the bloom: what is brighter than the threshold, scaled.
uniform sampler2D dtexture;
uniform float strength;
void main()
{
    vec4 c = texture2D(dtexture, gl_TexCoord[0].st);
    vec3 bright = max(c.rgb - vec3(0.55), vec3(0.0)) * 2.2;
    gl_FragColor = vec4(bright * strength, 1.0);
}

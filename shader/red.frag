#version 120

// Warning tint: the picture's brightness shown in red.
uniform sampler2D redtexture;
void main()
{
    vec4 t = texture2D(redtexture, gl_TexCoord[0].st);
    float lum = dot(t.rgb, vec3(0.3, 0.59, 0.11));
    gl_FragColor = vec4(0.3 + lum, lum * 0.15, lum * 0.1, t.a) * gl_Color;
}

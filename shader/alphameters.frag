#version 120

// Instrument faces: the texture tinted, with a faint glow on bright marks.
uniform sampler2D dtexture;
void main()
{
    vec4 t = texture2D(dtexture, gl_TexCoord[0].st);
    float glow = smoothstep(0.6, 1.0, dot(t.rgb, vec3(0.33)));
    gl_FragColor = vec4(t.rgb * gl_Color.rgb + glow * 0.15, t.a * gl_Color.a);
}

#version 120

// Map icons and overlays: the picture's red channel is its coverage, the
// vertex colour its tint.
uniform sampler2D dtexture;
void main()
{
    vec4 t = texture2D(dtexture, gl_TexCoord[0].st);
    gl_FragColor = vec4(gl_Color.rgb * (0.6 + 0.4 * t.g), gl_Color.a * t.r);
}

#version 120

// The level map's picture: its colours and coverage, tinted by the vertex colour.
uniform sampler2D dtexture;
void main()
{
    gl_FragColor = texture2D(dtexture, gl_TexCoord[0].st) * gl_Color;
}

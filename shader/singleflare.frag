#version 120

// A light's flare; the vertex program has already left out the hidden ones.
uniform sampler2D dtexture;
void main()
{
    gl_FragColor = texture2D(dtexture, gl_TexCoord[0].st) * gl_Color;
}

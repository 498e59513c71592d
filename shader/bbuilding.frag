#version 120

// Only the cut-out of the building's texture casts; alphazero lets a whole
// model cast regardless of its texture's alpha.
uniform sampler2D color_texture;
uniform float alphazero;
void main()
{
    float a = max(texture2D(color_texture, gl_TexCoord[0].st).a, alphazero);
    if (a < 0.5)
        discard;
    gl_FragColor = vec4(a, a, a, 1.0);
}

#version 120

// The glass mask: its texture's transparency marks glass, stronger where it
// faces the eye.
uniform sampler2D glasstexture;
varying float facing;
void main()
{
    float glass = 1.0 - texture2D(glasstexture, gl_TexCoord[0].st).a;
    gl_FragColor = vec4(vec3(glass * (0.4 + 0.6 * facing)), 1.0);
}

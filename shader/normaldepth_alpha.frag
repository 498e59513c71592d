#version 120

// As the normal-depth pass, with the texture's cut-out.
uniform float dist;
uniform sampler2D colortexture;
varying vec3 eyeNormal;
varying float eyeDist;
void main()
{
    if (texture2D(colortexture, gl_TexCoord[0].st).a < 0.5)
        discard;
    gl_FragColor = vec4(normalize(eyeNormal) * 0.5 + 0.5, clamp(eyeDist / dist, 0.0, 1.0));
}

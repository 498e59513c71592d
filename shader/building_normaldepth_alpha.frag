#version 120

// The building's cut-out and its normal map in the normal-depth pass.
uniform float dist;
uniform sampler2D normaltexture;
uniform sampler2D colortexture;
varying vec3 eyeNormal;
varying float eyeDist;
void main()
{
    vec4 c = texture2D(colortexture, gl_TexCoord[0].st);
    if (c.a < 0.5)
        discard;
    vec3 bump = texture2D(normaltexture, gl_TexCoord[0].st * 4.0).rgb * 2.0 - 1.0;
    vec3 n = normalize(eyeNormal + gl_NormalMatrix * vec3(bump.xy, 0.0) * 0.1);
    gl_FragColor = vec4(n * 0.5 + 0.5, clamp(eyeDist / dist, 0.0, 1.0));
}

#version 120

// The building's cut-out and normal map into the normal target.
uniform sampler2D TexMap;
uniform sampler2D NormalMap;
varying vec3 eyeNormal;
void main()
{
    if (texture2D(TexMap, gl_TexCoord[0].st).a < 0.5)
        discard;
    vec3 m = texture2D(NormalMap, gl_TexCoord[0].st).rgb * 2.0 - 1.0;
    vec3 n = normalize(eyeNormal + gl_NormalMatrix * vec3(m.xy, 0.0) * 0.3);
    gl_FragColor = vec4(n * 0.5 + 0.5, 1.0);
}

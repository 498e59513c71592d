#version 120

// Eye-space normal with the normal map, packed into 0..1.
uniform sampler2D NormalMap;
varying vec3 eyeNormal;
varying vec3 eyeTangent;
void main()
{
    vec3 n = normalize(eyeNormal);
    vec3 t = normalize(eyeTangent - n * dot(eyeTangent, n));
    vec3 b = cross(n, t);
    vec3 m = texture2D(NormalMap, gl_TexCoord[0].st).rgb * 2.0 - 1.0;
    gl_FragColor = vec4(normalize(t * m.x + b * m.y + n * max(m.z, 0.2)) * 0.5 + 0.5, 1.0);
}

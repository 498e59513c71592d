#version 120

// World normal from the terrain's normal map, carried into eye space.
uniform sampler2D NormalMap;
varying vec2 mapUv;
void main()
{
    vec3 n = normalize(texture2D(NormalMap, mapUv).xzy * 2.0 - 1.0);
    gl_FragColor = vec4(normalize(gl_NormalMatrix * n) * 0.5 + 0.5, 1.0);
}

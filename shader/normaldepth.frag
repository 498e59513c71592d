#version 120

// Eye-space normal in the colour, distance over the pass range in the alpha.
uniform float dist;
varying vec3 eyeNormal;
varying float eyeDist;
void main()
{
    gl_FragColor = vec4(normalize(eyeNormal) * 0.5 + 0.5, clamp(eyeDist / dist, 0.0, 1.0));
}

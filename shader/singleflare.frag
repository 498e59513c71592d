#version 120

// A light's flare: visible only when nothing in the scene stands in front of
// the light itself (its window position and depth, the same for every
// fragment of its sprite).
uniform sampler2D dtexture;
uniform sampler2D depthtex;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
varying vec3 light;
float Linear(float d)
{
    return persp.x * persp.y / (persp.y - d * (persp.y - persp.x));
}
void main()
{
    vec4 t = texture2D(dtexture, gl_TexCoord[0].st) * gl_Color;
    float scene = texture2D(depthtex, light.xy / rozm).r;
    float hidden = step(Linear(scene) + scale * 1000.0, Linear(light.z));
    gl_FragColor = vec4(t.rgb, t.a * (1.0 - hidden));
}

#version 120

// A light's flare: visible only when nothing in the scene stands in front of
// the flare's centre.
uniform sampler2D dtexture;
uniform sampler2D depthtex;
uniform vec2 persp;
uniform float scale;
uniform vec2 rozm;
varying vec3 eye;
void main()
{
    vec4 t = texture2D(dtexture, gl_TexCoord[0].st) * gl_Color;
    vec2 centre = gl_FragCoord.xy / rozm;
    float scene = texture2D(depthtex, centre).r;
    float zs = persp.x * persp.y / (persp.y - scene * (persp.y - persp.x));
    float hidden = step(zs + scale * 1000.0, -eye.z);
    gl_FragColor = vec4(t.rgb, t.a * (1.0 - hidden));
}

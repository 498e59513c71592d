#version 120

// Grass blades: the atlas cut-out, lit by the sun under cascaded and cloud
// shadows.
uniform sampler2D grasstexture;
uniform sampler2D cShadowMap;
uniform float acut;
uniform float sunpower;
uniform float ShadowPower;
uniform float tersize;

uniform sampler2DShadow tex0, tex1, tex2, tex3;
uniform vec4 far_d;
uniform float shadowtexsize;
varying vec4 sc0, sc1, sc2, sc3;
float pcf(sampler2DShadow map, vec4 c)
{
    vec3 p = c.xyz / c.w;
    float s = shadow2D(map, p + vec3(-shadowtexsize, -shadowtexsize, 0.0)).r;
    s += shadow2D(map, p + vec3(shadowtexsize, -shadowtexsize, 0.0)).r;
    s += shadow2D(map, p + vec3(-shadowtexsize, shadowtexsize, 0.0)).r;
    s += shadow2D(map, p + vec3(shadowtexsize, shadowtexsize, 0.0)).r;
    return s * 0.25;
}
// 1 in light, 0 in shadow: the cascade is picked by the window depth.
float cascadeLight()
{
    float z = gl_FragCoord.z;
    if (z < far_d.x) return pcf(tex0, sc0);
    if (z < far_d.y) return pcf(tex1, sc1);
    if (z < far_d.z) return pcf(tex2, sc2);
    if (z < far_d.w) return pcf(tex3, sc3);
    return 1.0;
}
varying vec3 world;
varying vec2 uv;
varying float shade;
void main()
{
    vec4 t = texture2D(grasstexture, uv);
    if (t.a < acut)
        discard;
    float lit = mix(1.0, cascadeLight(), clamp(ShadowPower, 0.0, 1.0));
    float cloud = texture2D(cShadowMap, world.xz * tersize).r;
    vec3 colour = t.rgb * (0.25 + sunpower * lit * mix(1.0, cloud, 0.5)) * shade;
    gl_FragColor = vec4(colour, t.a);
}

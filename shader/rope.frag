#version 120

// Hoist cable and slings: rope texture, sun with cascaded shadows, fog and
// water clipping.
uniform sampler2D color_texture;
uniform float sunpower;
uniform float modyf;
uniform float mirror;
uniform float ShadowPower;
uniform float refr;
uniform float shadowsize;
uniform vec3 fogcolors;
uniform float fogscale;
uniform float fog2;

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
varying vec3 worldNormal;
varying vec3 eye;
varying vec3 eyeNormal;
varying vec3 camWorld;

// Exponential-squared fog over the distance to the eye.
float fogAmount(float dist)
{
    float d = dist * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-d * d);
}

// Reflection passes keep what is above the water, refraction passes what is below.
void waterClip(float y)
{
    if (mirror > 0.5 && y < 0.0)
        discard;
    if (refr > 0.5 && y > 0.5)
        discard;
}

void main()
{
    waterClip(world.y);
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    float dist = distance(camWorld, world);
    float lit = mix(1.0, cascadeLight(), clamp(ShadowPower * step(dist, shadowsize), 0.0, 1.0));
    float side = 0.5 + 0.5 * abs(normalize(eyeNormal).x);
    vec3 colour = t.rgb * (0.3 * modyf + 0.3 * sunpower * side * lit);
    colour = mix(colour, fogcolors, fogAmount(dist));
    gl_FragColor = vec4(colour, 1.0);
}

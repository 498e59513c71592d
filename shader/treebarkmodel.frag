#version 120

// Near tree bark: lit by the sun with cascaded shadows and cloud shadows, faded
// out towards the model range.
uniform sampler2D color_texture;
uniform sampler2D cShadowMap;
uniform float modyf;
uniform float sunpower;
uniform vec3 lpos;
uniform vec3 specularcolor;
uniform float alpha;
uniform float ShadowPower;
uniform float shadowsize;
uniform float texscale;
uniform vec2 windxy;
uniform vec3 cam;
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
varying vec3 eye;
varying vec3 normal;

// Exponential-squared fog over the distance to the eye.
float fogAmount(float dist)
{
    float d = dist * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-d * d);
}

void main()
{
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    float dist = distance(cam, world);
    float fade = 1.0 - smoothstep(alpha * 0.8, alpha, dist);
    if (t.a * fade < 0.5)
        discard;
    vec3 n = normalize(normal);
    vec3 l = normalize(lpos - world);
    float ndl = max(dot(n, l), 0.0) * smoothstep(-0.05, 0.15, l.y);
    float lit = mix(1.0, cascadeLight(), clamp(ShadowPower * step(dist, shadowsize), 0.0, 1.0));
    float cloud = texture2D(cShadowMap, world.xz * texscale * 0.04 + windxy).r;
    vec3 colour = t.rgb * (0.3 * modyf + 0.35 * sunpower * ndl * lit * mix(1.0, cloud, 0.5));
    colour += specularcolor * pow(max(dot(reflect(-l, n), normalize(cam - world)), 0.0), 16.0) * 0.1 * lit;
    colour = mix(colour, fogcolors, fogAmount(dist));
    gl_FragColor = vec4(colour, 1.0);
}

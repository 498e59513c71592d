#version 120

// Buildings and map parts: colour and normal maps with a little parallax from
// the displacement map, sun with cascaded and cloud shadows, windows lit at
// night, wet walls and their reflections in rain, environment reflections,
// fog and the searchlight.
uniform sampler2D color_texture, normal_texture, env_texture, cShadowMap, dispMap, lightsMap, noise_texture;
uniform sampler2D wet_texture, ref_texture;
uniform vec2 resol;
uniform vec3 lpos;
uniform float sunpower;
uniform float modyf;
uniform float modyf2;
uniform float specularpower;
uniform vec3 specularcolor;
uniform float ShadowPower;
uniform float shadowsize;
uniform float shadowdistfade;
uniform float texscale;
uniform vec2 windxy;
uniform float alphazero;
uniform float envfix;
uniform float raindens;
uniform float LightPower;
uniform float LightAtten;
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

// The helicopter's searchlight, GL light 1 as a spot in eye space: it
// reaches a hundred metres and more, and near the lamp it levels off at a
// little over daylight instead of burning the surface to a flat colour.
float searchlight(vec3 eye, vec3 eyeNormal)
{
    if (LightPower <= 0.0)
        return 0.0;
    vec3 toLight = gl_LightSource[1].position.xyz - eye;
    float d = length(toLight);
    vec3 l = toLight / max(d, 0.001);
    float cone = dot(-l, normalize(gl_LightSource[1].spotDirection));
    float spot = smoothstep(gl_LightSource[1].spotCosCutoff, mix(gl_LightSource[1].spotCosCutoff, 1.0, 0.3), cone);
    float e = spot * max(dot(eyeNormal, l), 0.0) * LightPower * 4.0 / (LightAtten * d * d + 1.0);
    return 1.2 * (1.0 - exp(-e));
}

// Exponential-squared fog over the distance to the eye.
float fogAmount(float dist)
{
    float d = dist * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-d * d);
}

// Sphere-mapped environment lookup from a reflection vector in eye space.
vec2 sphereUv(vec3 r)
{
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return r.xy / m + 0.5;
}

// The normal map's relief turned onto the surface: x across the wall, y up
// it (along the ground's z on roofs and floors). A model without a normal map
// samples black, which reads as no relief rather than as a bent normal.
vec3 surfaceNormal(vec3 n, vec3 texel)
{
    if (texel.b < 0.25)
        return n;
    vec3 across = abs(n.y) > 0.9 ? vec3(1.0, 0.0, 0.0) : normalize(vec3(n.z, 0.0, -n.x));
    vec3 up = cross(n, across);
    vec2 bump = texel.xy * 2.0 - 1.0;
    return normalize(n + (across * bump.x + up * bump.y) * 0.4);
}

// Light from the open sky and the ground's bounce: 0.55 facing up, 0.45 on a
// wall, 0.35 facing down.
float skyLight(vec3 n)
{
    return 0.45 + 0.1 * n.y;
}

void main()
{
    vec3 v = normalize(camWorld - world);
    vec2 uv = gl_TexCoord[0].st;
    float height = texture2D(dispMap, uv).r;
    uv += v.xz * (height - 0.5) * 0.01;
    vec4 t = texture2D(color_texture, uv);
    vec3 n = surfaceNormal(normalize(worldNormal), texture2D(normal_texture, uv).rgb);
    vec3 l = normalize(lpos - world);
    float dist = distance(camWorld, world);
    float fade = clamp((shadowsize - dist) / shadowdistfade, 0.0, 1.0);
    float cloud = texture2D(cShadowMap, world.xz * texscale * 0.04 + windxy).r;
    // The shadow power runs past 1 under a cloudy sky: beyond 1 it would
    // take away more light than the sun gives and paint the walls black.
    float lit = mix(1.0, cascadeLight(), clamp(ShadowPower * fade, 0.0, 1.0)) * mix(1.0, cloud, 0.5);
    float variation = 0.9 + 0.2 * texture2D(noise_texture, world.xz * 0.01).r;
    vec3 base = t.rgb * variation;
    // Rain darkens the walls and makes them mirror the street.
    float wet = raindens * texture2D(wet_texture, uv * 2.0).r;
    base *= 1.0 - wet * 0.35;
    // The sky lights the walls that the sun does not reach, roofs more than
    // walls, so a wall in its own shade keeps its paint instead of going black.
    vec3 colour = base * (skyLight(n) * modyf + 0.35 * sunpower * max(dot(n, l), 0.0) * lit);
    colour += specularcolor * pow(max(dot(reflect(-l, n), v), 0.0), 24.0) * (specularpower + wet) * lit;
    vec3 r = reflect(normalize(eye), normalize(eyeNormal));
    colour += texture2D(env_texture, sphereUv(r)).rgb * (1.0 - t.a) * envfix * 0.3 * modyf;
    colour += texture2D(ref_texture, gl_FragCoord.xy / resol + n.xz * 0.02).rgb * wet * 0.4;
    // Windows light up as the day darkens; walls only, not roofs or floors.
    float wall = 1.0 - smoothstep(0.2, 0.45, abs(normalize(worldNormal).y));
    colour += texture2D(lightsMap, uv).rgb * (1.0 - modyf2) * 1.5 * wall;
    colour += base * searchlight(eye, normalize(eyeNormal));
    colour = mix(colour, fogcolors, fogAmount(dist));
    gl_FragColor = vec4(colour, mix(t.a, 0.0, alphazero));
}

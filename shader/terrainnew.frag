#version 120
// Ground of the map: height and slope layers, detail maps, shadows, searchlight.
uniform sampler2D NormalMap, SDetailMap, NDetailMap, texmap, texgrass, texsand, texrock, texgrassadd, texnrock, DetailMap;
uniform float detailsize;
uniform float texturescale;
uniform float texscale;
uniform vec3 lpos;
uniform float sunpower;
uniform float modyf;
uniform vec2 windxy;
uniform float LightPower;
uniform float LightAtten;
varying vec3 world;
varying vec3 eye;
varying vec3 eyeNormal;
uniform vec3 fogcolors;
uniform float fogscale;
uniform float fog2;
uniform sampler2D GrassDetail, cShadowMap, texsnow, texocc;
uniform float specularpower;
uniform vec3 specularcolor;

// NO_SHADOWS: built for a shadow power of 0, where only the cloud shadows show.
#ifndef NO_SHADOWS
varying vec4 terrainShadow;
uniform sampler2DShadow shadtex;
uniform float gshadowsize;
uniform float shadowproj;
uniform float ShadowPower;
uniform float shadowsize;
uniform float shadowdistfade;
uniform sampler2DShadow tex0, tex1, tex2, tex3;
uniform vec4 far_d;
uniform float shadowtexsize;
// FIRST_CASCADE..LAST_CASCADE: built for a part of the ground whose window
// depths only ever pick those cascades; NO_CASCADES for ground beyond the
// cascades' reach (shadowsize), where their fade is 0.
#ifdef NO_CASCADES
#define FIRST_CASCADE 4
#endif
#ifndef FIRST_CASCADE
#define FIRST_CASCADE 0
#endif
#ifndef LAST_CASCADE
#define LAST_CASCADE 3
#endif
#if FIRST_CASCADE <= 0 && LAST_CASCADE >= 0
varying vec4 sc0;
#endif
#if FIRST_CASCADE <= 1 && LAST_CASCADE >= 1
varying vec4 sc1;
#endif
#if FIRST_CASCADE <= 2 && LAST_CASCADE >= 2
varying vec4 sc2;
#endif
#if FIRST_CASCADE <= 3 && LAST_CASCADE >= 3
varying vec4 sc3;
#endif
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
#if FIRST_CASCADE <= 0 && LAST_CASCADE >= 0
    if (z < far_d.x) return pcf(tex0, sc0);
#endif
#if FIRST_CASCADE <= 1 && LAST_CASCADE >= 1
    if (z < far_d.y) return pcf(tex1, sc1);
#endif
#if FIRST_CASCADE <= 2 && LAST_CASCADE >= 2
    if (z < far_d.z) return pcf(tex2, sc2);
#endif
#if FIRST_CASCADE <= 3 && LAST_CASCADE >= 3
    if (z < far_d.w) return pcf(tex3, sc3);
#endif
    return 1.0;
}
// The ground's own shadow from the single sun map, its reference depth
// moved toward the light in the vertex program.
float terrainLight()
{
    return shadow2DProj(shadtex, terrainShadow + vec4(0.0, 0.0, shadowproj * gshadowsize, 0.0)).r;
}
#endif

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

void main()
{

    // Layers by height and slope, from the map's colour map and the normal map.
    vec2 mapUv = world.xz * texscale;
    vec3 n = normalize(texture2D(NormalMap, mapUv).xzy * 2.0 - 1.0);
    vec4 tint = texture2D(texmap, mapUv);
    vec2 tile = world.xz * texturescale * 0.02;
    vec3 grass = mix(texture2D(texgrass, tile).rgb, texture2D(texgrassadd, tile * 0.31).rgb, 0.4);
    vec3 rock = texture2D(texrock, tile * 0.5).rgb;
    float slope = 1.0 - n.y;
    // Builds for tiles by their heights, where a layer's weight is zero
    // throughout: NO_SAND for ground from 2.2 m up, NO_PEAKS for ground up to
    // 490 m, below where rock and snow come by height whatever the noise.
#ifdef INLAND
#define NO_SAND
#define NO_PEAKS
#endif
    float rockAmount = smoothstep(0.15, 0.35, slope);
#ifndef NO_PEAKS
    // The island rises to about 1100 m: bare rock above about 700 m, snow
    // patches on the flatter tops, their edges broken up by a wide noise.
    float patch = (texture2D(SDetailMap, world.xz * 0.00012).r - 0.5) * 300.0;
    rockAmount = max(rockAmount, smoothstep(640.0, 780.0, world.y + patch));
#endif
    vec3 ground = grass;
#ifndef NO_SAND
    // Sand on the beaches only: the harbour front 2.5 m over the sea is grass.
    float sandAmount = 1.0 - smoothstep(0.4, 2.2, world.y);
    ground = mix(ground, texture2D(texsand, tile).rgb, sandAmount);
#endif
    ground = mix(ground, rock, rockAmount);
#ifndef NO_PEAKS
    float snowAmount = smoothstep(900.0, 980.0, world.y + patch) * smoothstep(0.78, 0.9, n.y);
    ground = mix(ground, texture2D(texsnow, tile).rgb, snowAmount);
#endif
    ground *= tint.rgb * 2.0;
    // Detail maps fade in near the eye. NO_DETAIL: built for ground beyond
    // their reach (detailsize x 0.05), where they are faded out.
#ifdef NO_DETAIL
    n = normalize(n);
    ground = mix(ground, ground * texture2D(SDetailMap, world.xz * 0.01).rgb * 2.0, 0.3);
    ground *= mix(1.0, texture2D(texocc, mapUv).r, 0.6);
#else
    float near = 1.0 - smoothstep(0.0, detailsize * 0.05, length(eye));
    vec3 detail = texture2D(DetailMap, world.xz * 0.05).rgb * 2.0;
    ground = mix(ground, ground * detail, near * 0.5);
    vec3 bump = texture2D(NDetailMap, world.xz * 0.05).xzy * 2.0 - 1.0;
    vec3 rockBump = texture2D(texnrock, tile * 0.5).xzy * 2.0 - 1.0;
    n = normalize(n + (bump * (1.0 - rockAmount) + rockBump * rockAmount) * vec3(0.4, 0.0, 0.4) * near);
    ground = mix(ground, ground * texture2D(SDetailMap, world.xz * 0.01).rgb * 2.0, 0.3);
    ground *= mix(1.0, texture2D(texocc, mapUv).r, 0.6);
    ground = mix(ground, ground * texture2D(GrassDetail, world.xz * 0.2).rgb * 1.6, near * (1.0 - rockAmount) * 0.5);
#endif
    // Cloud shadows drift with the wind.
    float cloud = texture2D(cShadowMap, world.xz * 0.00004 + windxy).r;
    // Shadows: the terrain's own from the single map everywhere, and the
    // cascades' casters near the eye, fading out over the last stretch of
    // their reach.
    float dist = length(eye);
#ifdef NO_SHADOWS
    float lit = mix(1.0, cloud, 0.5);
#else
    float fade = clamp((shadowsize - dist) / shadowdistfade, 0.0, 1.0);
    float lit = min(terrainLight(), mix(1.0, cascadeLight(), fade));
    lit = mix(1.0, lit, clamp(ShadowPower, 0.0, 1.0)) * mix(1.0, cloud, 0.5);
#endif
    vec3 l = normalize(lpos - world);
    float ndl = max(dot(n, l), 0.0);
    vec3 colour = ground * (0.3 * modyf + 0.4 * sunpower * ndl * lit);
    vec3 v = normalize(-eye);
    vec3 eyeL = normalize(gl_NormalMatrix * l);
    float sp = pow(max(dot(reflect(-eyeL, normalize(eyeNormal)), v), 0.0), 24.0) * specularpower * 0.5;
    colour += specularcolor * sp * lit * (1.0 - rockAmount * 0.5);
    // Under the searchlight the ground takes on the lamp's warm white: so
    // strong a light washes much of the colour out of grass and rock.
    vec3 lamp = mix(ground, vec3(dot(ground, vec3(0.3, 0.59, 0.11))), 0.55) * vec3(1.0, 0.95, 0.85);
    colour += lamp * searchlight(eye, normalize(eyeNormal));
    colour = mix(colour, fogcolors, fogAmount(dist));
    // Below sea level the ground fades into the sea's plane, drawn 2 m down
    // just before it, over the first 1.2 m of water (as the near grid does):
    // the shallows read as water away from the grid too.
    float sea = smoothstep(0.0, 1.2, -world.y);
    gl_FragColor = vec4(colour, 1.0 - sea);
}

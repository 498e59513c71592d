#version 120
// Ground of the map: the ground layers without shadows, for the low detail level.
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
varying vec4 terrainShadow;
uniform vec3 fogcolors;
uniform float fogscale;
uniform float fog2;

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
    vec3 sand = texture2D(texsand, tile).rgb;
    vec3 rock = texture2D(texrock, tile * 0.5).rgb;
    float slope = 1.0 - n.y;
    float rockAmount = smoothstep(0.15, 0.35, slope);
    // NO_GRASS: built for ground wholly below the sand's top (0.5), all sand there.
#ifdef NO_GRASS
    vec3 ground = sand;
#else
    vec3 grass = mix(texture2D(texgrass, tile).rgb, texture2D(texgrassadd, tile * 0.31).rgb, 0.4);
    float sandAmount = 1.0 - smoothstep(0.5, 4.0, world.y);
    vec3 ground = mix(grass, sand, sandAmount);
#endif
    ground = mix(ground, rock, rockAmount);
    
    ground *= tint.rgb * 2.0;
    // Detail maps fade in near the eye. NO_DETAIL: built for ground beyond
    // their reach (detailsize x 0.05), where they are faded out.
#ifdef NO_DETAIL
    n = normalize(n);
#else
    float near = 1.0 - smoothstep(0.0, detailsize * 0.05, length(eye));
    vec3 detail = texture2D(DetailMap, world.xz * 0.05).rgb * 2.0;
    ground = mix(ground, ground * detail, near * 0.5);
    vec3 bump = texture2D(NDetailMap, world.xz * 0.05).xzy * 2.0 - 1.0;
    vec3 rockBump = texture2D(texnrock, tile * 0.5).xzy * 2.0 - 1.0;
    n = normalize(n + (bump * (1.0 - rockAmount) + rockBump * rockAmount) * vec3(0.4, 0.0, 0.4) * near);
#endif
    ground = mix(ground, ground * texture2D(SDetailMap, world.xz * 0.01).rgb * 2.0, 0.3);
    // A cheap stand-in for cloud shadows, drifting with the wind.
    float lit = 0.9 + 0.1 * sin(world.x * 0.0003 + windxy.x * 40.0) * sin(world.z * 0.0003 + windxy.y * 40.0);
    float dist = length(eye);
    vec3 l = normalize(lpos - world);
    float ndl = max(dot(n, l), 0.0);
    vec3 colour = ground * (0.3 * modyf + 0.4 * sunpower * ndl * lit);
    // Under the searchlight the ground takes on the lamp's warm white: so
    // strong a light washes much of the colour out of grass and rock.
    vec3 lamp = mix(ground, vec3(dot(ground, vec3(0.3, 0.59, 0.11))), 0.55) * vec3(1.0, 0.95, 0.85);
    colour += lamp * searchlight(eye, normalize(eyeNormal));
    // Under the sea the water swallows the light: the deeper, the more the
    // ground fades into the sea's own dark blue-green.
    colour = mix(vec3(0.03, 0.09, 0.1) * modyf, colour, exp(min(world.y, 0.0) * 0.08));
    colour = mix(colour, fogcolors, fogAmount(dist));
    gl_FragColor = vec4(colour, 1.0);
}

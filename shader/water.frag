#version 120

// Sea surface far and wide: waves, reflection and refraction by Fresnel, sun
// glitter, cloud shadows, stains and the searchlight's spot.
uniform sampler2D water_normalmap, water_reflection, water_refraction, water_dudvmap, water_nmap, water_2;
uniform sampler2D water_stains, stain_tex, float_tex, mud_tex;
uniform vec4 waterDepth;
uniform vec4 viewpos;
uniform vec4 lightpos;
uniform vec3 specularcolor;
uniform float specularpower;
uniform float time;
uniform float time2;
uniform float modyf;
varying vec3 world;
varying vec4 proj;
varying vec3 eye;
uniform sampler2D cShadowMap;
uniform float texscale;
uniform vec2 windxy;
uniform float LightPower;
uniform float LightAtten;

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

void main()
{

    // Two wave normal maps scrolling against each other, bent by the du/dv map.
    vec2 uv = world.xz * 0.004;
    vec2 dudv = (texture2D(water_dudvmap, uv * 2.0 + vec2(time, time * 0.6)).rg * 2.0 - 1.0) * 0.02;
    vec3 n1 = texture2D(water_normalmap, uv + dudv + vec2(time, 0.0)).rgb * 2.0 - 1.0;
    vec3 n2 = texture2D(water_nmap, uv * 1.7 - vec2(time2, time2 * 0.5)).rgb * 2.0 - 1.0;
    vec3 n3 = texture2D(water_2, uv * 0.23 + vec2(time2 * 0.3, time * 0.2)).rgb * 2.0 - 1.0;
    vec3 n = normalize((n1 + n2 + n3 * 0.5).xzy * vec3(1.0, 3.0, 1.0));

    // Reflection and refraction from the projected position, displaced by the waves.
    vec2 screen = proj.xy / proj.w * 0.5 + 0.5;
    vec2 wobble = n.xz * 0.03;
    vec3 reflection = texture2D(water_reflection, vec2(screen.x, screen.y) + wobble).rgb;
    vec3 refraction = texture2D(water_refraction, screen + wobble * 0.5).rgb;
    vec3 toEye = viewpos.xyz - world;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 0.001);
    // Whole powers by products: pow is a logarithm and an exponential a pixel.
    float facing = 1.0 - max(dot(v, n), 0.0);
    float fresnel = clamp(facing * facing * facing * 0.9 + 0.1, 0.0, 1.0);
    vec3 deep = mix(refraction, waterDepth.rgb * 0.35, waterDepth.a);
    vec3 colour = mix(deep, reflection, fresnel) * modyf;

    // Sun glitter.
    vec3 l = normalize(lightpos.xyz - world);
    // The 200th power as the 128th, 64th and 8th, by squaring.
    float g1 = max(dot(reflect(-l, n), v), 0.0);
    float g2 = g1 * g1, g4 = g2 * g2, g8 = g4 * g4, g16 = g8 * g8, g32 = g16 * g16, g64 = g32 * g32;
    float glitter = g64 * g64 * g64 * g8 * specularpower * 4.0;
    colour += specularcolor * glitter;

    // Oil, floating debris and mud where the stain map marks them.
    // NO_STAINS: built for a stain map that marks nothing.
#ifndef NO_STAINS
    vec4 stains = texture2D(water_stains, world.xz * 0.0001);
    colour = mix(colour, texture2D(stain_tex, uv * 8.0 + wobble).rgb * modyf, stains.r * 0.6);
    vec4 floating = texture2D(float_tex, uv * 6.0 + dudv);
    colour = mix(colour, floating.rgb * modyf, floating.a * stains.g);
    colour = mix(colour, texture2D(mud_tex, uv * 3.0).rgb * modyf, stains.b * 0.7);
#endif

    // Cloud shadows as the ground has them, but only on the far sea: the
    // rippling grid around the eye has no cloud map and must meet the plane
    // in the same colour.
    float cloud = texture2D(cShadowMap, world.xz * texscale + windxy).r;
    colour *= mix(1.0, cloud, 0.4 * smoothstep(400.0, 1500.0, dist));
    // NO_SEARCHLIGHT: built for the searchlight switched off (its power 0).
#ifndef NO_SEARCHLIGHT
    vec3 eyeN = normalize(gl_NormalMatrix * n);
    colour += vec3(0.9, 0.9, 0.8) * searchlight(eye, eyeN) * 0.3;
#endif
    gl_FragColor = vec4(colour, 1.0);
}

#version 120
// Helicopter hull: colour and normal maps, environment reflections on paint and glass,
// sun, cascaded shadows, specular, fog, water clipping.
uniform sampler2D color_texture, normal_texture, env_texture;
uniform float specularpower;
uniform float glassenv;
uniform float bodyenv;
uniform float spec_o;
uniform float spec_h;
uniform float sunpower;
uniform float modyf;
uniform float mirror;
uniform float ShadowPower;
uniform float b4r;
uniform float refr;
uniform vec3 specularcolor;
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
// FIRST_CASCADE / FIRST_TWO_CASCADES: built for a draw that lies wholly
// before the first (second) cascade's far end, so the farther maps are
// never chosen and need no look-ups.
float cascadeLight()
{
#if defined(FIRST_CASCADE)
    return pcf(tex0, sc0);
#else
    float z = gl_FragCoord.z;
    if (z < far_d.x) return pcf(tex0, sc0);
#if defined(FIRST_TWO_CASCADES)
    return pcf(tex1, sc1);
#else
    if (z < far_d.y) return pcf(tex1, sc1);
    if (z < far_d.z) return pcf(tex2, sc2);
    if (z < far_d.w) return pcf(tex3, sc3);
    return 1.0;
#endif
#endif
}
uniform vec4 lightpos;
uniform float LightPower;
uniform float LightAtten;
uniform vec2 screenwh;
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

// Reflection passes keep what is above the water, refraction passes what is below.
void waterClip(float y)
{
    if (mirror > 0.5 && y < 0.0)
        discard;
    if (refr > 0.5 && y > 0.5)
        discard;
}

// Sphere-mapped environment lookup from a reflection vector in eye space.
vec2 sphereUv(vec3 r)
{
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return r.xy / m + 0.5;
}

void main()
{
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    waterClip(world.y);
    vec3 bump = texture2D(normal_texture, gl_TexCoord[0].st).rgb * 2.0 - 1.0;
    vec3 n = normalize(worldNormal + vec3(bump.x, 0.0, bump.y) * 0.3);
    vec3 l = normalize(lightpos.xyz - world);
    vec3 v = normalize(camWorld - world);
    float dist = length(camWorld - world);
    // NO_SHADOWS: built for a shadow power of 0, where the cascades cannot show.
#ifdef NO_SHADOWS
    float lit = 1.0;
#else
    float lit = mix(1.0, cascadeLight(), clamp(ShadowPower, 0.0, 1.0));
#endif
    // The texture's alpha marks glass: glass reflects more, paint less.
    float glass = 1.0 - t.a;
    vec3 base = t.rgb;

    // Wet look before rain: darker paint, stronger reflections.
    base *= 1.0 - b4r * 0.3;
    vec3 r = reflect(normalize(eye), normalize(eyeNormal));
    vec3 env = texture2D(env_texture, sphereUv(r)).rgb;
    float envAmount = mix(bodyenv, glassenv, glass) * 0.25 * (1.0 + b4r);
    float ndl = max(dot(n, l), 0.0);
    vec3 colour = base * (0.3 * modyf + 0.3 * sunpower * ndl * lit) + env * envAmount * modyf;
    float highlight = pow(max(dot(reflect(-l, n), v), 0.0), 8.0 + spec_h * 16.0) * spec_o * specularpower;
    colour += specularcolor * highlight * lit;
    // NO_SEARCHLIGHT: built for the searchlight switched off (its power 0).
#ifndef NO_SEARCHLIGHT
    colour += base * searchlight(eye, normalize(eyeNormal));
#endif
    // A fine screen-space pattern breaks up the glass reflections.
    float grain = fract(sin(dot(floor(gl_FragCoord.xy / screenwh * 512.0), vec2(12.9898, 78.233))) * 43758.5453);
    colour += env * glass * grain * 0.03;
    // Below the water line the refraction pass tints the picture.
    colour = mix(colour, colour * vec3(0.4, 0.65, 0.7), refr * step(world.y, 0.0));
    colour = mix(colour, fogcolors, fogAmount(dist));
    gl_FragColor = vec4(colour, max(t.a, 0.35));
}

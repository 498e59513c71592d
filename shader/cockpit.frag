#version 120

// Cockpit interior: panels with their normal map, the sun through the glass
// with cascaded shadows, reflections of the sky on shiny parts.
uniform sampler2D color_texture, normal_texture, env_texture2;
uniform vec4 lightpos;
uniform float specularpower;
uniform float spec_o;
uniform float spec_h;
uniform float bodyenv;
uniform float glassenv;
uniform float modyf;
uniform float mirror;
uniform float ShadowPower;
uniform float refr;
uniform float yy;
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
varying vec3 eye;
varying vec3 eyeNormal;

// Exponential-squared fog over the distance to the eye.
float fogAmount(float dist)
{
    float d = dist * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-d * d);
}

// The sun is GL light 0; lightpos tells how high it stands.
float sunLight(vec3 n)
{
    vec3 l = normalize(gl_LightSource[0].position.xyz - eye * gl_LightSource[0].position.w);
    float height = clamp(normalize(lightpos.xyz).y * 2.0, 0.2, 1.0);
    return max(dot(n, l), 0.0) * height;
}

// Sphere-mapped environment lookup from a reflection vector in eye space.
vec2 sphereUv(vec3 r)
{
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return r.xy / m + 0.5;
}

void main()
{
    if (mirror > 0.5 && yy < 0.0)
        discard;
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    vec3 texel = texture2D(normal_texture, gl_TexCoord[0].st).rgb;
    // A black texel is a missing normal map: no relief.
    vec3 bump = texel.b < 0.25 ? vec3(0.0) : texel * 2.0 - 1.0;
    vec3 n = normalize(eyeNormal + gl_NormalMatrix * vec3(bump.xy, 0.0) * 0.4);
    // NO_SHADOWS: built for a shadow power of 0, where the cascades cannot show.
#ifdef NO_SHADOWS
    float lit = 1.0;
#else
    float lit = mix(1.0, cascadeLight(), clamp(ShadowPower, 0.0, 1.0));
#endif
    vec3 r = reflect(normalize(eye), n);
    vec3 env = texture2D(env_texture2, sphereUv(r)).rgb;
    float sun = sunLight(n);
    // The panels are matte: the sky shows in them only as a sheen at grazing
    // angles, so a clear sky (glassenv up to 3.6) never washes the cabin white.
    float grazing = 1.0 - abs(dot(n, normalize(-eye)));
    float sheen = grazing * grazing * grazing * 0.25;
    vec3 colour = t.rgb * (0.45 * modyf + 0.5 * sun * lit) + env * bodyenv * 0.1 * glassenv * modyf * sheen;
    vec3 l = normalize(gl_LightSource[0].position.xyz);
    colour += vec3(pow(max(dot(reflect(-l, n), normalize(-eye)), 0.0), spec_h * 16.0) * spec_o * specularpower * lit);
    colour = mix(colour, colour * vec3(0.4, 0.65, 0.7), refr);
    colour = mix(colour, fogcolors, fogAmount(length(eye)) * 0.2);
    gl_FragColor = vec4(colour, t.a);
}

#version 120

// The pre-flight room: walls and floor with normal maps under the room's
// light, soft shadows, reflections on the floor; black 1 renders the room
// black for the light-ray source, where only the openings stay bright.
uniform sampler2D color_texture, normal_texture, env_texture2, noise_texture;
uniform float specularpower;
uniform float glassenv;
uniform float bodyenv;
uniform float spec_o;
uniform float spec_h;
uniform vec3 lightpos;
uniform float envex;
uniform float black;
uniform float ShadowPower;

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

// Sphere-mapped environment lookup from a reflection vector in eye space.
vec2 sphereUv(vec3 r)
{
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return r.xy / m + 0.5;
}

void main()
{
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    vec3 bump = texture2D(normal_texture, gl_TexCoord[0].st).rgb * 2.0 - 1.0;
    vec3 n = normalize(eyeNormal + gl_NormalMatrix * vec3(bump.xy, 0.0) * 0.4);
    // The sun is thousands of metres away: only its direction counts.
    vec3 l = normalize(gl_NormalMatrix * lightpos);
    float atten = 1.0;
    float lit = mix(1.0, cascadeLight(), clamp(ShadowPower, 0.0, 1.0));
    float grime = 0.85 + 0.3 * texture2D(noise_texture, gl_TexCoord[0].st * 3.0).r;
    vec3 r = reflect(normalize(eye), n);
    vec3 env = texture2D(env_texture2, sphereUv(r)).rgb * (bodyenv + glassenv * (1.0 - t.a)) * envex;
    vec3 colour = t.rgb * grime * (0.45 + 0.8 * max(dot(n, l), 0.0) * atten * lit) + env;
    colour += vec3(pow(max(dot(reflect(-l, n), normalize(-eye)), 0.0), spec_h * 16.0) * spec_o * specularpower * lit);
    gl_FragColor = vec4(colour * (1.0 - black), 1.0);
}

#version 120

// People: clothes and skin with their normal map, an optional tint, sun with
// cascaded shadows, fog, water clipping and an underwater tint below the line.
uniform sampler2D color_texture, normal_texture;
uniform vec4 lightpos;
uniform float sunpower;
uniform float modyf;
uniform float mirror;
uniform float ShadowPower;
uniform float refr;
uniform float yy;
uniform vec3 rgb;
uniform float add_rgb;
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

void main()
{
    if (mirror > 0.5 && yy < 0.0)
        discard;
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    if (t.a < 0.3)
        discard;
    vec3 bump = texture2D(normal_texture, gl_TexCoord[0].st).rgb * 2.0 - 1.0;
    vec3 n = normalize(eyeNormal + gl_NormalMatrix * vec3(bump.xy, 0.0) * 0.3);
    float dist = length(eye);
    // NO_SHADOWS: built for a shadow power of 0, where the cascades cannot show.
#ifdef NO_SHADOWS
    float lit = 1.0;
#else
    float lit = mix(1.0, cascadeLight(), clamp(ShadowPower * step(dist, shadowsize), 0.0, 1.0));
#endif
    vec3 base = mix(t.rgb, t.rgb * rgb * 2.0, add_rgb);
    vec3 colour = base * (0.35 * modyf + 0.3 * sunpower * sunLight(n) * lit);
    colour = mix(colour, colour * vec3(0.4, 0.65, 0.7), max(refr, step(yy, 0.0)) * clamp(-yy, 0.0, 1.0));
    colour = mix(colour, fogcolors, fogAmount(dist));
    gl_FragColor = vec4(colour, t.a);
}

#version 120

// Buildings in the reflections: a cheaper building; roty is -1 for the
// mirrored copy, whose light comes from the other side.
uniform sampler2D color_texture, normal_texture, lightsMap;
uniform vec3 lpos;
uniform float sunpower;
uniform float modyf;
uniform float specularpower;
uniform float alphazero;
uniform float roty;
uniform vec3 fogcolors;
uniform float fogscale;
uniform float fog2;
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

void main()
{
    vec4 t = texture2D(color_texture, gl_TexCoord[0].st);
    // A model without a normal map samples black: no relief, not a bent normal.
    vec3 texel = texture2D(normal_texture, gl_TexCoord[0].st).rgb;
    vec3 bump = texel.b < 0.25 ? vec3(0.0) : texel * 2.0 - 1.0;
    vec3 n = normalize(worldNormal + vec3(bump.x, 0.0, bump.y) * 0.3);
    n.y *= roty;
    vec3 l = normalize(lpos - world);
    float ndl = max(dot(n, l), 0.0);
    vec3 colour = t.rgb * ((0.45 + 0.1 * n.y) * modyf + 0.35 * sunpower * ndl) + vec3(ndl * specularpower * 0.1);
    colour += texture2D(lightsMap, gl_TexCoord[0].st).rgb * (1.0 - modyf) * 1.5;
    colour = mix(colour, fogcolors, fogAmount(distance(camWorld, world)));
    gl_FragColor = vec4(colour, mix(t.a, 0.0, alphazero));
}

#version 400 compatibility

// Displaced surface: diffuse and normal maps, the sun with cascaded shadows,
// water clipping and linear fog by FogMode.
in vec3 gWorld;
in vec3 gNormal;
in vec3 gTangent;
in vec2 gUv;
in vec4 gEye;
uniform sampler2D diffuseImg;
uniform sampler2D normalImg;
uniform sampler2D normal;
uniform sampler2D tnormals;
uniform sampler2D tterrain;
uniform sampler2DShadow tex0, tex1, tex2, tex3;
uniform vec3 lpos;
uniform float ShadowPower;
uniform float shadowtexsize;
uniform float shadowbias;
uniform vec4 far_d;
uniform float alpha;
uniform float water_y;
uniform int FogMode;
float cascade(sampler2DShadow map, int unit)
{
    vec4 c = gl_TextureMatrix[unit] * gEye;
    vec3 p = c.xyz / c.w - vec3(0.0, 0.0, shadowbias);
    return (texture(map, p + vec3(-shadowtexsize, 0.0, 0.0)) + texture(map, p + vec3(shadowtexsize, 0.0, 0.0))) * 0.5;
}
void main()
{
    if (gWorld.y < water_y)
        discard;
    vec4 t = texture(diffuseImg, gUv);
    vec3 n = normalize(gNormal);
    vec3 tn = normalize(gTangent - n * dot(gTangent, n));
    vec3 m = (texture(normalImg, gUv).rgb + texture(normal, gUv * 4.0).rgb * 0.25) * 2.0 - 1.25;
    n = normalize(tn * m.x + cross(n, tn) * m.y + n * max(m.z, 0.2));
    float z = gl_FragCoord.z;
    float lit = 1.0;
    if (z < far_d.x) lit = cascade(tex0, 2);
    else if (z < far_d.y) lit = cascade(tex1, 3);
    else if (z < far_d.z) lit = cascade(tex2, 4);
    else if (z < far_d.w) lit = cascade(tex3, 5);
    lit = mix(1.0, lit, clamp(ShadowPower, 0.0, 1.0));
    float ground = texture(tterrain, gWorld.xz * 0.0001).r * texture(tnormals, gUv).a;
    vec3 l = normalize(lpos - gWorld);
    vec3 colour = t.rgb * (0.35 + 0.8 * max(dot(n, l), 0.0) * lit) * (0.9 + 0.1 * ground);
    if (FogMode != 0)
        colour = mix(colour, gl_Fog.color.rgb, clamp((length(gEye.xyz) - gl_Fog.start) * gl_Fog.scale, 0.0, 1.0));
    gl_FragColor = vec4(colour, t.a * alpha);
}

#version 120

// Far trees: the atlas picture lit by the sun, darkened by cloud shadows,
// fading in where the near tree models end.
uniform sampler2D dtexture;
uniform sampler2D NormalMap;
uniform sampler2D cShadowMap;
uniform float texturescale;
uniform float texscale;
uniform vec3 lpos;
uniform vec3 specularcolor;
uniform float modyf;
uniform float sunpower;
uniform vec3 cam;
uniform float treelodalpha;
uniform vec2 windxy;
uniform vec3 fogcolors;
uniform float fogscale;
uniform float fog2;
varying vec3 world;
varying vec3 eye;
varying vec2 uv;

// Exponential-squared fog over the distance to the eye.
float fogAmount(float dist)
{
    float d = dist * fogscale * fog2 * 0.0001;
    return 1.0 - exp(-d * d);
}

void main()
{
    vec4 t = texture2D(dtexture, uv);
    float dist = distance(cam, world);
    float fadeIn = smoothstep(treelodalpha * 0.8, treelodalpha, dist);
    if (t.a * fadeIn < 0.5)
        discard;
    vec3 ground = normalize(texture2D(NormalMap, world.xz * texscale).xzy * 2.0 - 1.0);
    vec3 l = normalize(lpos - world);
    float facing = 0.6 + 0.4 * max(dot(ground, l), 0.0);
    float cloud = texture2D(cShadowMap, world.xz * 0.00004 * texturescale + windxy).r;
    float sheen = pow(max(l.y, 0.0), 8.0) * 0.05;
    vec3 colour = t.rgb * (0.3 * modyf + 0.35 * sunpower * facing * mix(1.0, cloud, 0.5)) + specularcolor * sheen;
    colour = mix(colour, fogcolors, fogAmount(dist));
    gl_FragColor = vec4(colour, 1.0);
}

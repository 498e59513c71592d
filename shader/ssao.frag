#version 120

// Screen-space ambient occlusion from the normal-depth target: samples on a
// noise-turned hemisphere; a sample in front of the surface occludes, less so
// the further away it lies.
uniform sampler2D rnm;
uniform sampler2D normalMap;
uniform sampler2D dep;
uniform float offset;
uniform float falloff;
uniform float distpow;
uniform float rad;
uniform float totStrength;
uniform float strength;
uniform float raddistchange;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 noise = normalize(texture2D(rnm, uv * offset).xyz * 2.0 - 1.0);
    vec4 nd = texture2D(normalMap, uv);
    vec3 n = normalize(nd.xyz * 2.0 - 1.0);
    float depth = texture2D(dep, uv).r;
    // Nearer surfaces get a wider radius.
    float radius = rad * (1.0 + raddistchange * pow(1.0 - depth, distpow));
    float occlusion = 0.0;
    for (int i = 0; i < 12; ++i) {
        float a = float(i) * 2.3999632;
        vec3 ray = vec3(cos(a), sin(a), 0.5) * (0.3 + float(i) / 12.0);
        ray = reflect(ray, noise);
        ray *= sign(dot(ray, n));
        vec2 sampleUv = uv + ray.xy * radius;
        float sampleDepth = texture2D(dep, sampleUv).r;
        vec3 sampleNormal = normalize(texture2D(normalMap, sampleUv).xyz * 2.0 - 1.0);
        float diff = depth - sampleDepth;
        occlusion += step(falloff, diff) * (1.0 - smoothstep(falloff, strength, diff)) * (1.0 - dot(sampleNormal, n));
    }
    float ao = 1.0 - totStrength * occlusion / 12.0 * 0.5;
    gl_FragColor = vec4(vec3(clamp(ao, 0.0, 1.0)), 1.0);
}

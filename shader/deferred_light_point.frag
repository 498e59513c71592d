#version 120

// One point light: the surface under the pixel is rebuilt from the depth and
// the normal target and lit with a smooth fall-off to the light's range.
uniform sampler2D normalTexture;
uniform sampler2D depthTexture;
uniform vec2 screen;
uniform vec3 lcolor;
uniform float power;
uniform vec4 pos;
uniform mat4 ProjectionBiasInverse;
void main()
{
    vec2 uv = gl_FragCoord.xy / screen;
    float depth = texture2D(depthTexture, uv).r;
    vec4 p = ProjectionBiasInverse * vec4(uv, depth, 1.0);
    vec3 surface = p.xyz / p.w;
    vec3 n = normalize(texture2D(normalTexture, uv).rgb * 2.0 - 1.0);
    vec3 light = (gl_ModelViewMatrix * vec4(pos.xyz, 1.0)).xyz;
    vec3 toLight = light - surface;
    float d = length(toLight);
    float falloff = clamp(1.0 - d / pos.w, 0.0, 1.0);
    float diffuse = max(dot(n, toLight / max(d, 0.0001)), 0.0);
    gl_FragColor = vec4(lcolor * diffuse * falloff * falloff * power, 1.0);
}

#version 120

// Tone mapping: exposure against the average luminance, a filmic white point,
// the vignette picture on top.
uniform sampler2D sceneTextureSampler;
uniform sampler2D vignette;
uniform float whitePoint;
uniform float exposure;
uniform float avgLuminance;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(sceneTextureSampler, uv).rgb;
    vec3 scaled = c * exposure / max(avgLuminance, 0.001) * 0.18;
    vec3 mapped = scaled * (1.0 + scaled / (whitePoint * whitePoint)) / (1.0 + scaled);
    gl_FragColor = vec4(mapped * texture2D(vignette, uv).rgb, 1.0);
}

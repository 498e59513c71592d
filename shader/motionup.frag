#version 120

// The motion blur drawn at half size laid over the sharp picture. Each pixel
// works out its own smear from its own depth, as the motion blur does, so a
// pixel that barely moves keeps its own colour and the edge against land that
// moves stays where the depth changes; the half-size result fades in as the
// smear grows from half a pixel to a pixel and a half.
uniform sampler2D tex;
uniform sampler2D tex2;
uniform sampler2D htexture;
uniform float power;
uniform vec2 size;
varying vec3 along;  // from motion.vert
varying vec3 moved;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float d = texture2D(tex2, uv).r;
    float z = 0.05 / max(1.0 - d, 0.0001);
    vec3 prev = z * along + moved;
    vec2 prevUv = prev.xy / max(-prev.z, 0.0001) * 0.5 + 0.5;
    vec2 step = clamp((uv - prevUv) * power, -0.05, 0.05) / 8.0;
    // From the first tap to the last, in the frame's pixels.
    float smear = 7.0 * length(step * size);
    float t = clamp(smear - 0.5, 0.0, 1.0);
    gl_FragColor = mix(texture2D(tex, uv), texture2D(htexture, uv), t);
}

#version 120

// Camera motion blur: rebuild the pixel's position from its depth, carry it
// through the previous view and smear along the screen-space difference.
uniform sampler2D tex;
uniform sampler2D tex2;
uniform float power;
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
    // Eight taps a step apart: the filtered texture is linear between two
    // neighbours, so each pair is one tap halfway between them.
    vec4 sum = texture2D(tex, uv - step * 0.5);
    sum += texture2D(tex, uv - step * 2.5);
    sum += texture2D(tex, uv - step * 4.5);
    sum += texture2D(tex, uv - step * 6.5);
    gl_FragColor = sum / 4.0;
}

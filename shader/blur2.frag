#version 120
// Vertical Gaussian blur of nine taps.
#define D vec2(0.0, 1.0)
uniform sampler2D blurtexture;
uniform vec4 offset;
uniform float alpha;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 sum = texture2D(blurtexture, uv) * 0.2270270;
    sum += (texture2D(blurtexture, uv + D * offset.x) + texture2D(blurtexture, uv - D * offset.x)) * 0.1945946;
    sum += (texture2D(blurtexture, uv + D * offset.y) + texture2D(blurtexture, uv - D * offset.y)) * 0.1216216;
    sum += (texture2D(blurtexture, uv + D * offset.z) + texture2D(blurtexture, uv - D * offset.z)) * 0.0540541;
    sum += (texture2D(blurtexture, uv + D * offset.w) + texture2D(blurtexture, uv - D * offset.w)) * 0.0162162;
    gl_FragColor = vec4(sum.rgb, alpha);
}

#version 120

// Shaded relief of the map picture: the height map's slope lit from lpos.
uniform sampler2D height;
uniform sampler2D color;
uniform float shad;
uniform vec3 lpos;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float h = texture2D(height, uv).r;
    float hx = texture2D(height, uv + vec2(shad, 0.0)).r - texture2D(height, uv - vec2(shad, 0.0)).r;
    float hz = texture2D(height, uv + vec2(0.0, shad)).r - texture2D(height, uv - vec2(0.0, shad)).r;
    vec3 n = normalize(vec3(-hx * 40.0, 1.0, -hz * 40.0));
    vec3 l = normalize(lpos - vec3(uv.x * 1000.0, h * 100.0, uv.y * 1000.0));
    float lit = 0.45 + 0.75 * max(dot(n, l), 0.0);
    gl_FragColor = vec4(texture2D(color, uv).rgb * lit, 1.0);
}

#version 120

// Edge smoothing: where colour or depth changes sharply, blend across the edge.
uniform sampler2D colorBuffer;
uniform sampler2D depthBuffer;
uniform float depthScale;
uniform vec2 rozm;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 px = 1.0 / rozm;
    vec3 c = texture2D(colorBuffer, uv).rgb;
    vec3 l = texture2D(colorBuffer, uv - vec2(px.x, 0.0)).rgb;
    vec3 r = texture2D(colorBuffer, uv + vec2(px.x, 0.0)).rgb;
    vec3 u = texture2D(colorBuffer, uv + vec2(0.0, px.y)).rgb;
    vec3 d = texture2D(colorBuffer, uv - vec2(0.0, px.y)).rgb;
    vec3 luma = vec3(0.299, 0.587, 0.114);
    float edge = abs(dot(l - r, luma)) + abs(dot(u - d, luma));
    float z = texture2D(depthBuffer, uv).r;
    float zl = texture2D(depthBuffer, uv - vec2(px.x, 0.0)).r;
    float zu = texture2D(depthBuffer, uv + vec2(0.0, px.y)).r;
    edge += (abs(z - zl) + abs(z - zu)) * depthScale * 100.0;
    float k = clamp(edge * 2.0, 0.0, 1.0);
    gl_FragColor = vec4(mix(c, (l + r + u + d + c) * 0.2, k), 1.0);
}

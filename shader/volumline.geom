#version 150 compatibility

// A line becomes a camera-facing strip with rounded-off ends: the caps extend
// past both ends by the radius.
layout(lines) in;
layout(triangle_strip, max_vertices = 16) out;
in vec4 eyePos[];
in float lineRadius[];
in vec4 lineColour[];
out vec2 shadeUv;
out vec4 colour;
void emit(vec3 p, vec2 uv, vec4 c)
{
    shadeUv = uv;
    colour = c;
    gl_Position = gl_ProjectionMatrix * vec4(p, 1.0);
    EmitVertex();
}
void main()
{
    vec3 a = eyePos[0].xyz;
    vec3 b = eyePos[1].xyz;
    vec3 dir = b - a;
    float len = length(dir);
    dir = len > 0.0001 ? dir / len : vec3(0.0, 1.0, 0.0);
    vec3 side = normalize(cross(dir, normalize(-(a + b) * 0.5)));
    float ra = lineRadius[0];
    float rb = lineRadius[1];
    emit(a - dir * ra + side * ra, vec2(0.0, 0.0), lineColour[0]);
    emit(a - dir * ra - side * ra, vec2(1.0, 0.0), lineColour[0]);
    emit(a + side * ra, vec2(0.0, 0.25), lineColour[0]);
    emit(a - side * ra, vec2(1.0, 0.25), lineColour[0]);
    emit(b + side * rb, vec2(0.0, 0.75), lineColour[1]);
    emit(b - side * rb, vec2(1.0, 0.75), lineColour[1]);
    emit(b + dir * rb + side * rb, vec2(0.0, 1.0), lineColour[1]);
    emit(b + dir * rb - side * rb, vec2(1.0, 1.0), lineColour[1]);
    EndPrimitive();
}

#version 400 compatibility

// Displaced building groups: the group's own streams, placed by the world
// matrix in "modelview".
in vec3 in_position;
in vec3 in_normal;
in vec3 in_tangent;
in vec2 in_uv;
uniform mat4 modelview;
out vec3 vPosition;
out vec3 vNormal;
out vec3 vTangent;
out vec2 vUv;
void main()
{
    vPosition = (vec4(in_position, 1.0) * modelview).xyz;
    vNormal = normalize((vec4(in_normal, 0.0) * modelview).xyz);
    vTangent = normalize((vec4(in_tangent, 0.0) * modelview).xyz);
    vUv = in_uv;
}

#version 400 compatibility

// Triangles out to the camera, with the displaced face's own normal blended in.
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in vec3 ePosition[];
in vec3 eNormal[];
in vec3 eTangent[];
in vec2 eUv[];
out vec3 gWorld;
out vec3 gNormal;
out vec3 gTangent;
out vec2 gUv;
out vec4 gEye;
void main()
{
    vec3 face = normalize(cross(ePosition[1] - ePosition[0], ePosition[2] - ePosition[0]));
    for (int i = 0; i < 3; ++i) {
        gWorld = ePosition[i];
        gNormal = normalize(mix(eNormal[i], face, 0.5));
        gTangent = eTangent[i];
        gUv = eUv[i];
        gEye = gl_ModelViewMatrix * vec4(ePosition[i], 1.0);
        gl_Position = gl_ProjectionMatrix * gEye;
        EmitVertex();
    }
    EndPrimitive();
}

#version 120

// Glass of a vehicle into the rain mask: the surface's facing towards the eye.
varying float facing;
void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    vec3 e = normalize((gl_ModelViewMatrix * gl_Vertex).xyz);
    facing = abs(dot(n, e));
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

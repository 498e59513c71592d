#version 120

// Normal and depth pass: eye-space normal and distance.
varying vec3 eyeNormal;
varying float eyeDist;
void main()
{
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    eyeDist = -e.z;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

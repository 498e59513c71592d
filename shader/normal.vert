#version 120

// Deferred normals of models drawn with their placement on the GL stack.
varying vec3 eyeNormal;
varying vec3 eyeTangent;
void main()
{
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    eyeTangent = normalize(gl_NormalMatrix * cross(gl_Normal, vec3(0.0, 1.0, 0.01)));
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}

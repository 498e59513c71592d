#version 120

// Deferred normals of buildings, placed by their world matrix.
uniform mat4 modelview;
varying vec3 eyeNormal;
void main()
{
    vec4 p = gl_Vertex * modelview;
    eyeNormal = normalize(gl_NormalMatrix * (vec4(gl_Normal, 0.0) * modelview).xyz);
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}

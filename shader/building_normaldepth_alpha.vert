#version 120

// Buildings into the normal-depth pass: placed by their world matrix.
uniform mat4 modelview;
varying vec3 eyeNormal;
varying float eyeDist;
void main()
{
    vec4 p = gl_Vertex * modelview;
    vec4 e = gl_ModelViewMatrix * p;
    eyeNormal = normalize(gl_NormalMatrix * (vec4(gl_Normal, 0.0) * modelview).xyz);
    eyeDist = -e.z;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}

#version 120

// The searchlight's beam cone: the texture's second coordinate runs from the
// lamp (0) to the end of the cone (1).
varying vec3 eye;
varying vec3 eyeNormal;
void main()
{
    vec4 e = gl_ModelViewMatrix * gl_Vertex;
    eye = e.xyz;
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}

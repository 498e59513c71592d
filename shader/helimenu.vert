#version 120

// Object drawn with its placement on the GL matrix stack: eye-space position
// and normal, cascade coordinates.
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

#version 120

// Building: "modelview" is its world matrix (v * modelview is the world
// position); the GL matrices hold the camera only.
uniform mat4 modelview;
varying vec3 world;
varying vec3 worldNormal;
varying vec3 eye;
varying vec3 eyeNormal;
varying vec3 camWorld;

void main()
{
    vec4 p = gl_Vertex * modelview;
    world = p.xyz;
    worldNormal = normalize((vec4(gl_Normal, 0.0) * modelview).xyz);
    vec4 e = gl_ModelViewMatrix * p;
    eye = e.xyz;
    eyeNormal = normalize(gl_NormalMatrix * worldNormal);
    camWorld = gl_ModelViewMatrixInverse[3].xyz;
    
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
